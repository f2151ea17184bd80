/*
 * Decides from a finished option scan whether the program runs, checks a file, shows a text or
 * reports a usage error, and builds the usage error and version texts. RequestOf comes first: the
 * value readers fall back to an empty or absent result on bad input, which a caller can tell from
 * "not given" only once usage errors are ruled out. RequestOf and UsageErrorOf share the same
 * small predicates, so the verdict and its message agree.
 */
#include "cmdline/requests.h"

#include <array>

#include "core/ascii.h"
#include "core/version.h"
#include "text/log_text.h"

namespace zelkam {
namespace {

constexpr std::string_view kShortHelp = "-h";
constexpr std::string_view kEncoding = "encoding";
constexpr std::string_view kFormat = "format";
constexpr std::string_view kState = "state";
constexpr std::string_view kCheck = "check";
constexpr std::string_view kTryHelp = "Try 'zelkam --help' for more information.\n";

struct FormatName {
  std::string_view name;
  CollectionFormat format;
};
constexpr std::array kFormatNames{FormatName{"zelkam", CollectionFormat::kZelkam},
                                  FormatName{"fortune", CollectionFormat::kFortune}};
// Shown in the error for an unknown format; it must be kept in step with kFormatNames by hand.
constexpr std::string_view kFormatNameList = "zelkam, fortune";

bool HasUnknownEncoding(const OptionScan& scan) {
  const std::optional<std::string_view> name = scan.ValueOf(kEncoding);
  return name.has_value() && !CharsetNamed(*name).has_value();
}

bool HasEmptyState(const OptionScan& scan) {
  const std::optional<std::string_view> name = scan.ValueOf(kState);
  return name.has_value() && name->empty();
}

// The QUOTEFILE of --check: its value with no operand, or its one operand; nullopt for any
// other number of them.
std::optional<std::string_view> CheckedFile(const OptionScan& scan) {
  const std::optional<std::string_view> joined = scan.ValueOf(kCheck);
  if (joined.has_value()) {
    // "--check=A B" names two files and "--check=" names none; both end as a usage error.
    if (joined->empty() || !scan.operands.empty()) return std::nullopt;
    return joined;
  }
  if (scan.operands.size() != 1) return std::nullopt;
  return scan.operands[0];
}

}  // namespace

Request RequestOf(const OptionScan& scan) {
  // Errors go before help: "--help --format=x" is a usage error, not a help request.
  if (!scan.unknown.empty() || HasUnknownEncoding(scan) || !FormatOf(scan).has_value() ||
      HasEmptyState(scan)) {
    return Request::kUsageError;
  }
  // Walks the options in the order given, so "--version --help" shows the version.
  for (const Option& option : scan.options) {
    if (option.name == "help") return Request::kHelp;
    if (option.name == "version") return Request::kVersion;
  }
  if (scan.Has(kCheck)) return CheckedFile(scan) ? Request::kCheck : Request::kUsageError;
  // Options are not operands, so "--encoding=utf-8 -h" still asks for help.
  if (scan.operands.size() == 1 && scan.operands[0] == kShortHelp) return Request::kHelp;
  return Request::kRun;
}

std::string UsageErrorLines(std::string_view first_line) {
  return "zelkam: " + std::string(first_line) + "\n" + std::string(kTryHelp);
}

std::string UsageErrorText(std::string_view unknown) {
  return UsageErrorLines("unknown option '" + LogText(unknown) + "'");
}

// Call this only for a scan that RequestOf rejects: the last return assumes a --check error
// because the other causes have been tested before it. A new cause of usage errors needs a branch
// here as well as a test in RequestOf.
std::string UsageErrorOf(const OptionScan& scan) {
  if (scan.value_missing) {
    return UsageErrorLines("option '" + LogText(scan.unknown) + "' needs a value");
  }
  // Must follow the missing-value test, since unknown is set in that case too.
  if (!scan.unknown.empty()) return UsageErrorText(scan.unknown);
  if (HasUnknownEncoding(scan)) {
    return "zelkam: unknown encoding '" + LogText(*scan.ValueOf(kEncoding)) + "': use " +
           std::string(kCharsetNames) + "\n";
  }
  if (!FormatOf(scan).has_value()) {
    // The dereference holds because FormatOf returns nullopt only when a value was given.
    return "zelkam: unknown format '" + LogText(*scan.ValueOf(kFormat)) + "': use " +
           std::string(kFormatNameList) + "\n";
  }
  if (HasEmptyState(scan)) return UsageErrorLines("--state needs a file name");
  // The one usage error left.
  return UsageErrorLines("--check takes one QUOTEFILE");
}

std::optional<CollectionFormat> FormatOf(const OptionScan& scan) {
  const std::optional<std::string_view> name = scan.ValueOf(kFormat);
  // An absent option yields the default, which leaves nullopt to mean a name that matches no
  // format.
  if (!name.has_value()) return CollectionFormat::kZelkam;
  for (const FormatName& entry : kFormatNames) {
    if (EqualsIgnoringAsciiCase(*name, entry.name)) return entry.format;
  }
  return std::nullopt;
}

std::string_view StateNameOf(const OptionScan& scan) { return scan.ValueOf(kState).value_or(""); }

std::string_view CheckedFileOf(const OptionScan& scan) { return CheckedFile(scan).value_or(""); }

std::optional<Charset> EncodingOf(const OptionScan& scan) {
  const std::optional<std::string_view> name = scan.ValueOf(kEncoding);
  // An absent option and an unknown name both give nullopt; RequestOf has already turned the
  // unknown name into a usage error.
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
