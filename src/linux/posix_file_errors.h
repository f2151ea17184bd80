// Which error number each failed file operation raises, from the errno the system gave.
// One function per kind of operation; the real file layer and the fake both call these.
#pragma once

#include <optional>
#include <string_view>

#include "core/error_number.h"

namespace zelkam {

// `parent_exists` tells ENOENT for a missing file from ENOENT for a missing directory.
ErrorNumber OpenForReadingError(int err, bool parent_exists);
ErrorNumber OpenForWritingError(int err, bool parent_exists);
ErrorNumber RenameError(int err, bool old_exists, bool parent_exists);
ErrorNumber ReadError(int err);
ErrorNumber WriteError(int err);  // also for closing and forcing data to the medium
ErrorNumber LockError(int err);

// Raises `error` for a failure of the file `name` that the system answered with `err`: the
// failure carries the name, the system's reason (strerror) and, where the reason alone decides
// it, what to do (ReasonAdvice), for the line that says what to do.
[[noreturn]] void RaiseFileError(ErrorNumber error, int err, std::string_view name);
// The failure `err` of an open of the name `shown` (as the user would name it), whose directory
// exists, raised as OpenForWritingError says.
[[noreturn]] void RaiseAtTheName(int err, std::string_view shown);

// RenameError's number for renaming `old_name` to `new_name`, raised with the system's reason
// and its advice.
[[noreturn]] void RaiseRenameError(int err, bool old_exists, bool parent_exists,
                                   std::string_view old_name, std::string_view new_name);
// 75 for a file that another one took the place of between its finding and its opening.
[[noreturn]] void RaiseReplacedMeanwhileError();
// LockError's number, raised with the system's reason and its advice, naming the file whose
// directory it is.
[[noreturn]] void RaiseLockError(int err, std::string_view name);

// The storage-device numbers (57, 61, 71, 72) when `err` is a device condition, else nullopt.
std::optional<ErrorNumber> DeviceError(int err);

}  // namespace zelkam
