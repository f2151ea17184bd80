// The real platform of a run on Linux, built once by main().
#pragma once

#include <memory>

#include "services/platform.h"

namespace zelkam {

class PosixPlatform {
 public:
  // Reads the locale, looks at whether standard output is a terminal, and builds the services:
  // a terminal screen or none, the keyboard of the controlling terminal, the file layer, the
  // clock, the speaker and the error report.
  PosixPlatform();
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;
  ~PosixPlatform();

  Platform& platform();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace zelkam
