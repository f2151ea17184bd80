// What the counting pass learnt about the quote file, so that the extraction need not read it
// from the start again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "text/collection_format.h"

namespace zelkam {

struct QuoteFileMap {
  // The format the file was counted in, which the extraction follows.
  CollectionFormat format = CollectionFormat::kZelkam;
  // The quotes of the rotation: the separator lines, or in a fortune database its fortunes.
  std::int32_t separators = 0;
  int passes = 1;  // the whole-file passes the count took, the last of them this map's
  // The first quote (1-based; the part after the last separator is separators + 1) whose text
  // would grow past the text limit, or 0 when none does.
  std::int64_t first_long_quote = 0;
  // checkpoints[i] is the offset of the line after separator (i + 1) * stride.
  std::int64_t stride = 1;
  // None for a fortune database, which is read from its start.
  std::vector<std::uint64_t> checkpoints;
  std::optional<FileStamp> stamp;  // the file these offsets belong to
  // A collection that cannot be read twice (a pipe, a FIFO, a device: no stamp) is copied into
  // a scratch file as it is counted; the offsets are then those of the copy, which the
  // extraction reads instead of the collection.
  std::shared_ptr<ScratchFile> copy;
  // A regular file stays open from the count on, so that the extraction reads it again without
  // opening it by name: it then reads the very file it counted, even when another program has
  // renamed a new one over the name since. Closed with the last copy of the map.
  std::shared_ptr<InputFile> file;
};

// Reads through to a file that stays with its owner (the map's copy), for a reader that takes
// its file by unique_ptr.
class BorrowedInput final : public InputFile {
 public:
  explicit BorrowedInput(InputFile& file) : file_(file) {}
  std::size_t Read(char* buffer, std::size_t size) override { return file_.Read(buffer, size); }
  std::optional<FileStamp> Stamp() override { return file_.Stamp(); }
  void Seek(std::uint64_t offset) override { file_.Seek(offset); }

 private:
  InputFile& file_;
};

}  // namespace zelkam
