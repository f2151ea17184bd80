#include "testing/recording_files.h"

#include "core/failure.h"

namespace zelkam::testing {
namespace {

// Records what PosixOutputFile does: nothing reaches the file before Close (the bytes are
// buffered), then one write from the start; a plain file is cut where the new bytes end when
// the old ones went further, a durable one is forced. A durable file that could not be written
// whole is unlinked; a plain one whose writing failed, or that was abandoned, is cut at the
// bytes known written (none).
class RecordingOutputFile final : public OutputFile {
 public:
  RecordingOutputFile(RecordingFiles& files, std::unique_ptr<OutputFile> file, std::string name,
                      Durability durability, std::uint64_t old_size)
      : files_(files),
        file_(std::move(file)),
        name_(std::move(name)),
        durability_(durability),
        old_size_(old_size) {}
  ~RecordingOutputFile() override {
    if (!closed_) CutToWrittenBytes();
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
    closed_ = true;
    if (!pending_.empty()) {
      files_.Record({.kind = FileOpKind::kWrite, .name = name_, .bytes = pending_});
    }
    if (durability_ == Durability::kDurable) {
      files_.Record({.kind = FileOpKind::kFsync, .name = name_});
    } else if (pending_.size() < old_size_) {
      files_.Record({.kind = FileOpKind::kTruncate, .name = name_, .offset = pending_.size()});
    }
  }

 private:
  void Failed() {
    if (durability_ == Durability::kDurable) {
      closed_ = true;
      files_.Record({.kind = FileOpKind::kUnlink, .name = name_});
    } else {
      CutToWrittenBytes();
    }
  }
  void CutToWrittenBytes() {
    if (old_size_ > 0) files_.Record({.kind = FileOpKind::kTruncate, .name = name_});
    old_size_ = 0;
  }

  RecordingFiles& files_;
  std::unique_ptr<OutputFile> file_;
  std::string name_;
  Durability durability_;
  std::uint64_t old_size_;  // of the plain file written over; its bytes past the new end go
  std::string pending_;
  bool closed_ = false;
};

}  // namespace

std::string Describe(const FileOperation& op) {
  switch (op.kind) {
    case FileOpKind::kCreate:
      return (op.exclusive ? "create-excl " : "open-create ") + op.name;
    case FileOpKind::kOpenExisting:
      return "open-create " + op.name;  // the same call: O_CREAT finds the file there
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
  const std::optional<std::string> old_bytes = files_.Get(name);
  auto file = files_.OpenForWriting(name, durability);
  std::uint64_t old_size = 0;
  if (durability == Durability::kDurable) {
    Record({.kind = FileOpKind::kUnlink, .name = name});  // whatever stands at the name goes first
    Record({.kind = FileOpKind::kCreate, .name = name, .exclusive = true});
  } else if (old_bytes) {
    Record({.kind = FileOpKind::kOpenExisting, .name = name});
    old_size = old_bytes->size();
  } else {
    Record({.kind = FileOpKind::kCreate, .name = name});
  }
  return std::make_unique<RecordingOutputFile>(*this, std::move(file), name, durability, old_size);
}

void RecordingFiles::RenameFile(std::string_view old_name, std::string_view new_name) {
  files_.RenameFile(old_name, new_name);
  Record({.kind = FileOpKind::kRename,
          .name = std::string(old_name),
          .new_name = std::string(new_name)});
  Record({.kind = FileOpKind::kFsyncDirectory});
}

}  // namespace zelkam::testing
