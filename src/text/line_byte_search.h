// Finding the line bytes (CR, LF, NUL and 26) many bytes at a time instead of testing each byte.
// The vector tests find every low byte (kHighestLineByte or less); in text that means the line
// bytes and little else (a tab, say), and callers look at each candidate's value themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/line_rules.h"

// The 16-byte forms are built where the compiler targets SSE2, unless the build asks for the
// byte-at-a-time baseline forms alone (ZELKAM_NO_VECTORS, to test them).
#if defined(__SSE2__) && !defined(ZELKAM_NO_VECTORS)
#define ZELKAM_SSE2_SCAN 1
#include <emmintrin.h>
#endif

namespace zelkam {

// The tests below find the line bytes only as low bytes, and find CR and LF by their values.
static_assert(static_cast<unsigned char>(kCr) <= kHighestLineByte &&
              static_cast<unsigned char>(kLf) <= kHighestLineByte &&
              static_cast<unsigned char>(kNul) <= kHighestLineByte &&
              static_cast<unsigned char>(kEndOfData) <= kHighestLineByte);
// The 64-bit word form subtracts kHighestLineByte + 1 from each byte: it must fit one.
static_assert(kHighestLineByte < 0x80);

#if defined(ZELKAM_SSE2_SCAN)
inline constexpr std::size_t kLowByteBlock = 16;

// Bit i is set when p[i] is a low byte; p[0..16) must be readable.
inline std::uint32_t LowByteMask(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // min(v, highest) == v exactly where v <= highest (unsigned): SSE2 has no unsigned compare.
  const __m128i at_most = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(kHighestLineByte)), v);
  return static_cast<std::uint32_t>(_mm_movemask_epi8(at_most));
}
#else
inline constexpr std::size_t kLowByteBlock = 8;

// Eight bytes at once in a 64-bit word. Every low byte gets its bit; a bit may also be set for a
// larger byte above such a one (a borrow), which the caller's own test weeds out.
inline std::uint32_t LowByteMask(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  // A byte's top bit comes on when subtracting wraps it below zero (it was low) and it was not
  // already on (~x): the classic "has a byte less than n" word test.
  const std::uint64_t high = (x - kOnes * (kHighestLineByte + 1)) & ~x & (kOnes * 0x80);
  std::uint32_t mask = 0;  // the top bit of byte i becomes bit i
  for (int i = 0; i < 8; ++i) mask |= static_cast<std::uint32_t>((high >> (8 * i + 7)) & 1) << i;
  return mask;
}
#endif

// The bytes of a 64-byte block that the counting pass looks at, one bit a byte.
struct LineMasks {
  std::uint64_t low;  // kHighestLineByte or less
  std::uint64_t cr;
  std::uint64_t lf;
  std::uint64_t nul;
};

#if defined(ZELKAM_SSE2_SCAN)
namespace line_masks_detail {
struct Lane {
  std::uint32_t low, cr, lf, nul;
};
inline Lane LaneOf(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // min(v, highest) == v exactly where v <= highest (unsigned).
  const __m128i at_most = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(kHighestLineByte)), v);
  return {static_cast<std::uint32_t>(_mm_movemask_epi8(at_most)),
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(kCr)))),
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(kLf)))),
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())))};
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
  return {Join(a.low, b.low, c.low, d.low), Join(a.cr, b.cr, c.cr, d.cr),
          Join(a.lf, b.lf, c.lf, d.lf), Join(a.nul, b.nul, c.nul, d.nul)};
}
#else
inline LineMasks LineMasksOf(const char* p) {
  LineMasks m{0, 0, 0, 0};
  for (int i = 0; i < 64; ++i) {
    const auto b = static_cast<unsigned char>(p[i]);
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (b <= kHighestLineByte) m.low |= bit;
    if (p[i] == kCr) m.cr |= bit;
    if (p[i] == kLf) m.lf |= bit;
    if (p[i] == kNul) m.nul |= bit;
  }
  return m;
}
#endif

// The first line byte of [begin, end), or end.
inline const char* FindLineByte(const char* begin, const char* end) {
  const char* p = begin;
  while (static_cast<std::size_t>(end - p) >= kLowByteBlock) {
    for (std::uint32_t mask = LowByteMask(p); mask != 0; mask &= mask - 1) {  // lowest bit first
      const char* candidate = p + __builtin_ctz(mask);
      if (IsLineByte(*candidate)) return candidate;
    }
    p += kLowByteBlock;
  }
  while (p != end && !IsLineByte(*p)) ++p;
  return p;
}

}  // namespace zelkam
