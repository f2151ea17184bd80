#include "testing/recording_files.h"

#include <stdexcept>

#include "core/failure.h"
#include "linux/posix_replacement.h"

namespace zelkam::testing {
namespace {

// Records what the real layer's files do: nothing reaches the file before Close (the bytes are
// buffered), then one write from the start. A durable file is then forced; one that could not be
// written whole is unlinked. An atomic file is a fresh temporary file, renamed over the name at
// Close, forced first only when nothing stood at the name; when it fails or is abandoned, the
// temporary file is unlinked.
class RecordingOutputFile final : public OutputFile {
 public:
  // `file_name` is the name written: the durable file's own, or the atomic file's temporary one.
  RecordingOutputFile(RecordingFiles& files, std::unique_ptr<OutputFile> file, std::string name,
                      std::string file_name, Durability durability, bool fresh)
      : files_(files),
        file_(std::move(file)),
        name_(std::move(name)),
        file_name_(std::move(file_name)),
        durability_(durability),
        forced_(durability == Durability::kDurable || fresh) {}
  ~RecordingOutputFile() override {
    if (!done_ && durability_ == Durability::kAtomic) Failed();
  }

  void Write(std::string_view bytes) override {
    try {
      file_->Write(bytes);
    } catch (const Failure&) {
      Failed();
      throw;
    }
    pending_ += bytes;
  }

  void Close() override {
    try {
      file_->Close();
    } catch (const Failure&) {
      Failed();
      throw;
    }
    done_ = true;
    if (!pending_.empty()) {
      files_.Record({.kind = FileOpKind::kWrite, .name = file_name_, .bytes = pending_});
    }
    if (forced_) files_.Record({.kind = FileOpKind::kFsync, .name = file_name_});
    if (durability_ == Durability::kAtomic) {
      files_.Record({.kind = FileOpKind::kRename, .name = file_name_, .new_name = name_});
    }
  }

 private:
  void Failed() {
    if (done_) return;
    done_ = true;
    files_.Record({.kind = FileOpKind::kUnlink, .name = file_name_});
  }

  RecordingFiles& files_;
  std::unique_ptr<OutputFile> file_;
  std::string name_;
  std::string file_name_;
  Durability durability_;
  bool forced_;  // a durable file, or an atomic one new at its name
  std::string pending_;
  bool done_ = false;  // closed, or its failure recorded
};

}  // namespace

std::string TemporaryName(unsigned number) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits(16, '0');
  for (std::size_t i = 0; i < digits.size() && number != 0; ++i, number >>= 4) {
    digits[digits.size() - 1 - i] = kHex[number & 0xf];
  }
  std::string name = ".zelkam-" + digits + ".tmp";
  if (!IsTemporaryDisplayName(name)) throw std::logic_error("not a temporary display file name");
  return name;
}

std::string Describe(const FileOperation& op) {
  switch (op.kind) {
    case FileOpKind::kCreate:
      return "create-excl " + op.name;
    case FileOpKind::kWrite:
      return "write " + op.name + " " + std::to_string(op.offset) + " " +
             std::to_string(op.bytes.size());
    case FileOpKind::kTruncate:
      return "ftruncate " + op.name + " " + std::to_string(op.offset);
    case FileOpKind::kFsync:
      return "fsync " + op.name;
    case FileOpKind::kUnlink:
      return "unlink " + op.name;
    case FileOpKind::kRename:
      return "rename " + op.name + " " + op.new_name;
    case FileOpKind::kFsyncDirectory:
      return "fsync-dir";
  }
  return {};
}

std::unique_ptr<OutputFile> RecordingFiles::OpenForWriting(std::string_view name_view,
                                                           Durability durability) {
  const std::string name(name_view);
  const bool fresh = !files_.HasInAnyCase(name);
  auto file = files_.OpenForWriting(name, durability);
  std::string file_name = name;
  if (durability == Durability::kDurable) {
    // Whatever stands at the name goes first; a free name is created at once.
    if (!fresh) Record({.kind = FileOpKind::kUnlink, .name = name});
  } else {
    file_name = TemporaryName(temporaries_++);
  }
  Record({.kind = FileOpKind::kCreate, .name = file_name});
  return std::make_unique<RecordingOutputFile>(*this, std::move(file), name, file_name, durability,
                                               fresh);
}

void RecordingFiles::RenameFile(std::string_view old_name, std::string_view new_name) {
  files_.RenameFile(old_name, new_name);
  Record({.kind = FileOpKind::kRename,
          .name = std::string(old_name),
          .new_name = std::string(new_name)});
  Record({.kind = FileOpKind::kFsyncDirectory});
}

}  // namespace zelkam::testing
