// The tests that let the counting pass take a superblock (128 bytes) of ordinary text at once,
// one for each line-end style, written once for any vector width. `Lanes` names a vector type
// and its byte-wise operations:
//   Vector, kWidth (bytes), Load(p) (unaligned), Broadcast(c), Equal(a, b) (0xFF where equal),
//   Or, Xor, Min (unsigned), None(v) (no byte set), Bits(v) (the top bit of each byte), and
//   Among<c...>(v) (0xFF where the byte is one of c...).
// The tests look at the bytes alone; which lines are short enough to need a closer look the
// caller finds from the LF masks they return (ShortLineEnds), carried from block to block.
// IsCrLfSuperblock and IsLfSuperblock are the baseline forms: 16-byte vectors, or a byte at a
// time without SSE2.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/line_byte_search.h"
#include "text/line_rules.h"

namespace zelkam {

inline constexpr std::size_t kSuperblock = 128;

// The LF bits of a superblock's two 64-byte blocks, the lower block first.
using SuperblockLfs = std::uint64_t[2];

// The written line end, CR LF, is the one the CR LF form takes; the LF form takes its last byte.
static_assert(kLineEnd.size() == 2 && kLineEnd[0] == kCr && kLineEnd[1] == kLf);

// True when the 128 bytes at p are plain CR LF text: no NUL or byte 26, each LF right after a
// CR and each CR right before a LF (p[-1] is looked at for the first), and no CR in the last
// byte (its LF would lie in the next superblock). Fills `lfs`.
template <typename Lanes>
inline bool IsCrLfSuperblockOf(const char* p, SuperblockLfs& lfs) {
  using V = typename Lanes::Vector;
  const V cr = Lanes::Broadcast(kCr);
  const V lf = Lanes::Broadcast(kLf);
  V bad = Lanes::Broadcast(0);
  lfs[0] = lfs[1] = 0;
#pragma GCC unroll 8
  for (std::size_t at = 0; at < kSuperblock; at += Lanes::kWidth) {
    const V v = Lanes::Load(p + at);
    const V is_lf = Lanes::Equal(v, lf);
    // A LF without a CR before it, or a CR (one byte back) without a LF after it.
    const V unpaired = Lanes::Xor(is_lf, Lanes::Equal(Lanes::Load(p + at - 1), cr));
    // The other low bytes are text, but for the two the line rules act on.
    bad = Lanes::Or(bad, Lanes::Or(unpaired, Lanes::template Among<kNul, kEndOfData>(v)));
    lfs[at / 64] |= std::uint64_t{Lanes::Bits(is_lf)} << (at % 64);
  }
  return Lanes::None(bad) && p[kSuperblock - 1] != kCr;
}

// True when the 128 bytes at p are plain LF text: no low byte but LF. Fills `lfs`.
template <typename Lanes>
inline bool IsLfSuperblockOf(const char* p, SuperblockLfs& lfs) {
  using V = typename Lanes::Vector;
  const V lf = Lanes::Broadcast(kLf);
  V least = Lanes::Broadcast('\xff');  // LF bytes are raised to 255, as above
  lfs[0] = lfs[1] = 0;
#pragma GCC unroll 8
  for (std::size_t at = 0; at < kSuperblock; at += Lanes::kWidth) {
    const V v = Lanes::Load(p + at);
    const V is_lf = Lanes::Equal(v, lf);
    least = Lanes::Min(least, Lanes::Or(v, is_lf));
    lfs[at / 64] |= std::uint64_t{Lanes::Bits(is_lf)} << (at % 64);
  }
  return Lanes::None(Lanes::Equal(
      Lanes::Min(least, Lanes::Broadcast(static_cast<char>(kHighestLineByte))), least));
}

#if defined(ZELKAM_SSE2_SCAN)
// Byte-wise operations on 16-byte vectors, for the superblock tests.
struct SseLanes {
  using Vector = __m128i;
  static constexpr std::size_t kWidth = 16;
  static Vector Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static Vector Broadcast(char c) { return _mm_set1_epi8(c); }
  static Vector Equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
  static Vector Xor(Vector a, Vector b) { return _mm_xor_si128(a, b); }
  static Vector Min(Vector a, Vector b) { return _mm_min_epu8(a, b); }
  static bool None(Vector v) { return _mm_movemask_epi8(v) == 0; }
  static std::uint32_t Bits(Vector v) { return static_cast<std::uint32_t>(_mm_movemask_epi8(v)); }
  template <char... kBytes>
  static Vector Among(Vector v) {
    return (Equal(v, Broadcast(kBytes)) | ...);
  }
};

inline bool IsCrLfSuperblock(const char* p, SuperblockLfs& lfs) {
  return IsCrLfSuperblockOf<SseLanes>(p, lfs);
}
inline bool IsLfSuperblock(const char* p, SuperblockLfs& lfs) {
  return IsLfSuperblockOf<SseLanes>(p, lfs);
}
#else
// See IsCrLfSuperblockOf: the same test a byte at a time.
inline bool IsCrLfSuperblock(const char* p, SuperblockLfs& lfs) {
  lfs[0] = lfs[1] = 0;
  for (std::size_t i = 0; i < kSuperblock; ++i) {  // p[i - 1] may reach before p
    if (p[i] == kNul || p[i] == kEndOfData) return false;
    if ((p[i] == kLf) != (p[i - 1] == kCr)) return false;
    if (p[i] == kLf) lfs[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  return p[kSuperblock - 1] != kCr;
}

// See IsLfSuperblockOf: the same test a byte at a time.
inline bool IsLfSuperblock(const char* p, SuperblockLfs& lfs) {
  lfs[0] = lfs[1] = 0;
  for (std::size_t i = 0; i < kSuperblock; ++i) {
    const auto b = static_cast<unsigned char>(p[i]);
    if (b <= kHighestLineByte && p[i] != kLf) return false;
    if (p[i] == kLf) lfs[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  return true;
}
#endif

// The LF bits of the block before, carried into the next block so that a line ending near a
// block's start is measured from the LF before it without reading the bytes behind the block.
struct LfCarry {
  std::uint64_t lfs = 0;     // the LF bits of the block before
  std::uint64_t spread = 0;  // the same bits with the byte after each LF also set
};

// A line that could be a separator has at most kLongestSeparator bytes before its line end;
// `kReach` is that line end's bytes up to its LF (1 for LF, 2 for CR LF). Returns the LFs of
// `lfs` that end such a line: those with another LF at most kReach + 1 bytes before them. A
// line ending at the block's first LFs is measured from the LFs in `carry`, which is then
// moved on to `lfs`. `Masks` only keeps the copies of the AVX2 build apart from the others
// (see separator_scan_blocks.h).
template <typename Masks, int kReach>
inline std::uint64_t ShortLineEnds(std::uint64_t lfs, LfCarry& carry) {
  static_assert(kLongestSeparator == 1 && (kReach == 1 || kReach == 2));
  // Each LF and the byte after it; carry.lfs >> 63 is the byte after the last block's top LF.
  const std::uint64_t spread = lfs | (lfs << 1) | (carry.lfs >> 63);
  // Moved on by kReach, `near` marks the bytes kReach and kReach + 1 past a LF; the bits shifted
  // out of the last block's spread come in at the bottom.
  const std::uint64_t near = (spread << kReach) | (carry.spread >> (64 - kReach));
  carry = {lfs, spread};
  return lfs & near;
}

}  // namespace zelkam
