// A file layer that records, with their arguments, the operations the real layer issues to the
// kernel for each call (create, write, fsync, rename, unlink, directory fsync, truncate), so that
// a test can ask what a power loss at any moment may leave behind (crash_states.h).
//
// It decorates the fault-injecting FakeFiles: the fake keeps the files the run reads back and
// raises the injected failures; this layer turns each call that went through into the kernel
// operations PosixFiles makes for it, in the same order (tests/e2e compares the two under strace).
// An atomic file is taken the way of a regular file that is replaced, the one way the fake knows
// (not the writing in place kept for devices, hard-linked files and the like).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "testing/fake_files.h"

namespace zelkam::testing {

enum class FileOpKind {
  kCreate,         // a new, empty file at `name` (O_CREAT | O_EXCL)
  kWrite,          // `bytes` at `offset` of the file open at `name`
  kTruncate,       // the file at `name` cut to `offset` bytes (a file written in place)
  kFsync,          // the file at `name` forced to the medium
  kUnlink,         // the entry `name` removed (nothing when there is none)
  kRename,         // `name` renamed to `new_name`, replacing what was there
  kFsyncDirectory  // the directory's entries forced to the medium
};

struct FileOperation {
  FileOpKind kind;
  std::string name{};
  std::string new_name{};    // kRename
  std::uint64_t offset = 0;  // kWrite: where; kTruncate: the new size
  std::string bytes{};       // kWrite
  bool operator==(const FileOperation&) const = default;
};

// One line a operation, in the words a system call trace uses: "create-excl zelkam.tmp",
// "write zelkam.tmp 0 10", "ftruncate TODAY.ASC 7", "fsync zelkam.tmp",
// "rename zelkam.tmp zelkam.inf", "fsync-dir", "unlink zelkam.tmp".
std::string Describe(const FileOperation& op);

// The name of the `number`th temporary file a RecordingFiles gives an atomic file: of the form
// the real layer uses (".zelkam-" 16 hex digits ".tmp"), so that a next run takes it for a
// leftover.
std::string TemporaryName(unsigned number);

class RecordingFiles final : public Files {
 public:
  explicit RecordingFiles(FakeFiles& files) : files_(files) {}

  const std::vector<FileOperation>& journal() const { return journal_; }
  FakeFiles& fake() { return files_; }

  std::unique_ptr<InputFile> OpenForReading(std::string_view name) override {
    return files_.OpenForReading(name);
  }
  std::unique_ptr<InputFile> OpenReplaceableForReading(std::string_view name) override {
    return files_.OpenReplaceableForReading(name);
  }
  std::unique_ptr<OutputFile> OpenForWriting(std::string_view name, Durability durability) override;
  void RenameFile(std::string_view old_name, std::string_view new_name) override;
  // The scratch file of a piped collection is never on the disk after the run: nothing to record.
  std::unique_ptr<ScratchFile> CreateScratchFile() override { return files_.CreateScratchFile(); }
  bool Exists(std::string_view name) override { return files_.Exists(name); }
  std::unique_ptr<DirectoryLock> LockDirectoryOf(std::string_view name) override {
    return files_.LockDirectoryOf(name);  // a lock changes nothing on the disk
  }

  // Used by the recording output file; not for tests.
  void Record(FileOperation op) { journal_.push_back(std::move(op)); }

 private:
  FakeFiles& files_;
  std::vector<FileOperation> journal_;
  unsigned temporaries_ = 0;
};

}  // namespace zelkam::testing
