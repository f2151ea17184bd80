// The tests that let the counting pass take a superblock (128 bytes) of ordinary text at once,
// one for each line-end style, written once for any vector width. `Lanes` names a vector type
// and its byte-wise operations:
//   Vector, kWidth (bytes), Load(p) (unaligned), Broadcast(c), Equal(a, b) (0xFF where equal),
//   Or, Xor, And, Min (unsigned), Sub (wrapping), None(v) (no bit set), Bits(v) (the top bit of
//   each byte), Among<c...>(v) (0xFF where the byte is one of c...), and for counting bytes:
//   Sums (wide sums), NoSums(), AddBytes(sums, v) (adds the bytes of v), Total(sums).
// The run tests (CrLfRunTest, LfRunTest) look at the bytes alone, those behind the superblock
// included, and carry no masks from one superblock to the next: they are the hot loop. Only a
// superblock with lines short enough to be separators gets its LF masks. BaselineLanes are
// 16-byte vectors, or single bytes without SSE2.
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

// What a run test finds in a superblock.
enum class RunTest {
  kPlain,       // plain text of its style, and no line ends in it that could be a separator
  kShortLines,  // plain text of its style, but for such lines: its LF masks are filled
  kOther,       // no plain text of that style
};

namespace plain_superblock_detail {
// The LF masks of the superblock at p: only for the rare superblock that needs them, so that
// the tests need not keep their LF compares.
template <typename Lanes>
inline void FillLfs(const char* p, SuperblockLfs& lfs) {
  lfs[0] = lfs[1] = 0;
#pragma GCC unroll 8
  for (std::size_t at = 0; at < kSuperblock; at += Lanes::kWidth) {
    const auto is_lf = Lanes::Equal(Lanes::Load(p + at), Lanes::Broadcast(kLf));
    lfs[at / 64] |= std::uint64_t{Lanes::Bits(is_lf)} << (at % 64);
  }
}
}  // namespace plain_superblock_detail

// Plain CR LF text: no NUL or byte 26, each LF right after a CR and each CR but the last byte
// right before a LF (p[-1] is looked at for the first; a CR in the last byte is the next
// superblock's, or the run's end's, to pair). A line short enough to be a separator ends at a LF
// with another LF two or three bytes before it (p[-3] and p[-2] are looked at for the first); one
// before the start of the line reaching in is taken for such a LF too: the caller makes sure that
// that line does not end within those bytes. Sets `any_lf`.
template <typename Lanes>
inline RunTest CrLfRunTest(const char* p, bool& any_lf, SuperblockLfs& lfs) {
  using V = typename Lanes::Vector;
  const V cr = Lanes::Broadcast(kCr);
  const V lf = Lanes::Broadcast(kLf);
  V bad = Lanes::Broadcast(0);
  V short_lines = Lanes::Broadcast(0);
  V all_lfs = Lanes::Broadcast(0);
#pragma GCC unroll 8
  for (std::size_t at = 0; at < kSuperblock; at += Lanes::kWidth) {
    const V v = Lanes::Load(p + at);
    const V is_lf = Lanes::Equal(v, lf);
    // A LF without a CR before it, or a CR (one byte back) without a LF after it.
    const V unpaired = Lanes::Xor(is_lf, Lanes::Equal(Lanes::Load(p + at - 1), cr));
    // The other low bytes are text, but for the two the line rules act on.
    bad = Lanes::Or(bad, Lanes::Or(unpaired, Lanes::template Among<kNul, kEndOfData>(v)));
    short_lines = Lanes::Or(
        short_lines, Lanes::And(is_lf, Lanes::Or(Lanes::Equal(Lanes::Load(p + at - 2), lf),
                                                 Lanes::Equal(Lanes::Load(p + at - 3), lf))));
    all_lfs = Lanes::Or(all_lfs, is_lf);
  }
  any_lf = !Lanes::None(all_lfs);
  if (Lanes::None(Lanes::Or(bad, short_lines))) [[likely]]
    return RunTest::kPlain;
  if (!Lanes::None(bad)) return RunTest::kOther;
  plain_superblock_detail::FillLfs<Lanes>(p, lfs);
  return RunTest::kShortLines;
}

