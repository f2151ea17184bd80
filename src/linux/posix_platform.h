// The real platform of a run on Linux, built once by main().
#pragma once

#include <memory>

#include "platform/platform.h"

namespace zelkam {

class PosixPlatform {
 public:
  // Decides whether the run has a screen (linux/screen_decision.h: standard output a terminal
  // that can show it; a terminal screen reads the locale's character type, the error report
  // needs none), and builds the services: a terminal screen or none, the
  // keyboard of the controlling terminal, the file layer, the clock, the speaker and the error
  // report.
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
