// The counting pass's hot loop built for AVX2: 32 bytes a compare. This file is built with
// -mavx2 on x86-64, and the loop runs only where the processor has AVX2.
#include <immintrin.h>

#include "rotation/separator_scan_blocks.h"

namespace zelkam {
namespace {

struct Avx2Masks {
  static LineMasks Of(const char* p) {
    const __m256i highest = _mm256_set1_epi8(kHighestControl);
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const auto bits = [](__m256i a, __m256i b) {
      return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(a))) |
             static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(b))) << 32;
    };
    return {bits(_mm256_cmpeq_epi8(_mm256_min_epu8(lo, highest), lo),
                 _mm256_cmpeq_epi8(_mm256_min_epu8(hi, highest), hi)),
            bits(_mm256_cmpeq_epi8(lo, cr), _mm256_cmpeq_epi8(hi, cr)),
            bits(_mm256_cmpeq_epi8(lo, lf), _mm256_cmpeq_epi8(hi, lf))};
  }

  // As PlainLines128, 32 bytes a compare.
  static bool Plain(const char* p, std::uint64_t& cr_low, std::uint64_t& cr_high) {
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    // CR and LF bytes are raised to 255, so that the least byte left tells whether any other
    // control byte is there; a LF must follow a CR and a CR precede a LF.
    __m256i least = _mm256_set1_epi8(-1);
    __m256i unpaired = _mm256_setzero_si256();
    const auto look = [&](const char* q, __m256i after_cr_mask) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
      const __m256i back1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q - 1));
      const __m256i is_cr = _mm256_cmpeq_epi8(v, cr);
      const __m256i is_lf = _mm256_cmpeq_epi8(v, lf);
      const __m256i after_cr = _mm256_and_si256(_mm256_cmpeq_epi8(back1, cr), after_cr_mask);
      least = _mm256_min_epu8(least, _mm256_or_si256(v, _mm256_or_si256(is_cr, is_lf)));
      unpaired = _mm256_or_si256(unpaired, _mm256_xor_si256(is_lf, after_cr));
      return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(is_cr)));
    };
    const __m256i all = _mm256_set1_epi8(-1);
    // p[-1] is outside: a LF at p[0] never counts as after a CR.
    const __m256i not_first = _mm256_set_epi64x(-1, -1, -1, ~std::int64_t{0xFF});
    cr_low = look(p, not_first) | look(p + 32, all) << 32;
    cr_high = look(p + 64, all) | look(p + 96, all) << 32;
    const __m256i control =
        _mm256_cmpeq_epi8(_mm256_min_epu8(least, _mm256_set1_epi8(kHighestControl)), least);
    return _mm256_testz_si256(_mm256_or_si256(control, unpaired),
                              _mm256_or_si256(control, unpaired)) != 0 &&
           !ShortLineIn(cr_low, cr_high);
  }

};

}  // namespace

bool SeparatorScanner::Avx2Available() { return __builtin_cpu_supports("avx2"); }

bool SeparatorScanner::FeedBlocksAvx2(const char* data, std::size_t size, std::size_t& done) {
  return FeedBlocks<Avx2Masks>(data, size, done);
}

}  // namespace zelkam
