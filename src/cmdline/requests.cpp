#include "cmdline/requests.h"

#include <cstdio>

#include "core/version.h"

namespace zelkam {
namespace {

constexpr std::string_view kShortHelp = "-h";

// Bytes a terminal or a log would act on instead of showing.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

}  // namespace

Request RequestOf(const OptionScan& scan) {
  if (!scan.unknown.empty()) return Request::kUsageError;
  for (const Option& option : scan.options) {
    if (option.name == "help") return Request::kHelp;
    if (option.name == "version") return Request::kVersion;
  }
  if (scan.operands.size() == 1 && scan.operands[0] == kShortHelp) return Request::kHelp;
  return Request::kRun;
}

std::string UsageErrorText(std::string_view unknown) {
  std::string text = "zelkam: unknown option '";
  for (const char c : unknown) {
    if (IsControl(static_cast<unsigned char>(c))) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      text += escaped;
    } else {
      text += c;
    }
  }
  text += "'\nTry 'zelkam --help' for more information.\n";
  return text;
}

std::string VersionText() {
  return std::string("zelkam ") + std::string(kProgramVersion) + "\nCopyright (C) " +
         std::string(kCopyrightHolder) +
         "\nLicence: MIT <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace zelkam