// Plain LF text: no low byte but LF. A line short enough to be a separator ends at a LF with
// another LF one or two bytes before it (p[-2] and p[-1] are looked at, with the caller's care
// of CrLfRunTest). `lf_counts` gets the number of LFs in each byte lane (at most
// 128 / kWidth); `any_lf` is set.
template <typename Lanes>
inline RunTest LfRunTest(const char* p, bool& any_lf, typename Lanes::Vector& lf_counts,
                         SuperblockLfs& lfs) {
  using V = typename Lanes::Vector;
  const V lf = Lanes::Broadcast(kLf);
  V least = Lanes::Broadcast('\xff');  // LF bytes are raised to 255, so that only others count
  V short_lines = Lanes::Broadcast(0);
  V counts = Lanes::Broadcast(0);
#pragma GCC unroll 8
  for (std::size_t at = 0; at < kSuperblock; at += Lanes::kWidth) {
    const V v = Lanes::Load(p + at);
    const V is_lf = Lanes::Equal(v, lf);
    least = Lanes::Min(least, Lanes::Or(v, is_lf));
    short_lines = Lanes::Or(
        short_lines, Lanes::And(is_lf, Lanes::Or(Lanes::Equal(Lanes::Load(p + at - 1), lf),
                                                 Lanes::Equal(Lanes::Load(p + at - 2), lf))));
    counts = Lanes::Sub(counts, is_lf);  // is_lf is -1 in each LF's lane
  }
  any_lf = !Lanes::None(counts);
  lf_counts = counts;
  const V low =
      Lanes::Equal(Lanes::Min(least, Lanes::Broadcast(static_cast<char>(kHighestLineByte))), least);
  if (Lanes::None(Lanes::Or(low, short_lines))) [[likely]]
    return RunTest::kPlain;
  if (!Lanes::None(low)) return RunTest::kOther;
  plain_superblock_detail::FillLfs<Lanes>(p, lfs);
  return RunTest::kShortLines;
}

#if defined(ZELKAM_SSE2_SCAN)
// Byte-wise operations on 16-byte vectors, for the superblock tests.
struct SseLanes {
  using Vector = __m128i;
  using Sums = __m128i;  // two 64-bit sums
  static constexpr std::size_t kWidth = 16;
  static Vector Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static Vector Broadcast(char c) { return _mm_set1_epi8(c); }
  static Vector Equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
  static Vector Xor(Vector a, Vector b) { return _mm_xor_si128(a, b); }
  static Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
  static Vector Min(Vector a, Vector b) { return _mm_min_epu8(a, b); }
  static Vector Sub(Vector a, Vector b) { return _mm_sub_epi8(a, b); }
  static bool None(Vector v) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF;
  }
  static std::uint32_t Bits(Vector v) { return static_cast<std::uint32_t>(_mm_movemask_epi8(v)); }
  template <char... kBytes>
  static Vector Among(Vector v) {
    return (Equal(v, Broadcast(kBytes)) | ...);
  }
  static Sums NoSums() { return _mm_setzero_si128(); }
  // The sum of absolute differences from zero adds each half's eight bytes into 64 bits.
  static Sums AddBytes(Sums sums, Vector v) {
    return _mm_add_epi64(sums, _mm_sad_epu8(v, _mm_setzero_si128()));
  }
  static std::uint64_t Total(Sums sums) {
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
};
using BaselineLanes = SseLanes;
#else
// The same operations on single bytes: the superblock tests a byte at a time.
struct ByteLanes {
  using Vector = std::uint8_t;
  using Sums = std::uint64_t;
  static constexpr std::size_t kWidth = 1;
  static constexpr Vector kAll = 0xFF;
  static Vector Load(const char* p) { return static_cast<Vector>(*p); }
  static Vector Broadcast(char c) { return static_cast<Vector>(c); }
  static Vector Equal(Vector a, Vector b) { return a == b ? kAll : 0; }
  static Vector Or(Vector a, Vector b) { return static_cast<Vector>(a | b); }
  static Vector Xor(Vector a, Vector b) { return static_cast<Vector>(a ^ b); }
  static Vector And(Vector a, Vector b) { return static_cast<Vector>(a & b); }
  static Vector Min(Vector a, Vector b) { return std::min(a, b); }
  static Vector Sub(Vector a, Vector b) { return static_cast<Vector>(a - b); }
  static bool None(Vector v) { return v == 0; }
  static std::uint32_t Bits(Vector v) { return static_cast<std::uint32_t>(v >> 7); }
  template <char... kBytes>
  static Vector Among(Vector v) {
    return ((v == static_cast<Vector>(kBytes)) || ...) ? kAll : 0;
  }
  static Sums NoSums() { return 0; }
  static Sums AddBytes(Sums sums, Vector v) { return sums + v; }
  static std::uint64_t Total(Sums sums) { return sums; }
};
using BaselineLanes = ByteLanes;
#endif

}  // namespace zelkam
