// Whether the processor and the system let the AVX2 loop run. Built without -mavx2, so that the
// question itself runs anywhere. Asked directly, once, rather than through the compiler's
// processor-model tables, whose start-up code would ask a dozen questions of every run.
#include <cpuid.h>

#include <cstdint>

#include "rotation/scan/separator_scan.h"

namespace zelkam {
namespace {

// The register states the system must save for 32-byte vectors: SSE (bit 1) and AVX (bit 2) of
// XCR0.
constexpr std::uint32_t kVectorStates = 0x6;

bool AskProcessor() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  // AVX and XGETBV: without them the system cannot have enabled the 32-byte registers.
  if ((ecx & bit_AVX) == 0 || (ecx & bit_OSXSAVE) == 0) return false;
  std::uint32_t xcr0_low = 0, xcr0_high = 0;
  __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
  if ((xcr0_low & kVectorStates) != kVectorStates) return false;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (ebx & bit_AVX2) != 0;
}

}  // namespace

bool SeparatorScanner::Avx2Available() {
  static const bool available = AskProcessor();
  return available;
}

}  // namespace zelkam
