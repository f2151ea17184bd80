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
