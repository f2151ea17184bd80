// The counting pass over the quote file at the speed of memory: it keeps every rule of the line
// reader (CR LF, CR and LF line ends, NUL dropped, byte 26 ends the data, the text limit) but
// never copies a line, looking only at the bytes that can end one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rotation/scan/quote_file_map.h"

namespace zelkam {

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
  // The whole 64-byte blocks of [data, data + size); returns false when a byte 26 ended the
  // data, and sets `done` to the bytes taken. `Masks::Of` tells what a block holds.
  template <typename Masks>
  bool FeedBlocks(const char* data, std::size_t size, std::size_t& done);
  bool FeedBlocksAvx2(const char* data, std::size_t size, std::size_t& done);
  bool OnControl(const char* data, std::size_t i);
  void ScanCleanBlock(const char* data, std::size_t i, std::uint64_t cr, std::uint64_t lf);
  void EndLine(std::uint64_t end, const char* data);
  char LineByteInBlock(std::uint64_t end, const char* data) const;
  char OnlyByteOfLine(std::uint64_t end, const char* data) const;
  void NoteOpenLine(const char* data, std::size_t size);
  void CatchUp();
  void AddLines(std::uint64_t bytes);
  void CountSeparator();
  void FlushCheckpoint();

  Kernel kernel_;
  QuoteFileMap map_;
  std::uint64_t block_offset_ = 0;            // the file offset of the block being fed
  std::uint64_t line_start_ = 0;              // where the current line began
  std::uint64_t line_nuls_ = 0;               // NULs in the current line (they do not count)
  std::uint64_t line_end_tail_ = UINT64_MAX;  // where a LF (or NUL) still belongs to a CR line end
  char open_line_byte_ = 0;  // the one byte of a line of length 1 begun in an earlier block
  bool open_line_byte_known_ = false;
  // The text of the current quote as the extraction builds it, for the lines before counted_to_;
  // the lines from there to line_start_ all end with CR LF and hold no NUL, so each adds its bytes.
  std::int64_t quote_length_ = 0;
  std::uint64_t counted_to_ = 0;
  std::int64_t quote_number_ = 1;
  bool checkpoint_pending_ = false;  // a checkpoint waits for its line's start to settle
  bool ended_ = false;
};

// The counting pass over a whole file. Raises the file layer's errors, 5 and 6.
QuoteFileMap MapQuoteFile(Files& files, std::string_view name);

}  // namespace zelkam
