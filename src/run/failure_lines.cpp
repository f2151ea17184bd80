#include "run/failure_lines.h"

#include <array>
#include <utility>

#include "rotation/state_file.h"

namespace zelkam {
namespace {

constexpr std::string_view kPrefix = "zelkam: ";
constexpr std::string_view kSeeHelp = " (see zelkam --help)";
constexpr std::string_view kExample = ", as in 'zelkam QUOTES.TXT TODAY'";
constexpr std::string_view kUnexpected = "an unexpected failure; please report it";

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

std::string_view OwnWords(ErrorNumber error) {
  for (const auto& [number, words] : kOwnWords) {
    if (number == error) return words;
  }
  return kUnexpected;
}

// The command line's own failures, which concern no file.
std::string CommandLineAdvice(ErrorNumber error, std::string_view command_text) {
  if (error == ErrorNumber::kBadFileNameOrNumber) {
    return "the quote file name is empty; name the quote file first" + std::string(kExample);
  }
  if (command_text.empty()) return "no quote file was given; name one" + std::string(kExample);
  return "the command line is too short or too long to be read; name the quote file and the "
         "display files" +
         std::string(kExample);
}

// What to do, beyond the reason, where the program knows more.
std::string_view WhatToDo(const Failure& failure, StepNumber step) {
  switch (failure.error()) {
    case ErrorNumber::kIllegalFunctionCall:
    case ErrorNumber::kOverflow:
    case ErrorNumber::kTypeMismatch:
    case ErrorNumber::kInputPastEndOfFile:
      if (step == StepNumber::kReadStateFile) {  // the state file's numbers
        return "correct it, or delete the file to start the rotation again at quote 1";
      }
      if (failure.error() == ErrorNumber::kOverflow) return "split it into smaller collections";
      return {};
    case ErrorNumber::kFileNotFound:
    case ErrorNumber::kPathNotFound:
      // The names the user gave; the state files' names are the program's own.
      if (step == StepNumber::kReadStateFile || step == StepNumber::kReplaceStateFile) return {};
      return "check the name and the directory the run starts in";
    case ErrorNumber::kPermissionDenied:
      return "run again when the other program is done with it";
    default:
      return {};
  }
}

}  // namespace

std::string SummaryLine(ErrorNumber error, StepNumber step, std::string_view command_text) {
  std::string line(kPrefix);
  line += "error " + std::to_string(ToInt(error)) + " (" + std::string(ErrorName(error)) +
          ") at line " + std::to_string(ToInt(step));
  if (!command_text.empty()) {
    line += ": ";
    line += command_text;
  }
  line += kSeeHelp;
  return line;
}

std::string AdviceLine(const Failure& failure, StepNumber step, std::string_view command_text) {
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
  const std::string_view what =
      failure.advice().empty() ? WhatToDo(failure, step) : std::string_view(failure.advice());
  if (!what.empty()) {
    line += "; ";
    line += what;
  }
  return line;
}

}  // namespace zelkam
