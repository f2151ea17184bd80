// Where there is no AVX2 build of the counting pass's loop, the baseline one does all.
#include "rotation/scan/separator_scan.h"

namespace zelkam {

bool SeparatorScanner::Avx2Available() { return false; }

bool SeparatorScanner::FeedBlocksAvx2(const char*, std::size_t, std::size_t&) { return false; }

}  // namespace zelkam
