#include "run/failure_lines.h"

#include <array>
#include <utility>

#include "rotation/state_file.h"
#include "text/log_text.h"

namespace zelkam {
namespace {

constexpr std::string_view kPrefix = "zelkam: ";
constexpr std::string_view kSeeManual = " (see man zelkam, ERRORS)";
constexpr std::string_view kSeeManualShort = " (see man zelkam)";  // beside "fatal: "
constexpr std::string_view kExample = ", as in 'zelkam QUOTES.TXT TODAY'";
constexpr std::string_view kUnexpected = "an unexpected failure; please report it";
constexpr std::string_view kRestartRotation =
    "correct it, or delete the file to start the rotation again at quote 1";
constexpr std::string_view kCheckName = "check the name and the directory the run starts in";
constexpr std::string_view kRunAgainOrReport = "run again, and report it if it happens again";

// What an error number says when the failure carries no reason of its own.
constexpr std::array<std::pair<ErrorNumber, std::string_view>, 19> kOwnWords{{
    {ErrorNumber::kIllegalFunctionCall, kUnexpected},
    {ErrorNumber::kOverflow, "a number is out of range"},
    {ErrorNumber::kOutOfMemory,
     "out of memory; close other programs, or raise the run's memory limit (ulimit -v)"},
    {ErrorNumber::kTypeMismatch, "a number is not a whole number"},
    {ErrorNumber::kOutOfStringSpace,
     "out of memory for texts; close other programs, or raise the run's memory limit (ulimit -v)"},
    {ErrorNumber::kBadFileNameOrNumber, "the file name is empty"},
    {ErrorNumber::kFileNotFound, "the file was not found"},
    {ErrorNumber::kDeviceIoError, "the device failed while reading or writing"},
    {ErrorNumber::kFileAlreadyExists, "the new name is taken or protected"},
    {ErrorNumber::kDiskFull, "no space left on the device"},
    {ErrorNumber::kInputPastEndOfFile, "the file ends too early"},
    {ErrorNumber::kBadFileName, "the file system rejects the name"},
    {ErrorNumber::kTooManyFiles, "no file handle is free"},
    {ErrorNumber::kPermissionDenied, "the file is held by another program"},
    {ErrorNumber::kDiskNotReady, "the medium is not there"},
    {ErrorNumber::kDiskMediaError, "the file system reports damage"},
    {ErrorNumber::kRenameAcrossDisks, "the new name is on another file system"},
    {ErrorNumber::kPathFileAccessError, "access was refused"},
    {ErrorNumber::kPathNotFound, "a directory in the name does not exist"},
}};

// Searches the table in order; a number that is not listed gets the same words as an illegal
// function call.
std::string_view OwnWords(ErrorNumber error) {
  for (const auto& [number, words] : kOwnWords) {
    if (number == error) return words;
  }
  return kUnexpected;
}

// The width of `text` as the log shows it: one column a character, escapes as written.
std::size_t Columns(std::string_view text) {
  std::size_t columns = 0;
  for (const unsigned char byte : LogText(text)) {
    if ((byte & 0xC0) != 0x80) ++columns;  // every byte but a UTF-8 continuation byte
  }
  return columns;
}

// The command line's own failures, which concern no file.
std::string CommandLineAdvice(ErrorNumber error, std::string_view command_text) {
  // Tested before the empty command line, because a command text can be there while the quote file
  // name in it is empty.
  if (error == ErrorNumber::kBadFileNameOrNumber) {
    return "the quote file name is empty; name the quote file first" + std::string(kExample);
  }
  if (command_text.empty()) return "no quote file was given; name one" + std::string(kExample);
  return "the command line is too short or too long to be read; name the quote file and the "
         "display files" +
         std::string(kExample);
}

// The steps whose files are the state file and its temporary, whatever their names.
bool IsStateStep(StepNumber step) {
  return step == StepNumber::kStateHandle || step == StepNumber::kReadStateFile ||
         step == StepNumber::kReplaceStateFile;
}

bool IsDisplayStep(StepNumber step) {
  return step == StepNumber::kWriteAscFile || step == StepNumber::kWriteAnsFile;
}

// The access that the step needed to the failure's file.
std::pair<std::string_view, FileAccess> AccessNeeded(const Failure& failure, StepNumber step) {
  const std::string_view file = failure.file();
  if (step == StepNumber::kStateHandle) {  // the lock on the state file's directory
    return {file.empty() ? kStateFileName : file, FileAccess::kList};
  }
  if (failure.error() == ErrorNumber::kFileAlreadyExists || IsTemporaryStateName(file) ||
      step == StepNumber::kReplaceStateFile) {
    return {file, FileAccess::kCreate};  // a new entry, or a rename, in the file's directory
  }
  if (IsDisplayStep(step)) return {file, FileAccess::kWrite};
  return {file, FileAccess::kRead};
}

// What to do, beyond the reason, where the layer that raised the failure did not say.
std::string WhatToDo(const Failure& failure, StepNumber step, ErrorReport& system) {
  const std::string_view file = failure.file();
  switch (failure.error()) {
    case ErrorNumber::kIllegalFunctionCall:
      if (step == StepNumber::kReadStateFile) return std::string(kRestartRotation);
      if (failure.kind() == FailureKind::kLineTooLong) return "break the line up, or shorten it";
      // A quote that grew past the text limit in the character set of --encoding.
      if (IsDisplayStep(step) && failure.reason().find("--encoding") != std::string::npos) {
        return "shorten the quote, or leave out --encoding";
      }
      // Else, where a file is written: a rename that failed for an odd reason.
      if (IsStateStep(step) || IsDisplayStep(step)) return std::string(kRunAgainOrReport);
      return {};
    case ErrorNumber::kOverflow:
    case ErrorNumber::kTypeMismatch:
    case ErrorNumber::kInputPastEndOfFile:
      if (step == StepNumber::kReadStateFile) return std::string(kRestartRotation);
      if (failure.error() == ErrorNumber::kOverflow) return "split it into smaller collections";
      return {};
    case ErrorNumber::kFileNotFound:
      // The state file is made when it is missing: one gone in the middle of the run, or its
      // temporary, was taken by another program.
      if (IsStateStep(step)) return "another program removed it during the run; run again";
      return std::string(kCheckName);
    case ErrorNumber::kPathNotFound:
      return std::string(kCheckName);
    case ErrorNumber::kDeviceIoError:
      return "look at the kernel's messages (journalctl -k) and check the disk";
    case ErrorNumber::kFileAlreadyExists:
    case ErrorNumber::kPathFileAccessError: {
      const auto [name, access] = AccessNeeded(failure, step);
      return system.AccessAdvice(name, access);
    }
    case ErrorNumber::kDiskFull:
      return system.SpaceAdvice(file.empty() ? std::string_view(".") : file);
    case ErrorNumber::kBadFileName:
      return "shorten the name, or choose one the file system takes";
    case ErrorNumber::kTooManyFiles:
      return "close other programs, or raise the run's limit of open files (ulimit -n)";
    case ErrorNumber::kPermissionDenied:
      return "run again when the other program is done with it";
    case ErrorNumber::kDiskNotReady:
      return "connect or mount the medium, then run again";
    case ErrorNumber::kDiskMediaError:
      return "unmount the file system and check it (fsck), then run again";
    case ErrorNumber::kRenameAcrossDisks:
      return "keep the file in its directory, not mounted on its own";
    default:
      return {};
  }
}

std::string Summary(std::string_view lead, ErrorNumber error, StepNumber step,
                    std::string_view pointer) {
  std::string line(kPrefix);
  line += lead;
  line += "error " + std::to_string(ToInt(error)) + " (" + std::string(ErrorName(error)) +
          ") at line " + std::to_string(ToInt(step));
  line += pointer;
  return line;
}

}  // namespace

std::vector<std::string> FitToTerminal(std::string_view line) {
  std::vector<std::string> lines;
  std::string_view rest = line.starts_with(kPrefix) ? line.substr(kPrefix.size()) : line;
  for (;;) {
    const std::string whole = std::string(kPrefix) + std::string(rest);
    if (Columns(whole) <= kReportWidth) {
      lines.push_back(whole);
      return lines;
    }
    // The last blank before which the line fits; a first word too long for a line of its own
    // goes whole, up to the blank after it.
    std::size_t cut = std::string_view::npos;
    for (std::size_t blank = rest.find(' ', 1); blank != std::string_view::npos;
         blank = rest.find(' ', blank + 1)) {
      const bool fits =
          Columns(std::string(kPrefix) + std::string(rest.substr(0, blank))) <= kReportWidth;
      if (!fits && cut != std::string_view::npos) break;
      cut = blank;
      if (!fits) break;
    }
    if (cut == std::string_view::npos) {
      lines.push_back(whole);
      return lines;
    }
    std::string_view head = rest.substr(0, cut);
    while (head.size() > 1 && head.back() == ' ') head.remove_suffix(1);
    lines.push_back(std::string(kPrefix) + std::string(head));
    rest = rest.substr(cut);
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  }
}

std::string SummaryLine(ErrorNumber error, StepNumber step) {
  return Summary("", error, step, kSeeManual);
}

std::string FatalSummaryLine(ErrorNumber error, StepNumber step) {
  return Summary("fatal: ", error, step, kSeeManualShort);
}

std::string AdviceLine(const Failure& failure, StepNumber step, std::string_view command_text,
                       ErrorReport& system) {
  std::string line(kPrefix);
  // Error 52 comes only from an empty quote file name.
  if (failure.error() == ErrorNumber::kBadFileNameOrNumber ||
      (step == StepNumber::kParseCommandLine && failure.file().empty() &&
       failure.reason().empty())) {
    return line + CommandLineAdvice(failure.error(), command_text);
  }
  if (!failure.file().empty()) {
    line += failure.file();
    line += ": ";
  }
  line += failure.reason().empty() ? OwnWords(failure.error()) : failure.reason();
  // The layer that raised the failure knows best, where it says.
  const std::string what =
      failure.advice().empty() ? WhatToDo(failure, step, system) : failure.advice();
  if (!what.empty()) {
    line += "; ";
    line += what;
  }
  return line;
}

std::string FitLinesToTerminal(std::string_view text) {
  std::string fitted;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    if (line.starts_with("zelkam: ")) {
      for (const std::string& part : FitToTerminal(line)) fitted += part + "\n";
    } else {
      fitted += std::string(line) + "\n";
    }
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return fitted;
}

}  // namespace zelkam
