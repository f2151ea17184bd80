// The file system as the program sees it: names as the command line gives them, raw bytes in and
// out, an atomic rename, and a lock that serialises runs on one directory. The text rules of the
// program's files (line ends, numbers) sit above this, in text_file.h.
//
// Every method raises Failure with the error number its contract names; which errno becomes which
// number is decided once, in linux/posix_file_errors.h, for the real layer and the fake alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace zelkam {

// What tells one state of a regular file from another: the same stamp means the same bytes.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;      // since 1970, as the file system keeps it
  std::int64_t modified_nanoseconds = 0;  // within that second
  bool operator==(const FileStamp&) const = default;
};

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  virtual ~InputFile() = default;

  // Reads up to `size` bytes into `buffer`; returns how many, 0 only at the physical end.
  // Raises the error of ReadError (57 for a device failure).
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  // The file's stamp, or nullopt when it is no regular file (a pipe, a device).
  virtual std::optional<FileStamp> Stamp() = 0;
  // The next Read starts at byte `offset`. Raises the error of ReadError.
  virtual void Seek(std::uint64_t offset) = 0;
};

// A file of the run's own with no name, for a collection that cannot be read twice: written,
// then read back from wherever Seek puts it; it is gone with the object, or with the process.
// It is a regular file that only its own writes change, and its Stamp says so.
class ScratchFile : public InputFile {
 public:
  // Appends the bytes. Raises the error of WriteError (61 when the medium is full), and 61
  // (RaiseScratchNearlyFull) before the bytes would leave its file system with less than the
  // reserve of scratch_space.h.
  virtual void Write(std::string_view bytes) = 0;
};

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  virtual ~OutputFile() = default;

  // Appends the bytes. Raises the error of WriteError (61 when the medium is full).
  virtual void Write(std::string_view bytes) = 0;
  // Writes out what is buffered (and, for a durable file, forces it to the medium) and closes;
  // an atomic file then takes its name by a rename. Raises the error of WriteError, and for the
  // rename of an atomic file that of RenameError. Dropping a file without Close abandons it.
  virtual void Close() = 0;
};

// Held while alive; releasing is the destructor's job.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  virtual ~DirectoryLock() = default;
};

enum class Durability {
  kAtomic,   // derived data, replaced whole: the bytes go to a fresh temporary file beside the
             // old one, which Close renames over it; a reader at any moment sees the old file or
             // the new one, and a failure (or a file abandoned without Close) leaves the old file
             // and no temporary file. Not forced to the medium, except a file new at its name,
             // whose bytes are forced before the rename (so that a power loss leaves no file or
             // the whole one, never an empty one). A symbolic link is followed and its target
             // replaced by the rule above; the owner, group and permission bits are kept. A name
             // that is no regular file (a device, a FIFO with a reader: one without raises 75 at
             // once), a file with other hard links, one whose owner the process cannot give a new
             // file, a file mounted over its name (a bind mount), and one in a directory that
             // refuses new entries are written over in place and cut at the new end, not
             // atomically. A killed writer's temporary file is removed by a later one.
  kDurable,  // the name is not looked up: the file is created exclusively, and whatever stands
             // there (a leftover, a planted link, never followed, an empty directory) is removed
             // and the create tried again (a directory that holds files raises 75); Close forces
             // it to the medium, and a file that could not be written whole is removed again
};

class Files {
 public:
  Files() = default;
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;
  virtual ~Files() = default;

  // Names are given as the user typed them, before the command text upper-cased them: "\"
  // separates directories as "/" does, and each component is looked up as given, then with a-z
  // in upper case, and only when neither exists in any letter case (a read of the directory).
  // A symbolic link on the way to a file or at its name is followed only when it belongs to
  // root, to the process's user or to the owner of what it leads to; any other raises 75, and
  // nothing of the file is read or written. A failure names the file as found on disk, else as
  // given.
  //
  // Opens an existing file at its first byte. A FIFO waits for a writer, as cat does. Raises 52
  // (empty name), 64, 76, 70, 75, 53.
  virtual std::unique_ptr<InputFile> OpenForReading(std::string_view name) = 0;
  // Opens an existing file that a RenameFile is to replace (the state file), which must be a
  // regular file of its own: anything else (a FIFO, a device, a link to one, a file with other
  // hard links, a file mounted over the name) raises 75 at once, unopened and unread. Its last
  // component is taken exactly as given, never in another letter case; a link there is followed
  // as above. Otherwise as OpenForReading.
  virtual std::unique_ptr<InputFile> OpenReplaceableForReading(std::string_view name) = 0;
  // Creates the file or replaces an existing one, as `durability` says; a new atomic file takes
  // the upper-cased spelling of the name. Raises 52, 64, 76, 67, 75 (also for a directory at the
  // name, a FIFO at it that nobody reads, and a link it may not follow).
  virtual std::unique_ptr<OutputFile> OpenForWriting(std::string_view name,
                                                     Durability durability) = 0;
  // Gives the file the new name, replacing whatever file had it, in one atomic step, and makes
  // the change durable. Both last components are taken exactly as given (the program's own
  // names). Raises 53 (old missing), 76, 58 (also for a mount point at the new name, when the
  // old file is removed), 74, 5.
  virtual void RenameFile(std::string_view old_name, std::string_view new_name) = 0;
  // An unnamed scratch file where temporary files go ($TMPDIR, else /tmp); nothing of it is left
  // behind. Raises the errors of OpenForWriting, with that directory as the file.
  virtual std::unique_ptr<ScratchFile> CreateScratchFile() = 0;
  // True when the state file `name` leads to an entry, found as OpenReplaceableForReading finds
  // it (a dangling link leads to none); never raises.
  virtual bool Exists(std::string_view name) = 0;
  // Decides where the state file `name` is, once, for as long as the lock lives: the name
  // exactly as given, a link there followed as above to what it leads to (present or not). Then
  // waits for and takes the exclusive lock that runs share on the directory that holds that
  // entry (the current directory for a bare name), so that runs whose state files share a
  // directory take turns. While the lock lives, OpenReplaceableForReading and Exists of `name`,
  // and OpenForWriting and RenameFile of it and of the names beside it (the same directory part,
  // as the temporary's), use that directory and entry however the names would be found afresh.
  // A name that may not be followed is raised by the read of it. Raises 75 (directory not
  // readable), 76 (no such directory) or 67 (no lock).
  virtual std::unique_ptr<DirectoryLock> LockDirectoryOf(std::string_view name) = 0;
};

}  // namespace zelkam
