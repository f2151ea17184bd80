// The hot loop of the counting pass, shared by its baseline build and its AVX2 build. It is a
// template over the mask computation, and each file instantiates it with a type of its own in
// an unnamed namespace, so that no code compiled for AVX2 is shared with the rest (the linker
// could otherwise pick an AVX2 copy of a shared inline function for a processor without it).
// It calls nothing but the scanner's own out-of-line members and compiler builtins.
//
// A piece goes 64 bytes at a time, each block one of three kinds: a plain run of superblocks
// (128 bytes of ordinary CR LF or LF text each, or of text saved as UTF-16: utf16_run.h) taken
// whole; a clean block (no low byte but CR LF
// pairs inside it), whose lines are found from its masks; a block with line work, where every
// low byte is handed to OnLowByte in turn.
#pragma once

#include <algorithm>

#include "core/text_limit.h"
#include "rotation/scan/plain_superblock.h"
#include "rotation/scan/separator_scan.h"
#include "rotation/scan/utf16_run.h"
#include "text/line_byte_search.h"
#include "text/line_rules.h"

namespace zelkam {

namespace separator_scan_detail {
inline constexpr std::size_t kBlock = 64;
inline constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
// A LF at most this many bytes past a line's start ends a line short enough to be a separator
// (its line end CR LF, or LF alone with a byte less to spare).
inline constexpr std::uint64_t kShortLineReach = kLongestSeparator + kLineEnd.size() - 1;
}  // namespace separator_scan_detail

// What a plain run carries from superblock to superblock.
struct SeparatorScanner::PlainRun {
  // The current line begins at this index into the piece or later (modulo 2^64: it may have
  // begun in an earlier piece), so the line reaching into the superblock at `at` holds at most
  // at - line_base bytes. Where it equals exact_base, line_start_ is exact; else line_base is
  // one past the start of the last superblock with a LF, and the line begins after that LF.
  std::size_t line_base = 0;
  std::size_t exact_base = 0;
  std::uint64_t lone_lfs = 0;    // the lines taken that end with a LF alone, not yet added
  std::uint64_t lfs_before = 0;  // the LF bits of the 64 bytes before the next superblock
};

template <typename Masks>
bool SeparatorScanner::FeedBlocks(const char* data, std::size_t size, std::size_t& done) {
  using separator_scan_detail::kBlock;
  std::size_t i = 0;
  for (; i + kBlock <= size; i += kBlock) {
    const std::size_t at = i;
    i = TakePlainRun<Masks>(data, size, i);
    if (i == at && line_nuls_ != 0) i = TakeUtf16Run<Masks>(data, size, i);
    if (i + kBlock > size) break;
    const LineMasks m = Masks::Of(data + i);
    // Clean: every low byte is a CR or LF, each LF right after a CR, and no CR in the last
    // byte (its LF would lie outside); or every low byte a LF, and none the end of a CR LF.
    if (m.low == (m.cr | m.lf) && m.lf == (m.cr << 1) &&
        (m.cr & separator_scan_detail::kTopBit) == 0) {
      TakeCleanBlock<Masks>(data, i, m.cr, m.lf, kLineEnd.size());
    } else if (m.low == m.lf && line_end_tail_ != block_offset_ + i) {  // no LF of a CR LF
      TakeCleanBlock<Masks>(data, i, m.lf, m.lf, 1);
    } else if (!TakeBlockWithLineWork<Masks>(data, i, m)) {
      return false;
    }
  }
  done = i;
  return true;
}

// Runs of ordinary text go a superblock at a time: each superblock is plain text of one
// line-end style (CR LF or LF; a run may change style between superblocks). Where no line that
// ends in it is short enough to be a separator, which its LF masks and those of the 64 bytes
// before tell (from the bytes themselves where the run starts), the superblock costs the test
// alone; one with short lines is taken from its masks (TakeShortLines), and the run goes on. A
// run starts only where no line work waits (no NUL in the line, no checkpoint pending, no CR
// line end that a LF could complete) and the bytes before it can be read. Every line must stay
// within the limit wherever it ends: PlainRun::line_base bounds the line reaching into the next
// superblock. Where the run stops, the line start is found after its last LF. Returns where the
// run stopped (i itself when none began).
template <typename Masks>
std::size_t SeparatorScanner::TakePlainRun(const char* data, std::size_t size, std::size_t i) {
  using separator_scan_detail::kBlock;
  using separator_scan_detail::kShortLineReach;
  const std::uint64_t next = block_offset_ + i;
  if (checkpoint_pending_ || line_nuls_ != 0 || line_end_tail_ == next || i == 0) return i;
  PlainRun run;
  run.line_base = run.exact_base = line_start_ - block_offset_;
  const std::uint64_t line_bytes = next - line_start_;
  // The superblock tests measure a line from the LF before it. The line reaching in may have
  // begun after another line end (a lone CR, a CR NUL): when it could end as a short line
  // within the first bytes, the blocks take it.
  for (std::size_t at = 0; line_bytes + at <= kShortLineReach; ++at) {
    if (data[i + at] == kLf) return i;
  }
  const std::size_t start = i;
  // The LFs among the bytes behind that the short-line test looks at.
  run.lfs_before = std::uint64_t{data[i - 1] == kLf} << 63 |
                   std::uint64_t{data[i - 2] == kLf} << 62 |
                   std::uint64_t{data[i - 3] == kLf} << 61;
  bool lf_style = lf_style_;
  for (int attempt = 0;; ++attempt, lf_style = !lf_style) {
    const std::size_t from = i;
    const bool style_changes = lf_style ? TakeRunOf<Masks, true>(data, size, i, run)
                                        : TakeRunOf<Masks, false>(data, size, i, run);
    // Stop where the run stopped for another reason, or where neither style takes a superblock.
    if (!style_changes || (i == from && attempt > 0)) break;
  }
  lf_style_ = lf_style;
  if (run.line_base != run.exact_base) {
    // The highest LF of that superblock (63 - clz is a mask's highest bit).
    const std::size_t last_with_lf = run.line_base - 1;
    const std::uint64_t high = Masks::Of(data + last_with_lf + kBlock).lf;
    const std::uint64_t last_lf =
        high != 0
            ? 127 - static_cast<std::uint64_t>(__builtin_clzll(high))
            : 63 - static_cast<std::uint64_t>(__builtin_clzll(Masks::Of(data + last_with_lf).lf));
    line_start_ = block_offset_ + last_with_lf + last_lf + 1;
  }
  if (run.lone_lfs != 0) AddToQuoteLength(run.lone_lfs);
  // The CR of a CR LF in the run's last byte: its line ends there, and the LF after it
  // completes the line end.
  if (i != start && data[i - 1] == kCr) OnLowByte(data, i - 1);
  return i;
}

namespace separator_scan_detail {
// What the run finds in the superblock where its loop stops.
enum class RunTest {
  kPlain,       // none: the piece or the text limit stopped it
  kShortLines,  // plain text of the style, but for lines short enough to be separators
  kOther,       // no plain text of the style
};

// The LFs of `lfs` that end a line short enough to be a separator: those with another LF at
// most kReach + 1 bytes before them, where `kReach` is a line end's bytes up to its LF (1 for
// LF, 2 for CR LF). `before` holds the LF bits of the 64 bytes before (its top bits count), and
// `spread` the same with the bit above each LF also set (Spread). `Lanes` only keeps the copies
// of the AVX2 build apart from the others.
template <typename Lanes>
inline std::uint64_t Spread(std::uint64_t lfs) {
  return lfs | (lfs << 1);
}
template <typename Lanes, int kReach>
inline std::uint64_t ShortLineEnds(std::uint64_t lfs, std::uint64_t before, std::uint64_t spread) {
  static_assert(kLongestSeparator == 1 && (kReach == 1 || kReach == 2));
  // The bytes kReach and kReach + 1 past a LF; those of the top LFs before come in at the
  // bottom (the top one's spread bit is shifted out, hence `before` itself).
  return lfs &
         ((Spread<Lanes>(lfs) << kReach) | (spread >> (64 - kReach)) | (before >> (63 - kReach)));
}

// The LFs of a superblock. Where the build has no popcount instruction, the compiler's
// popcount is a library call, which would cost the run's loop its registers: the bits are then
// summed in pairs, nibbles and bytes of each mask, the two masks' nibble sums added (at most 16
// a byte), and the byte sums added up by a multiply into the top byte.
template <typename Lanes>
inline std::uint64_t LfsIn(const SuperblockLfs& lfs) {
#if defined(__POPCNT__)
  return static_cast<std::uint64_t>(__builtin_popcountll(lfs[0]) + __builtin_popcountll(lfs[1]));
#else
  constexpr std::uint64_t kPairs = 0x5555555555555555;
  constexpr std::uint64_t kNibbles = 0x3333333333333333;
  constexpr std::uint64_t kBytes = 0x0F0F0F0F0F0F0F0F;
  constexpr std::uint64_t kByteOnes = 0x0101010101010101;
  const auto nibbles = [](std::uint64_t bits) {
    const std::uint64_t pairs = bits - ((bits >> 1) & kPairs);
    return (pairs & kNibbles) + ((pairs >> 2) & kNibbles);
  };
  const std::uint64_t sum = nibbles(lfs[0]) + nibbles(lfs[1]);
  return (((sum & kBytes) + ((sum >> 4) & kBytes)) * kByteOnes) >> 56;
#endif
}

// Whether a line short enough to be a separator ends in the superblock of LF masks `lfs`,
// `before` the LF bits of the 64 bytes before (kReach as for ShortLineEnds).
template <typename Lanes, int kReach>
inline bool HasShortLines(const SuperblockLfs& lfs, std::uint64_t before) {
  return (ShortLineEnds<Lanes, kReach>(lfs[0], before, Spread<Lanes>(before)) |
          ShortLineEnds<Lanes, kReach>(lfs[1], lfs[0], Spread<Lanes>(lfs[0]))) != 0;
}

// What the superblock at p holds as LF text, its LF masks put in `lfs`: plain LF text with or
// without lines short enough to be separators, or other text.
template <typename Lanes>
inline RunTest TestLfSuperblock(const char* p, std::uint64_t before, SuperblockLfs& lfs) {
  if (!IsLfSuperblockOf<Lanes>(p, lfs)) return RunTest::kOther;
  return HasShortLines<Lanes, 1>(lfs, before) ? RunTest::kShortLines : RunTest::kPlain;
}

// The superblocks from i on that are plain text of `kLfStyle` with no line short enough to be
// a separator, while the piece and the text limit allow, with the run's `line_base`,
// `lfs_before` and `lone_lfs` (see PlainRun) kept. Nothing is called in between, so that the loop
// keeps its constants and counters in registers. Returns what stopped it; at a superblock with
// short lines, `lfs` holds its LF masks. Always inlined: the compiler's estimate of its size
// would otherwise leave the baseline build's LF copy as a function of its own, whose arguments
// go through memory.
template <typename Lanes, bool kLfStyle>
[[gnu::always_inline]] inline RunTest TakeTestedSuperblocks(const char* data, std::size_t size,
                                                            std::size_t& i, std::size_t& line_base,
                                                            std::uint64_t& lfs_before,
                                                            std::uint64_t& lone_lfs,
                                                            SuperblockLfs& lfs) {
  constexpr int kReach = kLfStyle ? 1 : 2;
  std::size_t base = line_base;
  std::uint64_t before = lfs_before;
  std::uint64_t lone = 0;
  std::size_t at = i;
  RunTest found = RunTest::kPlain;
  while (found == RunTest::kPlain && at + kSuperblock <= size &&
         at - base <= kMaxTextLength - kSuperblock) {
    // The last superblock that the piece allows and, with the line's bound as it stands, the
    // text limit: found again when the loop gets there after a LF moved the bound on.
    const std::size_t stop =
        std::min(size - kSuperblock, at + (kMaxTextLength - kSuperblock - (at - base)));
    for (; at <= stop; at += kSuperblock) {
      // LF text may be tested for short lines by vector compares too (its test leaves wide
      // vector units the room), and by the masks only where that test fails.
      if constexpr (kLfStyle && Lanes::kLfShortLinesByCompares) {
        if (!IsLfSuperblockWithoutShortLinesOf<Lanes>(data + at, lfs)) [[unlikely]] {
          found = TestLfSuperblock<Lanes>(data + at, before, lfs);
          if (found != RunTest::kPlain) break;
        }
      } else {
        if (!(kLfStyle ? IsLfSuperblockOf<Lanes>(data + at, lfs)
                       : IsCrLfSuperblockOf<Lanes>(data + at, lfs))) {
          found = RunTest::kOther;
          break;
        }
        if (HasShortLines<Lanes, kReach>(lfs, before)) {
          found = RunTest::kShortLines;
          break;
        }
      }
      before = lfs[1];
      base = (lfs[0] | lfs[1]) != 0 ? at + 1 : base;
      if constexpr (kLfStyle) {
        lone += LfsIn<Lanes>(lfs);
      }
    }
  }
  i = at;
  line_base = base;
  lfs_before = before;
  lone_lfs += lone;
  return found;
}
}  // namespace separator_scan_detail

// The superblocks of one style from i on, for TakePlainRun: `kLfStyle` for LF line ends, else
// CR LF. Returns true when it stopped at a superblock that is not plain text of this style.
template <typename Masks, bool kLfStyle>
bool SeparatorScanner::TakeRunOf(const char* data, std::size_t size, std::size_t& i,
                                 PlainRun& run) {
  // A CR LF superblock may end with the CR of a CR LF: its LF is no lone LF.
  if (kLfStyle && data[i - 1] == kCr) return false;
  // Where the style may just have changed (text with both styles mixed), the superblock is
  // likely of the other style, which the LF test alone finds at less cost than the loop's
  // compares.
  if (kLfStyle && Masks::Lanes::kLfShortLinesByCompares && i + kSuperblock <= size &&
      i - run.line_base <= kMaxTextLength - kSuperblock) {
    SuperblockLfs first;
    if (!IsLfSuperblockOf<typename Masks::Lanes>(data + i, first)) return true;
  }
  using separator_scan_detail::RunTest;
  for (;;) {
    SuperblockLfs lfs;
    switch (separator_scan_detail::TakeTestedSuperblocks<typename Masks::Lanes, kLfStyle>(
        data, size, i, run.line_base, run.lfs_before, run.lone_lfs, lfs)) {
      case RunTest::kPlain:
        return false;
      case RunTest::kOther:
        return true;
      case RunTest::kShortLines:
        break;
    }
    TakeShortLines(data, i, lfs, run.lfs_before, kLfStyle ? 1 : kLineEnd.size(), run.lone_lfs);
    run.lone_lfs = 0;
    run.line_base = run.exact_base = line_start_ - block_offset_;
    run.lfs_before = lfs[1];
    i += kSuperblock;
  }
}

// A clean block holds no low byte but line ends of one style, each inside the block: CR LF
// pairs (`ends` the CRs, `end_bytes` 2) or LFs alone (`ends` the LFs, `end_bytes` 1). The
// common case. Its lines need a closer look only when one could be a separator (the first line
// shorter than 2 bytes, or a later line end one or two bytes after a LF) or too long (the first),
// when the line holds NULs, or when a checkpoint waits: all rare, so the ordinary block costs no
// branch that depends on where its lines end.
template <typename Masks>
void SeparatorScanner::TakeCleanBlock(const char* data, std::size_t i, std::uint64_t ends,
                                      std::uint64_t lf, std::uint64_t end_bytes) {
  using separator_scan_detail::kTopBit;
  const std::uint64_t offset = block_offset_ + i;
  const int first = __builtin_ctzll(ends | kTopBit);  // 63 also when the block has none
  const std::uint64_t first_length = offset + static_cast<std::uint64_t>(first) - line_start_;
  // The line ends after the first: clear the bits up to and including the first.
  const std::uint64_t later = ends & ~((std::uint64_t{2} << first) - 1);
  const bool unusual = checkpoint_pending_ || line_nuls_ != 0;
  // The wrap-around compare is true for a first line of fewer than 2 or more than
  // kMaxTextLength bytes; a later line end with a LF one or two bytes before it ends a short
  // line.
  const bool closer_look = (static_cast<unsigned>(unusual) |
                            static_cast<unsigned>(first_length - 2 > kMaxTextLength - 2) |
                            static_cast<unsigned>((later & ((lf << 1) | (lf << 2))) != 0)) != 0;
  if (closer_look) {
    if (ends != 0) ScanCleanBlock(data, i, ends, lf, end_bytes);
    return;
  }
  // A line ended by a LF alone adds one byte more to the quote's text than it holds.
  if (end_bytes != kLineEnd.size()) {
    AddToQuoteLength((kLineEnd.size() - end_bytes) *
                     static_cast<std::uint64_t>(__builtin_popcountll(ends)));
  }
  // Past the LF of the last line end (63 - clz is the highest bit set; | 1 keeps clz defined).
  const std::uint64_t after_last =
      offset + static_cast<std::uint64_t>(63 - __builtin_clzll(ends | 1)) + end_bytes;
  line_start_ = ends != 0 ? after_last : line_start_;
}

// Any other block: each low byte (lowest bit first) in turn, but for the NULs that only count
// in the current line (in text saved as UTF-16, every other byte): each stretch of them up to
// the next other low byte is counted at once, and a CR NUL LF line end is taken at once. Returns
// false when a byte 26 ended the data.
template <typename Masks>
bool SeparatorScanner::TakeBlockWithLineWork(const char* data, std::size_t i, const LineMasks& m) {
  const std::uint64_t nul = m.nul;
  std::uint64_t low = m.low;
  while (low != 0) {
    // The NULs below the lowest other low byte (x & -x is the lowest bit of x; minus one, the
    // bits below it; none left above: all of them).
    const std::uint64_t others = low & ~nul;
    const std::uint64_t nuls =
        low & (others != 0 ? (others & (0 - others)) - 1 : ~std::uint64_t{0});
    const std::uint64_t first = block_offset_ + i + static_cast<std::size_t>(__builtin_ctzll(low));
    // The first may continue a CR line end: then it is looked at alone. (A checkpoint waiting
    // is stored at the next other low byte, with the same line start.)
    if (nuls != 0 && first != line_end_tail_) {
      line_nuls_ += static_cast<std::uint64_t>(__builtin_popcountll(nuls));
      low &= ~nuls;
      continue;
    }
    const int at = __builtin_ctzll(low);
    // A CR, NUL, LF inside the block (the line end of text saved as UTF-16) at once: what
    // OnLowByte does for the three in turn, the NUL and the LF completing the CR's line end.
    if (at < 62 && ((m.cr >> at) & (m.nul >> (at + 1)) & (m.lf >> (at + 2)) & 1) != 0) {
      if (checkpoint_pending_) FlushCheckpoint();
      EndLine(block_offset_ + i + static_cast<std::size_t>(at), data);
      line_start_ = counted_to_ = block_offset_ + i + static_cast<std::size_t>(at) + 3;
      low &= ~(std::uint64_t{7} << at);
      continue;
    }
    if (!OnLowByte(data, i + static_cast<std::size_t>(at))) return false;
    low &= low - 1;
  }
  return true;
}

}  // namespace zelkam
