/*
 * Turns a finished option scan into a decision on what the program should do, and into the texts
 * for usage errors and the version. The decision and the error text test the same conditions in
 * the same order, so a condition added to one needs its counterpart in the other.
 */
#include "cmdline/requests.h"

#include "core/version.h"
#include "text/log_text.h"

namespace zelkam {
namespace {

constexpr std::string_view kShortHelp = "-h";
constexpr std::string_view kEncoding = "encoding";
constexpr std::string_view kCheck = "check";
constexpr std::string_view kTryHelp = "Try 'zelkam --help' for more information.\n";

// An absent option is no error, but an empty name, as in "--encoding=", is looked up like any
// other.
bool HasUnknownEncoding(const OptionScan& scan) {
  const std::optional<std::string_view> name = scan.ValueOf(kEncoding);
  return name.has_value() && !CharsetNamed(*name).has_value();
}

}  // namespace

Request RequestOf(const OptionScan& scan) {
  // Errors come before the loop, so "--help" beside a wrong option yields the error and not the
  // help text.
  if (!scan.unknown.empty() || HasUnknownEncoding(scan)) return Request::kUsageError;
  for (const Option& option : scan.options) {
    if (option.name == "help") return Request::kHelp;
    if (option.name == "version") return Request::kVersion;
  }
  // Counts operands alone: "--check Q.TXT --encoding=utf8" has one and passes.
  if (scan.Has(kCheck)) return scan.operands.size() == 1 ? Request::kCheck : Request::kUsageError;
  if (scan.operands.size() == 1 && scan.operands[0] == kShortHelp) return Request::kHelp;
  return Request::kRun;
}

std::string UsageErrorText(std::string_view unknown) {
  return "zelkam: unknown option '" + LogText(unknown) + "'\n" + std::string(kTryHelp);
}

// Call this for a scan that RequestOf judged a usage error; for any other scan it falls through to
// the --check message.
std::string UsageErrorOf(const OptionScan& scan) {
  if (!scan.unknown.empty()) return UsageErrorText(scan.unknown);
  if (HasUnknownEncoding(scan)) {
    return "zelkam: unknown encoding '" + LogText(*scan.ValueOf(kEncoding)) + "': use " +
           std::string(kCharsetNames) + "\n";
  }
  // The one usage error left.
  return "zelkam: --check takes one QUOTEFILE\n" + std::string(kTryHelp);
}

// An unknown name and an absent option both give nullopt; RequestOf is what tells them apart.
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
