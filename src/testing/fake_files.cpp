/*
 * An in-memory file layer for tests, which holds regular files, directories and pipes by name and
 * hands out file objects that work on that shared state. An open first settles the name, then lets
 * a planned fault raise its error, then checks what is there, and adds to the log once it
 * succeeds. Output files gather their bytes and hand them over at Close, while input files look
 * the bytes up afresh at each read. File objects and locks keep a reference to the FakeFiles that
 * made them, so it must outlive them.
 */
#include "testing/fake_files.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "core/ascii.h"
#include "core/failure.h"
#include "linux/posix_file_errors.h"
#include "linux/posix_refusals.h"
#include "platform/scratch_space.h"
#include "text/file_names.h"

namespace zelkam::testing {
namespace {

// Planned faults carry an errno, which goes through the mapping functions of the POSIX layer here,
// so a test gets the error number that this errno yields there. `old_exists` matters to renames
// alone. The final return serves a value that no case names.
ErrorNumber ErrorFor(FileOp op, int err, bool parent_exists, bool old_exists) {
  switch (op) {
    case FileOp::kOpenForReading:
      return OpenForReadingError(err, parent_exists);
    case FileOp::kOpenForWriting:
      return OpenForWritingError(err, parent_exists);
    case FileOp::kRead:
      return ReadError(err);
    case FileOp::kWrite:
    case FileOp::kClose:
      return WriteError(err);
    case FileOp::kRename:
      return RenameError(err, old_exists, parent_exists);
    case FileOp::kLock:
      return LockError(err);
  }
  return ErrorNumber::kIllegalFunctionCall;
}

// Reads the file's bytes as they are at each read, so that a rewrite shows as it would on disk.
class FakeInputFile final : public InputFile {
 public:
  FakeInputFile(FakeFiles& files, std::string name) : files_(files), name_(std::move(name)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    // This comes before the lookup because it may replace the file's bytes, and this read must see
    // the new ones.
    files_.BeforeRead(name_);
    const std::string* bytes = files_.Bytes(name_);
    // A rewrite may have left the file shorter than the position, or a seek may have gone past the
    // end. Both count as end of file, and the test keeps the subtraction below from wrapping.
    if (bytes == nullptr || pos_ >= bytes->size()) return 0;
    // The chunk limit forces short reads, so callers have to loop. With 10 bytes left, a buffer of
    // 100 and a chunk of 4, the reads return 4, 4, 2 and then 0.
    const std::size_t n = std::min({size, bytes->size() - pos_, files_.read_chunk()});
    std::copy_n(bytes->data() + pos_, n, buffer);
    pos_ += n;
    return n;
  }
  std::optional<FileStamp> Stamp() override {
    const std::string* bytes = files_.Bytes(name_);
    // The hash of the name serves as the file's identity, and the version tells apart two commits
    // of equal length. A file that is gone still gets a stamp, with size 0.
    return FileStamp{0, std::hash<std::string>{}(name_), bytes == nullptr ? 0 : bytes->size(),
                     static_cast<std::int64_t>(files_.Version(name_)), 0};
  }
  void Seek(std::uint64_t offset) override {
    // A seek uses up a planned read fault just as a read does, but does not count towards a
    // planned rewrite.
    files_.RaiseIfFailing(FileOp::kRead, name_);
    pos_ = offset;
  }

 private:
  FakeFiles& files_;
  std::string name_;
  std::size_t pos_ = 0;
};

// A pipe: no stamp, no seeking back, and the bytes read are gone.
class FakePipe final : public InputFile {
 public:
  FakePipe(FakeFiles& files, std::string name) : files_(files), name_(std::move(name)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    files_.RaiseIfFailing(FileOp::kRead, name_);
    std::string& bytes = *files_.PipeBytes(name_);
    const std::size_t n = std::min({size, bytes.size(), files_.read_chunk()});
    std::copy_n(bytes.data(), n, buffer);
    // The bytes are dropped from the pipe in FakeFiles itself, so a second open of the same name
    // goes on where the first stopped. An emptied pipe returns 0, the end of input.
    bytes.erase(0, n);
    return n;
  }
  std::optional<FileStamp> Stamp() override { return std::nullopt; }
  // Raises for every offset, even 0 before anything was read.
  void Seek(std::uint64_t) override { RaiseFileError(ReadError(ESPIPE), ESPIPE, name_); }

