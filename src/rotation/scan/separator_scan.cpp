#include "rotation/scan/separator_scan.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/failure.h"
#include "core/text_limit.h"
#include "rotation/scan/plain_superblock.h"
#include "rotation/scan/separator_scan_blocks.h"
#include "text/line_byte_search.h"
#include "text/line_rules.h"

namespace zelkam {
namespace {

// The line end the extraction puts before each line.
constexpr auto kLineEndLength = static_cast<std::int64_t>(kLineEnd.size());
constexpr std::uint64_t kNone = UINT64_MAX;

// A line of one byte other than NUL is a separator when that byte is the mark.
static_assert(kLongestSeparator == 1);

// The bits set in a mask of line ends, a few in 64 bytes: this file is built for any x86-64,
// where the compiler's popcount is a library call.
std::uint64_t LinesIn(std::uint64_t ends) {
  std::uint64_t n = 0;
  for (; ends != 0; ends &= ends - 1) ++n;  // clears the lowest bit set
  return n;
}

// MapQuoteFile puts the line's number in front once it knows it.
[[noreturn]] void RaiseLineTooLong(std::uint64_t length) {
  throw Failure(ErrorNumber::kIllegalFunctionCall,
                "is " + std::to_string(length) + " bytes long; at most " +
                    std::to_string(kMaxTextLength) + " are allowed",
                {}, {}, FailureKind::kLineTooLong);
}

[[noreturn]] void RaiseTooManySeparators() {
  Raise(ErrorNumber::kOverflow, "holds more than " +
                                    std::to_string(std::numeric_limits<std::int32_t>::max()) +
                                    " separator lines");
}

struct BaselineMasks {
  using Lanes = BaselineLanes;
  static LineMasks Of(const char* p) { return LineMasksOf(p); }
};

}  // namespace

SeparatorScanner::SeparatorScanner(Kernel kernel)
    : kernel_(kernel == Kernel::kAvx2 && Avx2Available() ? Kernel::kAvx2 : Kernel::kBaseline) {}

bool SeparatorScanner::Feed(const char* data, std::size_t size) {
  if (ended_) return false;
  std::size_t i = 0;
  const bool more =
      kernel_ == Kernel::kAvx2 ? FeedBlocksAvx2(data, size, i) : FeedBlocksBaseline(data, size, i);
  if (!more) return false;
  for (; i < size; ++i) {
    if (static_cast<unsigned char>(data[i]) <= kHighestLineByte && !OnLowByte(data, i)) {
      return false;
    }
  }
  NoteOpenLine(data, size);
  block_offset_ += size;
  return true;
}

bool SeparatorScanner::FeedBlocksBaseline(const char* data, std::size_t size, std::size_t& done) {
  return FeedBlocks<BaselineMasks>(data, size, done);
}

bool SeparatorScanner::OnLowByte(const char* data, std::size_t i) {
  const char c = data[i];
  const std::uint64_t at = block_offset_ + i;
  const bool continues_line_end = at == line_end_tail_ && (c == kLf || c == kNul);
  if (checkpoint_pending_ && !continues_line_end) FlushCheckpoint();
  switch (c) {
    case kCr:
      EndLine(at, data);
      line_end_tail_ = at + 1;
      return true;
    case kLf:
      if (continues_line_end) {  // the LF of a CR LF
        line_start_ = counted_to_ = at + 1;
        line_end_tail_ = kNone;
      } else {
        EndLine(at, data);
      }
      return true;
    case kNul:
      if (continues_line_end) {  // dropped while looking for the LF after a CR
        line_start_ = counted_to_ = line_end_tail_ = at + 1;
      } else {
        ++line_nuls_;
      }
      return true;
    case kEndOfData:  // the data ends here, as at the physical end
      NoteOpenLine(data, i);
      block_offset_ += i;
      Finish();
      return false;
    default:
      return true;  // a tab or another low byte: text like any other
  }
}

// The lines that end at the LFs `line_lfs` of the 64 bytes at data + i, with line ends of one
// style (CR LF pairs when `end_bytes` is 2, LFs alone when 1), all the text between counted_to_
// and them plain: the short lines among them found from the masks (`lf` the LFs of the bytes,
// `lf_before` those of the 64 bytes before, of which the top three are looked at), and the
// separators counted, their checkpoints stored and the quote's length kept as EndLine would.
// Leaves line_start_ past the last of them.
inline void SeparatorScanner::TakeLines(const char* data, std::size_t i, std::uint64_t line_lfs,
                                        std::uint64_t lf, std::uint64_t lf_before,
                                        std::uint64_t end_bytes) {
  if (line_lfs == 0) return;
  const std::uint64_t offset = block_offset_ + i;
  const auto reach = static_cast<int>(end_bytes);  // from a line end's LF back to its start
  // Empty lines: a line end right after a LF. One-byte lines: one a byte later, the byte
  // between (not a low byte in plain text) a separator when it is the mark.
  const std::uint64_t empty = line_lfs & ((lf << reach) | (lf_before >> (64 - reach)));
  std::uint64_t separators = empty;
  for (std::uint64_t one_byte =
           line_lfs & ~empty & ((lf << (reach + 1)) | (lf_before >> (63 - reach)));
       one_byte != 0; one_byte &= one_byte - 1) {  // lowest bit first
    const int p = __builtin_ctzll(one_byte);
    if (data[i + static_cast<std::size_t>(p) - end_bytes] == kSeparatorMark) {
      separators |= std::uint64_t{1} << p;
    }
  }
  // A line ended by a LF alone adds one byte more to the quote's text than it holds: the lines
  // before each separator are added before it, the rest now, before CatchUp adds their bytes.
  std::uint64_t lines = line_lfs & ~separators;
  if (separators != 0) lines = TakeSeparators(offset, lines, separators, empty, end_bytes);
  if (end_bytes != kLineEnd.size()) {
    AddToQuoteLength((kLineEndLength - end_bytes) * LinesIn(lines));
  }
  // Past the last LF (63 - clz is the highest bit set).
  line_start_ = offset + static_cast<std::uint64_t>(63 - __builtin_clzll(line_lfs)) + 1;
}

// A clean block with a line that needs a closer look: the first line may be short, too long
// or hold NULs from an earlier block; every later line lies inside the block and ends with the
// block's one line-end style (CR LF, or LF alone: `end_bytes` 2 or 1), and the separators among
// them show in the masks. `ends` are the CRs or the LFs that end the lines.
void SeparatorScanner::ScanCleanBlock(const char* data, std::size_t i, std::uint64_t ends,
                                      std::uint64_t lf, std::uint64_t end_bytes) {
  const std::uint64_t offset = block_offset_ + i;
  const int first = __builtin_ctzll(ends);
  if (checkpoint_pending_) FlushCheckpoint();
  const std::uint64_t first_end = offset + static_cast<std::uint64_t>(first);
  EndLine(first_end, data);
  line_start_ = counted_to_ = first_end + end_bytes;  // past its LF
  line_end_tail_ = kNone;
  if (checkpoint_pending_) FlushCheckpoint();

  // The line ends after the first (clear the bits up to and including the first), by their LFs.
  const std::uint64_t later = ends & ~((std::uint64_t{2} << first) - 1);
  TakeLines(data, i, end_bytes == kLineEnd.size() ? later << 1 : later, lf, 0, end_bytes);
}

// The separators of TakeLines (their LF bits; `empty` marks the empty ones) in the 64 bytes at
// file offset `offset`, with the quote's length for the other `lines` before each. Returns the
// lines after the last.
std::uint64_t SeparatorScanner::TakeSeparators(std::uint64_t offset, std::uint64_t lines,
                                               std::uint64_t separators, std::uint64_t empty,
                                               std::uint64_t end_bytes) {
  const std::uint64_t missing = kLineEndLength - end_bytes;
  for (; separators != 0; separators &= separators - 1) {  // lowest bit first
    const int p = __builtin_ctzll(separators);
    const std::uint64_t after = offset + static_cast<std::uint64_t>(p) + 1;  // past its LF
    const std::uint64_t end = after - end_bytes;
    if (missing != 0) {
      const std::uint64_t before = lines & ((std::uint64_t{1} << p) - 1);
      AddToQuoteLength(missing * LinesIn(before));
      lines &= ~before;
    }
    // The separator begins right after the LF before its end: at its end when it is empty.
    line_start_ = ((empty >> p) & 1) != 0 ? end : end - 1;
    CatchUp();
    CountSeparator();
    line_start_ = counted_to_ = after;
    if (checkpoint_pending_) FlushCheckpoint();
  }
  return lines;
}

// A superblock of a plain run whose only fault is a line short enough to be a separator: its
// lines from its LF masks and those of the 64 bytes before (`end_bytes` as for TakeLines), the
// run's `lone_lfs` before them added first. Leaves line_start_ exact.
void SeparatorScanner::TakeShortLines(const char* data, std::size_t i, const SuperblockLfs& lfs,
                                      std::uint64_t lfs_before, std::uint64_t end_bytes,
                                      std::uint64_t lone_lfs) {
  if (lone_lfs != 0) AddToQuoteLength(lone_lfs);
  TakeLines(data, i, lfs[0], lfs[0], lfs_before, end_bytes);
  TakeLines(data, i + separator_scan_detail::kBlock, lfs[1], lfs[1], lfs[0], end_bytes);
}

void SeparatorScanner::CatchUp() {
  AddToQuoteLength(line_start_ - counted_to_);
  counted_to_ = line_start_;
}

void SeparatorScanner::AddToQuoteLength(std::uint64_t bytes) {
  quote_length_ += static_cast<std::int64_t>(bytes);
  if (quote_length_ > static_cast<std::int64_t>(kMaxTextLength) && map_.first_long_quote == 0) {
    map_.first_long_quote = std::int64_t{map_.separators} + 1;  // the quote being built
  }
}

void SeparatorScanner::CountSeparator() {
  if (map_.separators == std::numeric_limits<std::int32_t>::max()) RaiseTooManySeparators();
  ++map_.separators;
  // The stride is a power of two (it starts at 1 and doubles): a mask instead of a division.
  if ((map_.separators & (map_.stride - 1)) == 0) checkpoint_pending_ = true;
  quote_length_ = kLineEndLength;  // the line end the passed-over separator leaves
}

void SeparatorScanner::EndLine(std::uint64_t end, const char* data) {
  CatchUp();
  const std::uint64_t length = end - line_start_ - line_nuls_;
  if (length > kMaxTextLength) RaiseLineTooLong(length);
  if (length == 0 || (length == kLongestSeparator && OnlyByteOfLine(end, data) == kSeparatorMark)) {
    CountSeparator();
  } else {
    AddToQuoteLength(kLineEndLength + length);
  }
  line_start_ = counted_to_ = end + 1;
  line_nuls_ = 0;
  line_end_tail_ = kNone;
}

// The first byte that is not NUL in the part of the current line that lies in this block and
// ends before `end`; NUL when there is none.
char SeparatorScanner::LineByteInBlock(std::uint64_t end, const char* data) const {
  const std::uint64_t from = line_start_ > block_offset_ ? line_start_ : block_offset_;
  for (std::uint64_t at = from; at < end; ++at) {
    if (data[at - block_offset_] != kNul) return data[at - block_offset_];
  }
  return kNul;
}

// The one byte that is not NUL in a line of length 1 ending at `end`.
char SeparatorScanner::OnlyByteOfLine(std::uint64_t end, const char* data) const {
  const char in_block = LineByteInBlock(end, data);
  if (in_block != kNul) return in_block;
  return open_line_start_ == line_start_ ? open_line_byte_ : kNul;
}

// A line that goes on into the next block: remember its byte while it has only one.
void SeparatorScanner::NoteOpenLine(const char* data, std::size_t size) {
  const std::uint64_t end = block_offset_ + size;
  if (line_start_ >= end || end - line_start_ - line_nuls_ > 1) return;
  if (const char byte = LineByteInBlock(end, data); byte != kNul) {
    open_line_byte_ = byte;
    open_line_start_ = line_start_;
  }
}

void SeparatorScanner::FlushCheckpoint() {
  checkpoint_pending_ = false;
  map_.checkpoints.push_back(line_start_);
  if (map_.checkpoints.size() <= kMaxCheckpoints) return;
  // Keep the checkpoints after separators 2s, 4s, ...: the stride doubles.
  std::size_t kept = 0;
  for (std::size_t i = 1; i < map_.checkpoints.size(); i += 2) {
    map_.checkpoints[kept++] = map_.checkpoints[i];
  }
  map_.checkpoints.resize(kept);
  map_.stride *= 2;
}

void SeparatorScanner::Finish() {
  if (ended_) return;
  ended_ = true;
  if (checkpoint_pending_) FlushCheckpoint();
  if (block_offset_ - line_start_ > line_nuls_) EndLine(block_offset_, nullptr);
  CatchUp();
}

}  // namespace zelkam
