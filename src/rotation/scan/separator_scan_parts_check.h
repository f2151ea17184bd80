// The check of a file scanned in parts and joined, for the scanner's tests: every shape of text
// they generate goes through it as well.
#pragma once

#include <random>
#include <string>

namespace zelkam::scan_check {

// Splits `bytes` into two parts at every offset just past a LF (a sample of them in a larger
// text) and into three at a sample of pairs of them, scans the parts apart with both kernels,
// joins them, and checks the joined map against the plain reading of the rules: the separators,
// the first quote over the limit, the line over the limit, true and increasing checkpoints, and
// the quotes extracted through it. Reports through GoogleTest.
void CheckPartsAgainstPlain(const std::string& bytes, std::mt19937& rng);

}  // namespace zelkam::scan_check
