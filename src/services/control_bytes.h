// Finding the bytes the line rules care about (CR, LF, NUL and 26) many bytes at a time instead
// of testing each byte. Every byte of value 26 or less is a candidate; in text that means the
// line ends and little else, and callers look at each candidate's value themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelkam {

inline constexpr unsigned char kHighestControl = 26;

// In 128 bytes of CR LF pairs (CR bits in two halves), whether a line of fewer than two bytes
// ends there after a line that began in them: a CR two or three bytes after another CR. Also
// true for a CR in the last byte, whose LF lies outside. Since CRs of pairs lie at least two
// bytes apart, a multiple of 12 is the bits two and three places up, with no carry.
inline bool ShortLineIn(std::uint64_t cr_low, std::uint64_t cr_high) {
  const std::uint64_t near_low = cr_low * 12;
  const std::uint64_t near_high = cr_high * 12 | cr_low >> 62 | cr_low >> 61;
  return ((cr_low & near_low) | (cr_high & near_high) | (cr_high >> 63)) != 0;
}

#if defined(__SSE2__)
inline constexpr std::size_t kControlBlock = 16;

// Bit i is set when p[i] is 26 or less (unsigned); p[0..16) must be readable.
inline std::uint32_t ControlMask(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i at_most = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(kHighestControl)), v);
  return static_cast<std::uint32_t>(_mm_movemask_epi8(at_most));
}
#else
inline constexpr std::size_t kControlBlock = 8;

// Eight bytes at once in a 64-bit word. Every byte of 26 or less gets its bit; a bit may also be
// set for a larger byte above such a one (a borrow), which the caller's own test weeds out.
inline std::uint32_t ControlMask(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  const std::uint64_t high = (x - kOnes * (kHighestControl + 1)) & ~x & (kOnes * 0x80);
  std::uint32_t mask = 0;
  for (int i = 0; i < 8; ++i) mask |= static_cast<std::uint32_t>((high >> (8 * i + 7)) & 1) << i;
  return mask;
}
#endif

// The bytes of a 64-byte block that the counting pass looks at, one bit a byte.
struct LineMasks {
  std::uint64_t control;  // 26 or less
  std::uint64_t cr;
  std::uint64_t lf;
};

#if defined(__SSE2__)
namespace line_masks_detail {
struct Lane {
  std::uint32_t control, cr, lf;
};
inline Lane LaneOf(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i at_most = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(kHighestControl)), v);
  return {static_cast<std::uint32_t>(_mm_movemask_epi8(at_most)),
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')))),
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))))};
}
inline std::uint64_t Join(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  return std::uint64_t{a} | std::uint64_t{b} << 16 | std::uint64_t{c} << 32 |
         std::uint64_t{d} << 48;
}
}  // namespace line_masks_detail

inline LineMasks LineMasksOf(const char* p) {
  using line_masks_detail::Join;
  using line_masks_detail::LaneOf;
  const auto a = LaneOf(p);
  const auto b = LaneOf(p + 16);
  const auto c = LaneOf(p + 32);
  const auto d = LaneOf(p + 48);
  return {Join(a.control, b.control, c.control, d.control), Join(a.cr, b.cr, c.cr, d.cr),
          Join(a.lf, b.lf, c.lf, d.lf)};
}
// True when the 128 bytes at p are plain CR LF text: no control byte but CR and LF, each LF
// right after a CR and each CR right before a LF, both inside, and no line of fewer than two
// bytes ending in it (a CR one or two bytes after a LF; p[-2] and p[-1] are looked at for that).
// Sets the CR bits of the two halves.
inline bool PlainLines128(const char* p, std::uint64_t& cr_low, std::uint64_t& cr_high) {
  const __m128i highest = _mm_set1_epi8(kHighestControl);
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  __m128i bad = _mm_setzero_si128();
  // The CR bits of the 16 bytes at q; what is wrong with them goes into `bad`.
  const auto look = [&](const char* q, __m128i after_cr_mask) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i back1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q - 1));
    const __m128i back2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q - 2));
    const __m128i is_control = _mm_cmpeq_epi8(_mm_min_epu8(v, highest), v);
    const __m128i is_cr = _mm_cmpeq_epi8(v, cr);
    const __m128i is_lf = _mm_cmpeq_epi8(v, lf);
    const __m128i after_cr = _mm_and_si128(_mm_cmpeq_epi8(back1, cr), after_cr_mask);
    const __m128i short_line =
        _mm_and_si128(is_cr, _mm_or_si128(_mm_cmpeq_epi8(back1, lf), _mm_cmpeq_epi8(back2, lf)));
    bad = _mm_or_si128(bad, _mm_andnot_si128(_mm_or_si128(is_cr, is_lf), is_control));
    bad = _mm_or_si128(bad, _mm_or_si128(_mm_xor_si128(is_lf, after_cr), short_line));
    return static_cast<std::uint64_t>(_mm_movemask_epi8(is_cr));
  };
  const __m128i all = _mm_set1_epi8(-1);
  const __m128i not_first = _mm_set_epi64x(-1, ~std::int64_t{0xFF});  // p[-1] is outside
  const auto half = [&](const char* q, __m128i first_mask) {
    return look(q, first_mask) | look(q + 16, all) << 16 | look(q + 32, all) << 32 |
           look(q + 48, all) << 48;
  };
  cr_low = half(p, not_first);
  cr_high = half(p + 64, all);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(bad, _mm_setzero_si128())) == 0xFFFF &&
         (cr_high >> 63) == 0;
}
#else
inline LineMasks LineMasksOf(const char* p) {
  LineMasks m{0, 0, 0};
  for (int i = 0; i < 64; ++i) {
    const auto b = static_cast<unsigned char>(p[i]);
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (b <= kHighestControl) m.control |= bit;
    if (b == '\r') m.cr |= bit;
    if (b == '\n') m.lf |= bit;
  }
  return m;
}
#endif

#if !defined(__SSE2__)
inline bool PlainLines128(const char* p, std::uint64_t& cr_low, std::uint64_t& cr_high) {
  std::uint64_t cr_bits[2] = {0, 0};
  for (int i = 0; i < 128; ++i) {
    const auto b = static_cast<unsigned char>(p[i]);
    const bool after_cr = i > 0 && p[i - 1] == '\r';
    if (b <= kHighestControl && b != '\r' && b != '\n') return false;
    if ((b == '\n') != after_cr) return false;
    if (b == '\r' && (p[i - 1] == '\n' || p[i - 2] == '\n')) return false;
    if (b == '\r') cr_bits[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  cr_low = cr_bits[0];
  cr_high = cr_bits[1];
  return (cr_high >> 63) == 0;
}
#endif

inline bool IsLineControl(char c) { return c == '\r' || c == '\n' || c == '\0' || c == '\x1a'; }

// The first of [begin, end) that is CR, LF, NUL or 26, or end.
inline const char* FindLineControl(const char* begin, const char* end) {
  const char* p = begin;
  while (static_cast<std::size_t>(end - p) >= kControlBlock) {
    for (std::uint32_t mask = ControlMask(p); mask != 0; mask &= mask - 1) {
      const char* candidate = p + __builtin_ctz(mask);
      if (IsLineControl(*candidate)) return candidate;
    }
    p += kControlBlock;
  }
  while (p != end && !IsLineControl(*p)) ++p;
  return p;
}

}  // namespace zelkam
