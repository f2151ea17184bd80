// Where there is no AVX2 build of the counting pass's loop, the baseline one does all.
#include "rotation/scan/separator_scan.h"

namespace zelkam {

bool SeparatorScanner::Avx2Available() { return false; }

bool SeparatorScanner::FeedBlocksAvx2(const char* data, std::size_t size, std::size_t& done) {
  return FeedBlocksBaseline(data, size, done);
}

}  // namespace zelkam
