// The test that lets the counting pass take a superblock (128 bytes) of ordinary text at once,
// written once for any vector width. `Lanes` names a vector type and its byte-wise operations:
//   Vector, kWidth (bytes), Load(p) (unaligned), Broadcast(c), Equal(a, b) (0xFF where equal),
//   Or, And, Xor, Min (unsigned), None(v) (no byte set).
// IsPlainSuperblock is the baseline form: 16-byte vectors, or a byte at a time without SSE2.
#pragma once

#include <cstddef>

#include "text/line_byte_search.h"
#include "text/line_rules.h"

namespace zelkam {

inline constexpr std::size_t kSuperblock = 128;

// A line that could be a separator is one of fewer than two bytes, which the test finds by
// looking back one and two bytes from each CR.
static_assert(kLongestSeparator == 1);
// The only line end a plain superblock holds is the one the program writes, CR LF.
static_assert(kLineEnd.size() == 2 && kLineEnd[0] == kCr && kLineEnd[1] == kLf);

// True when the 128 bytes at p are plain CR LF text: no low byte but CR and LF, each LF right
// after a CR and each CR right before a LF, both inside, and no CR with a LF one or two bytes
// before it (which ends a line of fewer than two bytes; p[-2] and p[-1] are looked at for that).
// Sets `any_cr` to whether a CR is among them.
template <typename Lanes>
inline bool IsPlainSuperblockOf(const char* p, bool& any_cr) {
  using V = typename Lanes::Vector;
  const V cr = Lanes::Broadcast(kCr);
  const V lf = Lanes::Broadcast(kLf);
  // CR and LF bytes are raised to 255, so that the least byte left tells whether any other
  // low byte is there.
  V least = Lanes::Broadcast('\xff');
  V bad = Lanes::Broadcast(0);
  V crs = Lanes::Broadcast(0);
#pragma GCC unroll 8
  for (std::size_t at = 0; at < kSuperblock; at += Lanes::kWidth) {
    const V v = Lanes::Load(p + at);
    const V back1 = Lanes::Load(p + at - 1);
    const V back2 = Lanes::Load(p + at - 2);
    const V is_cr = Lanes::Equal(v, cr);
    const V is_lf = Lanes::Equal(v, lf);
    const V unpaired = Lanes::Xor(is_lf, Lanes::Equal(back1, cr));
    const V short_line =
        Lanes::And(is_cr, Lanes::Or(Lanes::Equal(back1, lf), Lanes::Equal(back2, lf)));
    least = Lanes::Min(least, Lanes::Or(v, Lanes::Or(is_cr, is_lf)));
    bad = Lanes::Or(bad, Lanes::Or(unpaired, short_line));
    crs = Lanes::Or(crs, is_cr);
  }
  // min(least, highest) == least exactly where least <= highest: a low byte other than CR, LF.
  bad = Lanes::Or(
      bad, Lanes::Equal(Lanes::Min(least, Lanes::Broadcast(static_cast<char>(kHighestLineByte))),
                        least));
  any_cr = !Lanes::None(crs);
  return Lanes::None(bad) && p[kSuperblock - 1] != kCr;  // a CR in the last byte has its LF outside
}

#if defined(ZELKAM_SSE2_SCAN)
// Byte-wise operations on 16-byte vectors, for IsPlainSuperblockOf.
struct SseLanes {
  using Vector = __m128i;
  static constexpr std::size_t kWidth = 16;
  static Vector Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static Vector Broadcast(char c) { return _mm_set1_epi8(c); }
  static Vector Equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
  static Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
  static Vector Xor(Vector a, Vector b) { return _mm_xor_si128(a, b); }
  static Vector Min(Vector a, Vector b) { return _mm_min_epu8(a, b); }
  static bool None(Vector v) { return _mm_movemask_epi8(v) == 0; }
};

// See IsPlainSuperblockOf.
inline bool IsPlainSuperblock(const char* p, bool& any_cr) {
  return IsPlainSuperblockOf<SseLanes>(p, any_cr);
}
#else
// See IsPlainSuperblockOf: the same test a byte at a time.
inline bool IsPlainSuperblock(const char* p, bool& any_cr) {
  any_cr = false;
  constexpr int kLast = static_cast<int>(kSuperblock) - 1;
  for (int i = 0; i <= kLast; ++i) {  // p[i - 1] and p[i - 2] may reach before p
    const auto b = static_cast<unsigned char>(p[i]);
    if (b <= kHighestLineByte && p[i] != kCr && p[i] != kLf) return false;
    if ((p[i] == kLf) != (p[i - 1] == kCr)) return false;
    if (p[i] == kCr && (i == kLast || p[i - 1] == kLf || p[i - 2] == kLf)) return false;
    any_cr = any_cr || p[i] == kCr;
  }
  return true;
}
#endif

}  // namespace zelkam
