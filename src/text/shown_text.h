// Text from outside (an argument, a field of a file) as a message quotes it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "core/ascii.h"

namespace zelkam {

// `text` with each control byte written as \xNN, so that a terminal or a log shows it instead
// of acting on it ("\x1B[2J" stays visible and clears nothing).
inline std::string ShownText(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    if (IsControlByte(static_cast<unsigned char>(c))) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace zelkam
