// The counting pass over the quote file at the speed of memory: it keeps every rule of the line
// reader (text/line_rules.h: CR LF, CR and LF line ends, NUL dropped, byte 26 ends the data, the
// text limit) but never copies a line, looking only at the bytes that can end one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rotation/scan/quote_file_map.h"

namespace zelkam {

struct LineMasks;

class SeparatorScanner {
 public:
  // MapQuoteFile reads the file in pieces of this size, into a page-aligned buffer: small enough
  // to stay in the processor's cache while it is scanned, large enough that the system calls
  // cost little.
  static constexpr std::size_t kReadSize = 128 * 1024;
  // At most this many checkpoints are kept; past it every other one goes and the stride doubles.
  static constexpr std::size_t kMaxCheckpoints = 4096;

  // How the blocks are looked at: 32 bytes a compare where the processor has AVX2, 16 where it
  // has only the baseline. Both give the same result; the tests run both.
  enum class Kernel { kBaseline, kAvx2 };
  static bool Avx2Available();
  explicit SeparatorScanner(Kernel kernel = Kernel::kAvx2);

  // Takes the next bytes of the file. Returns false once a byte 26 has ended the data (the rest
  // is never looked at). Raises 5 for a line over the text limit, 6 past 2147483647 separators.
  bool Feed(const char* data, std::size_t size);
  // The physical end of the file: ends its last line.
  void Finish();

  // The result, after Finish or after Feed returned false.
  QuoteFileMap& map() { return map_; }

 private:
  // The whole 64-byte blocks of [data, data + size), by the kernel chosen; returns false when a
  // byte 26 ended the data, and sets `done` to the bytes taken.
  bool FeedBlocksBaseline(const char* data, std::size_t size, std::size_t& done);
  bool FeedBlocksAvx2(const char* data, std::size_t size, std::size_t& done);
  // The loop both of those are: separator_scan_blocks.h. `Masks::Of` tells what a 64-byte block
  // holds; `Masks::Lanes` are the vectors of the superblock tests (plain_superblock.h).
  template <typename Masks>
  bool FeedBlocks(const char* data, std::size_t size, std::size_t& done);
  struct PlainRun;
  template <typename Masks>
  std::size_t TakePlainRun(const char* data, std::size_t size, std::size_t i);
  template <typename Masks, bool kLfStyle>
  bool TakeRunOf(const char* data, std::size_t size, std::size_t& i, PlainRun& run);
  // Out of line, so that the registers of its loop do not depend on the rest of the block
  // loop's; the block loop calls it only for a line that holds NULs.
  template <typename Masks>
  [[gnu::noinline]] std::size_t TakeUtf16Run(const char* data, std::size_t size, std::size_t i);
  template <typename Masks>
  void TakeCleanBlock(const char* data, std::size_t i, std::uint64_t ends, std::uint64_t lf,
                      std::uint64_t end_bytes);
  template <typename Masks>
  bool TakeBlockWithLineWork(const char* data, std::size_t i, const LineMasks& m);

  bool OnLowByte(const char* data, std::size_t i);
  void ScanCleanBlock(const char* data, std::size_t i, std::uint64_t ends, std::uint64_t lf,
                      std::uint64_t end_bytes);
  void TakeShortLines(const char* data, std::size_t i, const std::uint64_t (&lfs)[2],
                      std::uint64_t lfs_before, std::uint64_t end_bytes, std::uint64_t lone_lfs);
  void TakeLines(const char* data, std::size_t i, std::uint64_t line_lfs, std::uint64_t lf,
                 std::uint64_t lf_before, std::uint64_t end_bytes);
  std::uint64_t TakeSeparators(std::uint64_t offset, std::uint64_t lines, std::uint64_t separators,
                               std::uint64_t empty, std::uint64_t end_bytes);
  void EndLine(std::uint64_t end, const char* data);
  char LineByteInBlock(std::uint64_t end, const char* data) const;
  char OnlyByteOfLine(std::uint64_t end, const char* data) const;
  void NoteOpenLine(const char* data, std::size_t size);
  void CatchUp();
  void AddToQuoteLength(std::uint64_t bytes);
  void CountSeparator();
  void FlushCheckpoint();

  // What the fields mean, between any two bytes looked at (offsets are file offsets; "next" is
  // the offset of the next byte to look at, block_offset_ + the index into the piece):
  // - counted_to_ <= line_start_ <= next. The current line runs from line_start_ to next and
  //   holds line_nuls_ NULs and no CR or LF.
  // - quote_length_ is the length of the current quote's text as the extraction builds it (a
  //   line end, then the line, for each line) for its lines before counted_to_, plus one for
  //   each line in [counted_to_, line_start_) that ends with a LF alone. Every line in
  //   [counted_to_, line_start_) ends with CR LF or a LF alone and holds no NUL, so those lines
  //   add their own bytes to it: CatchUp does that before anything needs it exact.
  // - line_end_tail_ is the offset just past a CR that ended the line before; a LF there
  //   completes that line end, a NUL there is dropped and moves it on. Anywhere else (or kNone)
  //   nothing continues a line end. It may lie behind next: then it is simply never matched.
  // - open_line_byte_ is the first byte other than NUL of the current line, one that lies in an
  //   earlier piece, when open_line_start_ == line_start_ (the line of length 1 may be "!"). Line
  //   starts only grow, so a byte noted for an earlier line is never taken for a later one.
  // - checkpoint_pending_: a separator made map_.separators a multiple of map_.stride, and the
  //   checkpoint (the start of the line after it) is stored once its line end is complete.
  // - lf_style_: the last plain run ended in LF text rather than CR LF text; the next one tries
  //   that style first.
  // - ended_ is set once the data has ended; nothing is looked at after that.
  Kernel kernel_;
  QuoteFileMap map_;
  std::uint64_t block_offset_ = 0;  // the file offset of the piece being fed
  std::uint64_t line_start_ = 0;
  std::uint64_t line_nuls_ = 0;
  std::uint64_t line_end_tail_ = UINT64_MAX;
  std::uint64_t open_line_start_ = UINT64_MAX;
  char open_line_byte_ = 0;
  std::int64_t quote_length_ = 0;
  std::uint64_t counted_to_ = 0;
  bool checkpoint_pending_ = false;
  bool lf_style_ = false;
  bool ended_ = false;
};

}  // namespace zelkam
