#include "cmdline/requests.h"

#include <cstdio>

#include "core/ascii.h"
#include "core/version.h"

namespace zelkam {
namespace {

constexpr std::string_view kShortHelp = "-h";
constexpr std::string_view kEncoding = "encoding";

// The argument as a message quotes it: control bytes as \xNN.
std::string Shown(std::string_view argument) {
  std::string text;
  for (const char c : argument) {
    if (IsControlByte(static_cast<unsigned char>(c))) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      text += escaped;
    } else {
      text += c;
    }
  }
  return text;
}

bool HasUnknownEncoding(const OptionScan& scan) {
  const std::optional<std::string_view> name = scan.ValueOf(kEncoding);
  return name.has_value() && !CharsetNamed(*name).has_value();
}

}  // namespace

Request RequestOf(const OptionScan& scan) {
  if (!scan.unknown.empty() || HasUnknownEncoding(scan)) return Request::kUsageError;
  for (const Option& option : scan.options) {
    if (option.name == "help") return Request::kHelp;
    if (option.name == "version") return Request::kVersion;
  }
  if (scan.operands.size() == 1 && scan.operands[0] == kShortHelp) return Request::kHelp;
  return Request::kRun;
}

std::string UsageErrorText(std::string_view unknown) {
  return "zelkam: unknown option '" + Shown(unknown) +
         "'\nTry 'zelkam --help' for more information.\n";
}

std::string UsageErrorOf(const OptionScan& scan) {
  if (!scan.unknown.empty()) return UsageErrorText(scan.unknown);
  return "zelkam: unknown encoding '" + Shown(scan.ValueOf(kEncoding).value_or("")) + "': use " +
         std::string(kCharsetNames) + "\n";
}

std::optional<Charset> EncodingOf(const OptionScan& scan) {
  const std::optional<std::string_view> name = scan.ValueOf(kEncoding);
  return name.has_value() ? CharsetNamed(*name) : std::nullopt;
}

std::string VersionText() {
  return std::string("zelkam ") + std::string(kProgramVersion) + "\nCopyright (C) " +
         std::string(kCopyrightHolder) +
         "\nLicence: MIT <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace zelkam