 private:
  FakeFiles& files_;
  std::string name_;
};

// One position for writing and reading, as a descriptor has; its writes take the space that
// FakeFiles::SetScratchSpace gave, under the same reserve as the real one.
class FakeScratchFile final : public ScratchFile {
 public:
  explicit FakeScratchFile(FakeFiles& files) : files_(files) {}
  // Fault, reserve and space are checked before anything is stored, so a refused write leaves the
  // bytes, the position and the stamp as they were.
  void Write(std::string_view bytes) override {
    files_.RaiseIfFailing(FileOp::kWrite, FakeFiles::kScratchDirectory);
    // The guard gets a callable instead of a number, so that ScratchSpace counts each look it
    // takes.
    if (!guard_.Allows(bytes.size(), [this] { return files_.ScratchSpace(); })) {
      RaiseScratchNearlyFull(FakeFiles::kScratchDirectory);
    }
    // The whole length is charged, even where the write lands on bytes already stored.
    files_.TakeScratchSpace(bytes.size());
    // Grows the file but never cuts it. With 10 bytes stored, 5 written at position 8 make it 13
    // long, while 5 written at position 2 leave it at 10. After a seek past the end, the gap is
    // filled with zeros.
    bytes_.resize(std::max(bytes_.size(), pos_ + bytes.size()));
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(pos_));
    pos_ += bytes.size();
    ++writes_;
  }
  std::size_t Read(char* buffer, std::size_t size) override {
    if (pos_ >= bytes_.size()) return 0;
    const std::size_t n = std::min(size, bytes_.size() - pos_);
    std::copy_n(bytes_.data() + pos_, n, buffer);
    pos_ += n;
    return n;
  }
  // A regular file of its own, changed only by its writes.
  std::optional<FileStamp> Stamp() override {
    // The object's address is its identity, distinct among scratch files alive at the same time.
    // The write count changes the stamp when an overwrite keeps the length.
    return FileStamp{kScratchDevice, reinterpret_cast<std::uintptr_t>(this), bytes_.size(), writes_,
                     0};
  }
  void Seek(std::uint64_t offset) override { pos_ = offset; }

 private:
  static constexpr std::uint64_t kScratchDevice = 1;  // the named files' stamps have device 0

  FakeFiles& files_;
  ScratchSpaceGuard guard_;
  std::string bytes_;
  std::size_t pos_ = 0;
  std::int64_t writes_ = 0;
};

// Dropping the object without Close loses the pending bytes: an atomic file keeps its old content,
// and a durable one stays as empty as the open made it.
class FakeOutputFile final : public OutputFile {
 public:
  FakeOutputFile(FakeFiles& files, std::string name, Durability durability)
      : files_(files), name_(std::move(name)), durability_(durability) {}
  void Write(std::string_view bytes) override {
    files_.RaiseIfFailing(FileOp::kWrite, name_);
    pending_ += bytes;
  }
  void Close() override {
    try {
      files_.RaiseIfFailing(FileOp::kClose, name_);
    } catch (const Failure&) {
      if (durability_ == Durability::kDurable) files_.Remove(name_);  // as the real layer does
      throw;
    }
    // An atomic file takes its name by a rename, which can fail as renames do.
    if (durability_ == Durability::kAtomic) files_.RaiseIfFailing(FileOp::kRename, name_);
    files_.Commit(name_, std::move(pending_));
  }

 private:
  FakeFiles& files_;
  std::string name_;
  Durability durability_;
  std::string pending_;
};

class FakeLock final : public DirectoryLock {
 public:
  explicit FakeLock(FakeFiles& files) : files_(files) {}
  // Releasing is tied to the object's lifetime, so the count and the log stay right when an
  // exception unwinds the holder.
  ~FakeLock() override { files_.Unlock(); }

 private:
  FakeFiles& files_;
};

}  // namespace

