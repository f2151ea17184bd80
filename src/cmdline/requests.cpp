#include "cmdline/requests.h"

namespace zelkam {

Request RequestOf(std::span<const char* const> arguments) {
  if (arguments.size() != 1) return Request::kRun;
  const std::string_view only = arguments[0];
  if (only == "--help") return Request::kHelp;
  if (only == "--version") return Request::kVersion;
  return Request::kRun;
}

}  // namespace zelkam
