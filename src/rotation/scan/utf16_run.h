// The counting pass over text saved as UTF-16 (a NUL after, or before, every byte of ASCII or
// Latin-1 text, with CR NUL LF line ends), a superblock at a time: part of the hot loop of
// separator_scan_blocks.h, which includes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/text_limit.h"
#include "rotation/scan/plain_superblock.h"
#include "rotation/scan/separator_scan.h"
#include "text/line_byte_search.h"
#include "text/line_rules.h"

namespace zelkam {

namespace utf16_run_detail {
inline constexpr std::size_t kBlock = 64;
inline constexpr std::uint64_t kEvenBits = 0x5555555555555555;  // bits 0, 2, 4, ...
inline constexpr std::uint64_t kOddBits = ~kEvenBits;
// The bytes of `phase` (kEvenBits or kOddBits, counted from the run's start) among the first n.
inline std::uint64_t PhaseBytesBelow(std::uint64_t n, std::uint64_t phase) {
  return phase == kEvenBits ? (n + 1) / 2 : n / 2;
}
}  // namespace utf16_run_detail

// A NUL between the CR and the LF of a line end belongs to it; the line end is two bytes other
// than NUL, as many as the extraction puts before each line.
static_assert(kLineEnd.size() == 2 && kLineEnd[0] == kCr && kLineEnd[1] == kLf);
static_assert(kLongestSeparator == 1);

// Runs of superblocks in which every other byte is a NUL and the others hold no low byte but
// CR NUL LF line ends, each whole inside the superblock, and no line ends that is shorter than
// two bytes other than NUL (a CR with a LF two or four bytes before it, the LFs carried from
// block to block). The line reaching into the run must already hold two bytes other than NUL,
// so that it is no separator however it ends. Every line that ends in the run adds to the
// quote's text as many bytes as it holds other than NUL, line end included. Returns where the
// run stopped (i itself when none began).
template <typename Masks>
std::size_t SeparatorScanner::TakeUtf16Run(const char* data, std::size_t size, std::size_t i) {
  using utf16_run_detail::kBlock;
  const std::uint64_t next = block_offset_ + i;
  // A line of such text holds NULs (the one after the LF before it, at least): one without is
  // not looked at, which keeps the test off the blocks of other text.
  if (line_nuls_ == 0 || checkpoint_pending_ || line_end_tail_ == next ||
      next - line_start_ - line_nuls_ < 2) {
    return i;
  }
  const std::size_t from = i;
  std::uint64_t line_bound = next - line_start_;  // as in TakePlainRun
  std::uint64_t nuls = 0;                         // the NUL bits of every block of the run
  std::uint64_t carry = 0;                        // the LF bits of the block before
  std::size_t last_with_lf = SIZE_MAX;            // none
  for (; i + kSuperblock <= size && line_bound + kSuperblock <= kMaxTextLength; i += kSuperblock) {
    const LineMasks lo = Masks::Of(data + i);
    if (nuls == 0) {
      if (lo.nul != utf16_run_detail::kEvenBits && lo.nul != utf16_run_detail::kOddBits) break;
      nuls = lo.nul;
    }
    const LineMasks hi = Masks::Of(data + i + kBlock);
    // Every other byte a NUL, and no other low byte but CR and LF.
    if (lo.nul != nuls || hi.nul != nuls || lo.low != (nuls | lo.cr | lo.lf) ||
        hi.low != (nuls | hi.cr | hi.lf)) {
      break;
    }
    // Each LF two bytes after a CR and each CR two before a LF, inside the superblock: no CR in
    // its last two bytes (>> 62 keeps them), the upper block's first LFs after the lower's
    // last CRs.
    if (lo.lf != lo.cr << 2 || hi.lf != ((hi.cr << 2) | (lo.cr >> 62)) || (hi.cr >> 62) != 0) {
      break;
    }
    // The bytes two and four past a LF, the top LFs of the block before reaching in.
    const std::uint64_t near_lo = (lo.lf << 2) | (lo.lf << 4) | (carry >> 62) | (carry >> 60);
    const std::uint64_t near_hi = (hi.lf << 2) | (hi.lf << 4) | (lo.lf >> 62) | (lo.lf >> 60);
    if (((lo.cr & near_lo) | (hi.cr & near_hi)) != 0) break;  // a line that may be a separator
    carry = hi.lf;
    const bool any_lf = (lo.lf | hi.lf) != 0;
    last_with_lf = any_lf ? i : last_with_lf;
    line_bound = any_lf ? kSuperblock : line_bound + kSuperblock;
  }
  if (i == from) return i;
  // The NUL bits count from the run's start: the phase of the bytes that are NUL.
  const auto nuls_in = [&](std::uint64_t begin, std::uint64_t end) {
    return utf16_run_detail::PhaseBytesBelow(end - next, nuls) -
           utf16_run_detail::PhaseBytesBelow(begin - next, nuls);
  };
  const std::uint64_t end = block_offset_ + i;
  if (last_with_lf == SIZE_MAX) {
    line_nuls_ += nuls_in(next, end);
    return i;
  }
  // Past the highest LF of that superblock (63 - clz is a mask's highest bit).
  const std::uint64_t high = Masks::Of(data + last_with_lf + kBlock).lf;
  const std::uint64_t last_lf =
      high != 0
          ? 127 - static_cast<std::uint64_t>(__builtin_clzll(high))
          : 63 - static_cast<std::uint64_t>(__builtin_clzll(Masks::Of(data + last_with_lf).lf));
  const std::uint64_t after = block_offset_ + last_with_lf + last_lf + 1;
  CatchUp();
  AddToQuoteLength((next - line_start_ - line_nuls_) + (after - next) - nuls_in(next, after));
  line_start_ = counted_to_ = after;
  line_nuls_ = nuls_in(after, end);
  return i;
}

}  // namespace zelkam
