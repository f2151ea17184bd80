// What the system can tell of a failed file operation, in words that say what to do: the reason's
// own advice, who lacks which access to which file or directory, and how full a file system is.
// Looked at after the failure, for the line that follows the error screen; nothing here raises.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error_number.h"
#include "platform/error_report.h"

namespace zelkam {

// The name the user database gives `uid`, or nullopt where it has none.
std::optional<std::string> SystemUserName(uid_t uid);

// The user the run's access is judged as (the effective user): "nobody", or "uid 1234" when the
// user database has no name for it.
std::string RunUserName();

// "0 bytes", "812 bytes", "12 KiB", "3.5 MiB", "1.2 GiB".
std::string ByteCount(std::uint64_t bytes);

// What to do about `error` raised for the system's `err`, where the reason alone decides it
// (EIO: look at the kernel's messages; EMFILE: raise the limit of open files; EISDIR: move the
// directory away). Empty where the answer depends on the file and the user (EACCES, EPERM,
// EROFS, ENOSPC for a write: AccessAdvice and SpaceAdvice tell it) or on what the run was doing.
std::string ReasonAdvice(ErrorNumber error, int err);

// ErrorReport::AccessAdvice and ErrorReport::SpaceAdvice, for the real file system: the name is
// found as the file layer finds it (posix_name_resolution.h) and shown as an absolute path.
std::string AccessAdvice(std::string_view name, FileAccess access);
std::string SpaceAdvice(std::string_view name);

}  // namespace zelkam
