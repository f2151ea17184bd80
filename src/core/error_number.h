// The numbers that identify what went wrong in a run, with their fixed names.
#pragma once

#include <string_view>

namespace zelkam {

enum class ErrorNumber : int {
  kOverflow = 6,             // a state-file number outside the 32-bit range
  kIllegalFunctionCall = 5,  // bad substring start, text over 32767 bytes, odd rename failure
  kOutOfMemory = 7,
  kTypeMismatch = 13,  // a state-file field that is not an integer
  kOutOfStringSpace = 14,
  kBadFileNameOrNumber = 52,  // a file opened with an empty name
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kPermissionDenied = 70,  // a file held by another program
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kRenameAcrossDisks = 74,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

constexpr int ToInt(ErrorNumber error) { return static_cast<int>(error); }

// The fixed name of an error number ("File not found"); "Unknown error" for a number
// the program never raises.
std::string_view ErrorName(ErrorNumber error);

}  // namespace zelkam
