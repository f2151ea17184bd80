// An in-memory file layer that behaves like the real one (same error numbers, writes that land
// at Close, a durable write that replaces the entry, an atomic one that leaves the old bytes
// until its Close, whose rename can fail as FileOp::kRename on the file's own name; names found
// as given, then upper-cased, then in any letter case, a new display file made upper-cased, the
// state file's name taken exactly as given; a pipe refused where a regular file is needed) and can
// be told to fail any operation with a given errno, on the name as found.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/scratch_space.h"

namespace zelkam::testing {

enum class FileOp { kOpenForReading, kOpenForWriting, kRead, kWrite, kClose, kRename, kLock };

class FakeFiles final : public Files {
 public:
  // Every change of a file's bytes changes its stamp, as a new modification time would.
  void Put(const std::string& name, std::string bytes) {
    files_[name] = std::move(bytes);
    ++versions_[name];
  }
  void AddDirectory(const std::string& name) { directories_.insert(name); }
  // A pipe (or FIFO) of that name: no stamp, and what one open reads is gone for the next.
  void PutPipe(const std::string& name, std::string bytes) { pipes_[name] = std::move(bytes); }
  // Just before the `read`-th read (from 1) of `name` from now on, the file is written over in
  // place with `bytes`, as another program would: a reader that has it open reads on in the new
  // bytes, and its stamp changes.
  void RewriteAtRead(const std::string& name, int read, std::string bytes);
  std::optional<std::string> Get(const std::string& name) const;
  bool Has(const std::string& name) const { return files_.count(name) != 0; }
  // True when something stands at `name` found as a display file is: as given, upper-cased, or
  // in any letter case.
  bool HasInAnyCase(std::string_view name) const;
  std::set<std::string> Names() const;

  // The next `op` on `name` (on any name when `name` is empty), after `pass` such operations
  // went through, fails as if the system had answered `err`; `parent_exists` tells a missing
  // directory from a missing file for ENOENT.
  void FailNext(FileOp op, int err, std::string name = {}, bool parent_exists = true, int pass = 0);

  // The next rename fails with `err`, telling the cause by whether the old name and the new
  // name's directory exist.
  void FailNextRename(int err, bool old_exists, bool parent_exists);

  // The scratch files' file system: `size` bytes, `available` of them free; what the scratch
  // files write is taken from it, and a write past it fails with ENOSPC. Without it the file
  // system tells no size, and nothing stops a write.
  void SetScratchSpace(std::uint64_t size, std::uint64_t available) {
    scratch_space_ = FileSystemSpace{size, available};
  }
  const std::optional<FileSystemSpace>& scratch_space() const { return scratch_space_; }
  // How often a scratch file asked for the space.
  int scratch_space_looks() const { return scratch_space_looks_; }

  // Reads hand out at most this many bytes at a time, to reach every buffer boundary.
  void SetReadChunk(std::size_t bytes) { read_chunk_ = bytes; }

  // What happened, in order: "open-read NAME", "open-write NAME", "close NAME",
  // "rename OLD NEW", "lock DIRECTORY" ("." for the current one, else the name's directory
  // part as given: "sub/"), "unlock", "scratch".
  const std::vector<std::string>& log() const { return log_; }
  int locks_held() const { return locks_held_; }

  std::unique_ptr<InputFile> OpenForReading(std::string_view name) override;
  std::unique_ptr<InputFile> OpenReplaceableForReading(std::string_view name) override;
  std::unique_ptr<OutputFile> OpenForWriting(std::string_view name, Durability durability) override;
  void RenameFile(std::string_view old_name, std::string_view new_name) override;
  // A scratch file in memory; FailNext(kOpenForWriting, err, kScratchDirectory) makes making it
  // fail, FailNext(kWrite, err, kScratchDirectory) a write to it.
  std::unique_ptr<ScratchFile> CreateScratchFile() override;
  static constexpr const char* kScratchDirectory = "/tmp";
  bool Exists(std::string_view name) override;
  std::unique_ptr<DirectoryLock> LockDirectoryOf(std::string_view name) override;
  // A file's stamp carries its version (1, 2, ... as it is put or rewritten) as its time.

  // Used by the fake files and lock; not for tests.
  void RaiseIfFailing(FileOp op, const std::string& name);
  void Commit(const std::string& name, std::string bytes);
  void Unlock();
  void Remove(const std::string& name) { files_.erase(name); }
  void BeforeRead(const std::string& name);  // faults and rewrites
  const std::string* Bytes(const std::string& name) const;
  std::uint64_t Version(const std::string& name) const;
  std::string* PipeBytes(const std::string& name);
  std::optional<FileSystemSpace> ScratchSpace();  // a look at the space, counted
  void TakeScratchSpace(std::size_t bytes);       // raises ENOSPC's 61 past the free space
  std::size_t read_chunk() const { return read_chunk_; }

 private:
  // The entry `given` names: as given, upper-cased, or in any letter case; else the upper-cased
  // spelling a new file takes.
  std::string Found(std::string_view given) const;

  struct Fault {
    FileOp op;
    int err;
    std::string name;
    bool parent_exists;
    int pass;
    bool old_exists = true;
  };

  struct Rewrite {
    std::string name;
    int reads_left;
    std::string bytes;
  };

  std::map<std::string, std::string> files_;
  std::map<std::string, std::string> pipes_;
  std::vector<Rewrite> rewrites_;
  std::map<std::string, std::uint64_t> versions_;
  std::set<std::string> directories_;
  std::vector<Fault> faults_;
  std::vector<std::string> log_;
  std::size_t read_chunk_ = 1 << 20;
  std::string rename_target_;  // the new name of the rename under way
  int locks_held_ = 0;
  std::optional<FileSystemSpace> scratch_space_;
  int scratch_space_looks_ = 0;
};

}  // namespace zelkam::testing