// An empty file gives an empty string, a missing one nullopt.
std::optional<std::string> FakeFiles::Get(const std::string& name) const {
  const auto it = files_.find(name);
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

std::set<std::string> FakeFiles::Names() const {
  std::set<std::string> names;
  for (const auto& [name, bytes] : files_) names.insert(name);
  return names;
}

// An empty `name` matches any file. `pass` is how many matching operations go through first: with
// 2, the first two succeed, the third raises and the fault is gone.
void FakeFiles::FailNext(FileOp op, int err, std::string name, bool parent_exists, int pass) {
  faults_.push_back({op, err, std::move(name), parent_exists, pass});
}

void FakeFiles::FailNextRename(int err, bool old_exists, bool parent_exists) {
  faults_.push_back({FileOp::kRename, err, {}, parent_exists, 0, old_exists});
}

void FakeFiles::RaiseIfFailing(FileOp op, const std::string& name) {
  // The earliest planned match alone is looked at, so of two faults for the same operation the
  // second starts to count down its passes after the first has been raised.
  const auto it = std::find_if(faults_.begin(), faults_.end(), [&](const Fault& f) {
    return f.op == op && (f.name.empty() || f.name == name);
  });
  if (it == faults_.end()) return;
  if (it->pass > 0) {
    --it->pass;
    return;
  }
  // Copied because the erase destroys the entry, and the error is built from it afterwards.
  const Fault fault = *it;
  faults_.erase(it);
  const ErrorNumber error = ErrorFor(fault.op, fault.err, fault.parent_exists, fault.old_exists);
  // The real layer's reasons, so that a test sees the lines a user would. The rename of a
  // replaced display file is the file's own failure, without a new name to tell.
  if (fault.op == FileOp::kRename && !rename_target_.empty()) {
    // Emptied before the throw, since RenameFile does not get to its own clear then. A name left
    // behind would turn a later failure of an atomic Close into a two-name rename error.
    const std::string target = std::exchange(rename_target_, {});
    RaiseRenameError(fault.err, fault.old_exists, fault.parent_exists, name, target);
  }
  if (fault.op == FileOp::kLock) RaiseLockError(fault.err, name);
  RaiseFileError(error, fault.err, name);
}

void FakeFiles::Commit(const std::string& name, std::string bytes) {
  log_.push_back("close " + name);
  files_[name] = std::move(bytes);
  ++versions_[name];
}

void FakeFiles::Unlock() {
  --locks_held_;
  log_.push_back("unlock");
}

// Tries the name as given, then in upper case, then in any case. With "Data.txt" and "data.TXT"
// present, "dAta.txt" finds "Data.txt", as 'D' sorts before 'd'. When nothing matches, the
// upper-case name comes back, so callers must still check that it exists, and a new atomic file is
// created under it.
std::string FakeFiles::Found(std::string_view given) const {
  const auto there = [&](const std::string& key) {
    return files_.count(key) != 0 || directories_.count(key) != 0 || pipes_.count(key) != 0;
  };
  std::string name(given);
  if (there(name)) return name;
  std::string upper = name;
  for (char& c : upper) c = AsciiUpper(c);
  if (there(upper)) return upper;
  // In any letter case, the first in byte order, as a read of the directory finds it.
  std::optional<std::string> found;
  const auto consider = [&](const std::string& key) {
    // Equal length also keeps the index into `upper` in range.
    if (key.size() != name.size()) return;
    for (std::size_t i = 0; i < key.size(); ++i) {
      if (AsciiUpper(key[i]) != upper[i]) return;
    }
    if (!found || key < *found) found = key;
  };
  for (const auto& [key, bytes] : files_) consider(key);
  for (const auto& key : directories_) consider(key);
  for (const auto& [key, bytes] : pipes_) consider(key);
  return found.value_or(upper);
}

std::unique_ptr<InputFile> FakeFiles::OpenReplaceableForReading(std::string_view name_view) {
  if (name_view.empty()) Raise(ErrorNumber::kBadFileNameOrNumber);
  // The state file's name exactly as given, in no other letter case.
  const std::string name(name_view);
  // Refused ahead of the fault check, so a pipe does not use up a planned open fault.
  if (pipes_.count(name) != 0) RaiseNotARegularFile(name, "a FIFO");
  RaiseIfFailing(FileOp::kOpenForReading, name);
  if (directories_.count(name) != 0)
    RaiseFileError(OpenForReadingError(EISDIR, true), EISDIR, name);
  if (files_.count(name) == 0) RaiseFileError(OpenForReadingError(ENOENT, true), ENOENT, name);
  log_.push_back("open-read " + name);
  return std::make_unique<FakeInputFile>(*this, name);
}

std::unique_ptr<InputFile> FakeFiles::OpenForReading(std::string_view name_view) {
  if (name_view.empty()) Raise(ErrorNumber::kBadFileNameOrNumber);
  const std::string name = Found(name_view);
  // Faults are matched against the found name, so one planned for a missing file must give it in
  // upper case.
  RaiseIfFailing(FileOp::kOpenForReading, name);
  if (directories_.count(name) != 0)
    RaiseFileError(OpenForReadingError(EISDIR, true), EISDIR, name);
  if (pipes_.count(name) != 0) {
    log_.push_back("open-read " + name);
    return std::make_unique<FakePipe>(*this, name);
  }
  // Nothing of that name: named as given, as the real layer does.
  if (files_.count(name) == 0) {
    RaiseFileError(OpenForReadingError(ENOENT, true), ENOENT, std::string(name_view));
  }
  log_.push_back("open-read " + name);
  return std::make_unique<FakeInputFile>(*this, name);
}

std::unique_ptr<OutputFile> FakeFiles::OpenForWriting(std::string_view name_view,
                                                      Durability durability) {
  if (name_view.empty()) Raise(ErrorNumber::kBadFileNameOrNumber);
  // A display file is found in any letter case, a durable file of the program's own taken as
  // named, as the real layer does.
  const std::string name =
      durability == Durability::kAtomic ? Found(name_view) : std::string(name_view);
  RaiseIfFailing(FileOp::kOpenForWriting, name);
  if (directories_.count(name) != 0)
    RaiseFileError(OpenForWritingError(EISDIR, true), EISDIR, name);
  log_.push_back((durability == Durability::kDurable ? "open-durable " : "open-write ") + name);
  // A durable file is created afresh at the open, as on the disk; an atomic one leaves the old
  // bytes in place until Close replaces them.
  if (durability == Durability::kDurable) files_[name].clear();
  return std::make_unique<FakeOutputFile>(*this, name, durability);
}

void FakeFiles::RenameFile(std::string_view old_view, std::string_view new_view) {
  const std::string old_name(old_view);
  const std::string new_name(new_view);
  if (old_name.empty() || new_name.empty()) Raise(ErrorNumber::kBadFileNameOrNumber);
  // Tells RaiseIfFailing that this is a rename with two names to report, unlike the one inside an
  // atomic Close.
  rename_target_ = new_name;
  RaiseIfFailing(FileOp::kRename, old_name);
  rename_target_.clear();
  const auto it = files_.find(old_name);
  if (it == files_.end()) RaiseRenameError(ENOENT, false, true, old_name, new_name);
  if (directories_.count(new_name) != 0) RaiseRenameError(EISDIR, true, true, old_name, new_name);
  log_.push_back("rename " + old_name + " " + new_name);
  // Taken out before the erase, which would destroy them. This order also keeps the bytes when
  // both names are the same.
  std::string bytes = std::move(it->second);
  files_.erase(it);
  files_[new_name] = std::move(bytes);
  // The old name's count stays in `versions_`, so a file committed there later continues from it
  // instead of starting again at 1.
  ++versions_[new_name];
}

std::unique_ptr<ScratchFile> FakeFiles::CreateScratchFile() {
  RaiseIfFailing(FileOp::kOpenForWriting, kScratchDirectory);
  log_.push_back("scratch");
  return std::make_unique<FakeScratchFile>(*this);
}

// Without a set space there is no limit. With 10 bytes available, a write of 10 fits and leaves 0,
// while one of 11 raises and leaves the 10 untouched. Scratch files share this space and do not
// give it back when they go.
void FakeFiles::TakeScratchSpace(std::size_t bytes) {
  if (!scratch_space_.has_value()) return;
  if (bytes > scratch_space_->available) {
    RaiseFileError(WriteError(ENOSPC), ENOSPC, kScratchDirectory);
  }
  scratch_space_->available -= bytes;
}

std::optional<FileSystemSpace> FakeFiles::ScratchSpace() {
  ++scratch_space_looks_;
  return scratch_space_;
}

// `read` counts from 1 at the file's next read: with 2, the next read still sees the old bytes and
// the one after it sees the new.
void FakeFiles::RewriteAtRead(const std::string& name, int read, std::string bytes) {
  rewrites_.push_back({name, read, std::move(bytes)});
}

void FakeFiles::BeforeRead(const std::string& name) {
  // A read that fails here leaves the rewrite counts alone.
  RaiseIfFailing(FileOp::kRead, name);
  for (auto it = rewrites_.begin(); it != rewrites_.end();) {
    // The name is tested first, so reads of other files do not count down. Rewrites due at the
    // same read are applied in the order planned, and the last one stands.
    if (it->name == name && --it->reads_left == 0) {
      Put(name, std::move(it->bytes));
      it = rewrites_.erase(it);
    } else {
      ++it;
    }
  }
}

const std::string* FakeFiles::Bytes(const std::string& name) const {
  const auto it = files_.find(name);
  return it == files_.end() ? nullptr : &it->second;
}

std::uint64_t FakeFiles::Version(const std::string& name) const {
  const auto it = versions_.find(name);
  return it == versions_.end() ? 0 : it->second;
}

// The name must be a known pipe, as `at` throws std::out_of_range otherwise.
std::string* FakeFiles::PipeBytes(const std::string& name) { return &pipes_.at(name); }

bool FakeFiles::HasInAnyCase(std::string_view name) const {
  const std::string key = Found(name);
  // Needed because Found returns a name even when nothing matched.
  return files_.count(key) != 0 || directories_.count(key) != 0 || pipes_.count(key) != 0;
}

// Compares the name exactly, with no search in other letter cases.
bool FakeFiles::Exists(std::string_view name_view) {
  const std::string name(name_view);
  return files_.count(name) != 0 || directories_.count(name) != 0 || pipes_.count(name) != 0;
}

std::unique_ptr<DirectoryLock> FakeFiles::LockDirectoryOf(std::string_view name) {
  // A planned failure raises before the count and the log change, so no unlock follows it.
  RaiseIfFailing(FileOp::kLock, std::string(name));
  ++locks_held_;
  const std::string_view directory = name.substr(0, LastComponentStart(name));
  log_.push_back("lock " + (directory.empty() ? std::string(".") : std::string(directory)));
  return std::make_unique<FakeLock>(*this);
}

}  // namespace zelkam::testing
