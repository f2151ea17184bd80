/*
 * Maps the errno of each kind of file operation to an error number, and raises failures that carry
 * that number, the system's reason and the advice for it. The mapping functions only compute, so
 * callers may choose a number without raising it. Both open functions ask CommonOpenError before
 * their own cases, while writing, reading and renaming share DeviceError for the state of the
 * storage.
 */
#include "linux/posix_file_errors.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "core/failure.h"
#include "linux/posix_file_advice.h"

namespace zelkam {

// The number is the caller's choice; `err` supplies only the reason and the advice, so the two
// must belong to the same failure.
void RaiseFileError(ErrorNumber error, int err, std::string_view name) {
  // The program never sets LC_MESSAGES, so the reason is the same in every locale and log.
  Raise(error, std::strerror(err), std::string(name), ReasonAdvice(error, err));
}

void RaiseRenameError(int err, bool old_exists, bool parent_exists, std::string_view old_name,
                      std::string_view new_name) {
  const ErrorNumber error = RenameError(err, old_exists, parent_exists);
  // The failure is filed under the old name; the new one appears only in the text.
  Raise(error, "cannot be renamed to " + std::string(new_name) + ": " + std::strerror(err),
        std::string(old_name), ReasonAdvice(error, err));
}

void RaiseReplacedMeanwhileError() {
  // No single errno describes this case, so the reason and the advice are fixed texts and the name
  // is left empty.
  Raise(ErrorNumber::kPathFileAccessError,
        "another file took its place while it was being opened; nothing was written", {},
        "run again");
}

void RaiseLockError(int err, std::string_view name) {
  const ErrorNumber error = LockError(err);
  // The name is the file's, although the lock is on its directory; the text says so to keep the
  // reader from looking at the file.
  Raise(error, std::string("cannot lock the directory that holds it: ") + std::strerror(err),
        std::string(name), ReasonAdvice(error, err));
}

std::optional<ErrorNumber> DeviceError(int err) {
  switch (err) {
    case EIO:
      return ErrorNumber::kDeviceIoError;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ErrorNumber::kDiskFull;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return ErrorNumber::kDiskNotReady;
    case EUCLEAN:
    case EBADMSG:
    case EMEDIUMTYPE:
      return ErrorNumber::kDiskMediaError;
    default:
      return std::nullopt;
  }
}

namespace {

// The causes that every open shares.
bool CommonOpenError(int err, bool parent_exists, ErrorNumber& out) {
  switch (err) {
    case ENAMETOOLONG:
    case EILSEQ:
    case ELOOP:
      out = ErrorNumber::kBadFileName;
      return true;
    case ENOTDIR:
      out = ErrorNumber::kPathNotFound;
      return true;
    case ENOENT:
      // With the directory present, ENOENT is left to the caller: reading makes it kFileNotFound,
      // writing kPathFileAccessError.
      if (!parent_exists) {
        out = ErrorNumber::kPathNotFound;
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace

ErrorNumber OpenForReadingError(int err, bool parent_exists) {
  ErrorNumber out;
  if (CommonOpenError(err, parent_exists, out)) return out;
  switch (err) {
    case EAGAIN:
    case ETXTBSY:
      return ErrorNumber::kPermissionDenied;  // held by another program
    case EACCES:
    case EPERM:
    case EISDIR:
      return ErrorNumber::kPathFileAccessError;
    default:
      return ErrorNumber::kFileNotFound;  // missing, or any other cause
  }
}

ErrorNumber OpenForWritingError(int err, bool parent_exists) {
  ErrorNumber out;
  if (CommonOpenError(err, parent_exists, out)) return out;
  // These cases must come before DeviceError, which would call ENOSPC and EDQUOT kDiskFull.
  // ReasonAdvice relies on the difference: ENOSPC with kTooManyFiles brings the advice about
  // inodes. EFBIG is not listed and still becomes kDiskFull.
  switch (err) {
    case EMFILE:
    case ENFILE:
    case ENOSPC:  // no room for a new directory entry
    case EDQUOT:
    case EMLINK:
      return ErrorNumber::kTooManyFiles;
    default:
      break;
  }
  if (const auto device = DeviceError(err)) return *device;
  return ErrorNumber::kPathFileAccessError;  // EACCES, EPERM, EROFS, EISDIR, ETXTBSY, ...
}

ErrorNumber RenameError(int err, bool old_exists, bool parent_exists) {
  switch (err) {
    case ENOENT:
      // ENOENT does not say which name it means, so the old one is tested first, then the
      // directory of the new one. When both exist, neither explains the failure and
      // kIllegalFunctionCall remains.
      if (!old_exists) return ErrorNumber::kFileNotFound;
      return parent_exists ? ErrorNumber::kIllegalFunctionCall : ErrorNumber::kPathNotFound;
    case ENOTDIR:
      return ErrorNumber::kPathNotFound;
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR:
    case EACCES:
    case EPERM:
    case EBUSY:
    case EROFS:
      return ErrorNumber::kFileAlreadyExists;  // refused: the new name is present or protected
    case EXDEV:
      return ErrorNumber::kRenameAcrossDisks;
    default:
      break;
  }
  return DeviceError(err).value_or(ErrorNumber::kIllegalFunctionCall);
}

ErrorNumber ReadError(int err) {
  // Device conditions go first; an errno that fits neither test still counts as a device error, so
  // a failed read always has a number.
  if (const auto device = DeviceError(err)) return *device;
  if (err == EISDIR || err == EACCES || err == EPERM) return ErrorNumber::kPathFileAccessError;
  return ErrorNumber::kDeviceIoError;
}

ErrorNumber WriteError(int err) { return DeviceError(err).value_or(ErrorNumber::kDeviceIoError); }

ErrorNumber LockError(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
      return ErrorNumber::kPathFileAccessError;
    case ENOENT:
    case ENOTDIR:
      return ErrorNumber::kPathNotFound;
    default:
      return ErrorNumber::kTooManyFiles;  // ENOLCK, EMFILE, ...: no handle for the lock
  }
}

void RaiseAtTheName(int err, std::string_view shown) {
  // Passing true for the parent keeps ENOENT from becoming kPathNotFound; ENOTDIR still does.
  RaiseFileError(OpenForWritingError(err, true), err, shown);
}

}  // namespace zelkam
