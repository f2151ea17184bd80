// The counting pass's hot loop built for AVX2: 32 bytes a compare. This file is built with
// -mavx2 on x86-64, and the loop runs only where the processor has AVX2.
#include <immintrin.h>

#include <array>

#include "rotation/scan/separator_scan_blocks.h"

namespace zelkam {
namespace {

// Byte-wise operations on 32-byte vectors, for the superblock tests.
struct Avx2Lanes {
  using Vector = __m256i;
  static constexpr std::size_t kWidth = 32;
  static constexpr bool kLfShortLinesByCompares = true;
  static Vector Load(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static Vector Broadcast(char c) { return _mm256_set1_epi8(c); }
  static Vector Equal(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
  static Vector And(Vector a, Vector b) { return _mm256_and_si256(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
  static Vector Xor(Vector a, Vector b) { return _mm256_xor_si256(a, b); }
  static Vector Min(Vector a, Vector b) { return _mm256_min_epu8(a, b); }
  static Vector Max(Vector a, Vector b) { return _mm256_max_epu8(a, b); }
  static bool None(Vector v) { return _mm256_testz_si256(v, v) != 0; }
  static std::uint32_t Bits(Vector v) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
  }
  // One table look-up by the low four bits of each byte, which must differ among kBytes: the
  // table holds each of kBytes at its low four bits and 0xFF elsewhere, and a byte with its top
  // bit set looks up 0, so a byte equals its look-up exactly when it is one of kBytes.
  template <char... kBytes>
  static Vector Among(Vector v) {
    static_assert(((static_cast<unsigned char>(kBytes) < 0x80) && ...));
    constexpr auto kTable = [] {
      std::array<char, 16> table{};
      table.fill('\xff');
      ((table[static_cast<unsigned char>(kBytes) & 15] = kBytes), ...);
      return table;
    }();
    static_assert(((kTable[static_cast<unsigned char>(kBytes) & 15] == kBytes) && ...),
                  "two of the bytes share their low four bits");
    const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTable.data()));
    return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(_mm256_broadcastsi128_si256(half), v), v);
  }
};

struct Avx2Masks {
  using Lanes = Avx2Lanes;
  static LineMasks Of(const char* p) {
    const __m256i highest = _mm256_set1_epi8(kHighestLineByte);
    const __m256i cr = _mm256_set1_epi8(kCr);
    const __m256i lf = _mm256_set1_epi8(kLf);
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const auto bits = [](__m256i a, __m256i b) {
      return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(a))) |
             static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(b))) << 32;
    };
    // min(v, highest) == v exactly where v <= highest (unsigned): AVX2 has no unsigned compare.
    return {bits(_mm256_cmpeq_epi8(_mm256_min_epu8(lo, highest), lo),
                 _mm256_cmpeq_epi8(_mm256_min_epu8(hi, highest), hi)),
            bits(_mm256_cmpeq_epi8(lo, cr), _mm256_cmpeq_epi8(hi, cr)),
            bits(_mm256_cmpeq_epi8(lo, lf), _mm256_cmpeq_epi8(hi, lf)),
            bits(_mm256_cmpeq_epi8(lo, _mm256_setzero_si256()),
                 _mm256_cmpeq_epi8(hi, _mm256_setzero_si256()))};
  }
};

}  // namespace

bool SeparatorScanner::FeedBlocksAvx2(const char* data, std::size_t size, std::size_t& done) {
  return FeedBlocks<Avx2Masks>(data, size, done);
}

}  // namespace zelkam
