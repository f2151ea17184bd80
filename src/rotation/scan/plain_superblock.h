// The tests that let the counting pass take a superblock (128 bytes) of ordinary text at once,
// one for each line-end style, written once for any vector width. `Lanes` names a vector type
// and its byte-wise operations:
//   Vector, kWidth (bytes), Load(p) (unaligned), Broadcast(c), Equal(a, b) (0xFF where equal),
//   And, Or, Xor, Min and Max (unsigned), None(v) (no byte set, of bytes 0 or 0xFF), Bits(v) (the
//   top bit of each byte), Among<c...>(v) (0xFF where the byte is one of c...), and
//   kLfShortLinesByCompares (whether the LF test of a run is IsLfSuperblockWithoutShortLinesOf:
//   worth it where the vectors are wide, so that their units have room for more compares).
// The tests look at the bytes alone; which lines are short enough to need a closer look the
// caller finds from the LF masks they return. BaselineLanes are 16-byte vectors, or single bytes
// without SSE2.
#pragma once

#include <algorithm>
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
// A line that could be a separator has at most one byte before its line end.
static_assert(kLongestSeparator == 1);

// True when the 128 bytes at p are plain CR LF text: no NUL or byte 26, each LF right after a
// CR and each CR but the last byte right before a LF (p[-1] is looked at for the first; a CR in
// the last byte is the next superblock's, or the run's end's, to pair). Fills `lfs`.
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
  return Lanes::None(bad);
}

// True when no byte of `v` is a low byte (at most kHighestLineByte).
template <typename Lanes>
inline bool NoneLow(typename Lanes::Vector v) {
  return Lanes::None(
      Lanes::Equal(Lanes::Min(v, Lanes::Broadcast(static_cast<char>(kHighestLineByte))), v));
}

// True when the 128 bytes at p are plain LF text: no low byte but LF. Fills `lfs`.
template <typename Lanes>
inline bool IsLfSuperblockOf(const char* p, SuperblockLfs& lfs) {
  using V = typename Lanes::Vector;
  const V lf = Lanes::Broadcast(kLf);
  V least = Lanes::Broadcast('\xff');  // LF bytes are raised to 255, so that only others count
  lfs[0] = lfs[1] = 0;
#pragma GCC unroll 8
  for (std::size_t at = 0; at < kSuperblock; at += Lanes::kWidth) {
    const V v = Lanes::Load(p + at);
    const V is_lf = Lanes::Equal(v, lf);
    least = Lanes::Min(least, Lanes::Or(v, is_lf));
    lfs[at / 64] |= std::uint64_t{Lanes::Bits(is_lf)} << (at % 64);
  }
  return NoneLow<Lanes>(least);
}

// True when the 128 bytes at p are plain LF text in which no LF has another LF one or two bytes
// before it (p[-1] and p[-2] are looked at for the first two): what IsLfSuperblockOf and a
// short-line test of its LF masks together find, from the bytes alone, so that the run's loop
// spends its scalar work on little but the masks. Also false for some superblocks that pass
// both (a low byte other than LF in p[-2] or p[-1]): the caller tests those again. Fills `lfs`.
template <typename Lanes>
inline bool IsLfSuperblockWithoutShortLinesOf(const char* p, SuperblockLfs& lfs) {
  using V = typename Lanes::Vector;
  const V lf = Lanes::Broadcast(kLf);
  V least = Lanes::Broadcast('\xff');
  lfs[0] = lfs[1] = 0;
#pragma GCC unroll 8
  for (std::size_t at = 0; at < kSuperblock; at += Lanes::kWidth) {
    const V v = Lanes::Load(p + at);
    const V is_lf = Lanes::Equal(v, lf);
    // Each byte but a LF stands for itself; a LF for the least of the two bytes before it, raised
    // to the LF's own value: a low byte either way where the superblock fails (in text that
    // passes, the bytes before a LF are LFs or not low at all).
    const V near = Lanes::And(is_lf, Lanes::Min(Lanes::Load(p + at - 1), Lanes::Load(p + at - 2)));
    least = Lanes::Min(least, Lanes::Max(v, near));
    lfs[at / 64] |= std::uint64_t{Lanes::Bits(is_lf)} << (at % 64);
  }
  return NoneLow<Lanes>(least);
}

#if defined(ZELKAM_SSE2_SCAN)
// Byte-wise operations on 16-byte vectors, for the superblock tests.
struct SseLanes {
  using Vector = __m128i;
  static constexpr std::size_t kWidth = 16;
  static constexpr bool kLfShortLinesByCompares = false;
  static Vector Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static Vector Broadcast(char c) { return _mm_set1_epi8(c); }
  static Vector Equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
  static Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
  static Vector Xor(Vector a, Vector b) { return _mm_xor_si128(a, b); }
  static Vector Min(Vector a, Vector b) { return _mm_min_epu8(a, b); }
  static Vector Max(Vector a, Vector b) { return _mm_max_epu8(a, b); }
  static bool None(Vector v) { return _mm_movemask_epi8(v) == 0; }
  static std::uint32_t Bits(Vector v) { return static_cast<std::uint32_t>(_mm_movemask_epi8(v)); }
  template <char... kBytes>
  static Vector Among(Vector v) {
    return (Equal(v, Broadcast(kBytes)) | ...);
  }
};
using BaselineLanes = SseLanes;
#else
// The same operations on single bytes: the superblock tests a byte at a time.
struct ByteLanes {
  using Vector = std::uint8_t;
  static constexpr std::size_t kWidth = 1;
  static constexpr bool kLfShortLinesByCompares = false;
  static constexpr Vector kAll = 0xFF;
  static Vector Load(const char* p) { return static_cast<Vector>(*p); }
  static Vector Broadcast(char c) { return static_cast<Vector>(c); }
  static Vector Equal(Vector a, Vector b) { return a == b ? kAll : 0; }
  static Vector And(Vector a, Vector b) { return static_cast<Vector>(a & b); }
  static Vector Or(Vector a, Vector b) { return static_cast<Vector>(a | b); }
  static Vector Xor(Vector a, Vector b) { return static_cast<Vector>(a ^ b); }
  static Vector Min(Vector a, Vector b) { return std::min(a, b); }
  static Vector Max(Vector a, Vector b) { return std::max(a, b); }
  static bool None(Vector v) { return v == 0; }
  static std::uint32_t Bits(Vector v) { return static_cast<std::uint32_t>(v >> 7); }
  template <char... kBytes>
  static Vector Among(Vector v) {
    return ((v == static_cast<Vector>(kBytes)) || ...) ? kAll : 0;
  }
};
using BaselineLanes = ByteLanes;
#endif

}  // namespace zelkam
