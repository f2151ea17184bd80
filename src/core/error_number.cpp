/*
 * Maps error numbers to their fixed names through a constant table that is searched from the
 * front; a number without an entry gets a general name instead of a failure.
 */
#include "core/error_number.h"

#include <array>
#include <utility>

namespace zelkam {
namespace {

// The size must match the entries: one too many does not compile, while one too few leaves a
// zero-valued pair with an empty name at the end.
constexpr std::array<std::pair<ErrorNumber, std::string_view>, 19> kErrorNames{{
    {ErrorNumber::kIllegalFunctionCall, "Illegal function call"},
    {ErrorNumber::kOverflow, "Overflow"},
    {ErrorNumber::kOutOfMemory, "Out of memory"},
    {ErrorNumber::kTypeMismatch, "Type mismatch"},
    {ErrorNumber::kOutOfStringSpace, "Out of string space"},
    {ErrorNumber::kBadFileNameOrNumber, "Bad file name or number"},
    {ErrorNumber::kFileNotFound, "File not found"},
    {ErrorNumber::kDeviceIoError, "Device I/O error"},
    {ErrorNumber::kFileAlreadyExists, "File already exists"},
    {ErrorNumber::kDiskFull, "Disk full"},
    {ErrorNumber::kInputPastEndOfFile, "Input past end of file"},
    {ErrorNumber::kBadFileName, "Bad file name"},
    {ErrorNumber::kTooManyFiles, "Too many files"},
    {ErrorNumber::kPermissionDenied, "Permission denied"},
    {ErrorNumber::kDiskNotReady, "Disk not ready"},
    {ErrorNumber::kDiskMediaError, "Disk-media error"},
    {ErrorNumber::kRenameAcrossDisks, "Rename across disks"},
    {ErrorNumber::kPathFileAccessError, "Path/File access error"},
    {ErrorNumber::kPathNotFound, "Path not found"},
}};

}  // namespace

// The views refer to string literals, so callers may keep them for the whole run.
std::string_view ErrorName(ErrorNumber error) {
  for (const auto& [number, name] : kErrorNames) {
    if (number == error) return name;
  }
  return "Unknown error";
}

}  // namespace zelkam
