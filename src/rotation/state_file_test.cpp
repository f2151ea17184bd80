/*
 * Checks the step from a stored index to the next one, by single cases and by a chain of runs,
 * without touching a file.
 */
#include "rotation/state_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fake_platform.h"

namespace zelkam {
namespace {

// A stored index beyond the count, such as 7 of 5, starts over at 1, as does every index when the
// count is 0.
TEST(NextQuoteIndex, EveryQuoteComesUpInTurn) {
  const struct {
    std::int64_t stored;
    std::int32_t count;
    std::int32_t next;
  } cases[] = {
      {0, 4, 1},
      {1, 4, 2},
      {3, 4, 4},
      {4, 4, 1},
      {7, 5, 1},
      {0, 9, 1},
      {-5, 2, 1},
      {0, 0, 1},
      {5, 0, 1},
      {0, 1, 1},
      {1, 1, 1},
      {2147483647, 2147483647, 1},
      {2147483646, 2147483647, 2147483647},
      {-2147483648LL, 3, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NextQuoteIndex(c.stored, c.count), c.next) << c.stored << " of " << c.count;
  }
}

TEST(NextQuoteIndex, ThreeQuotesRotateOneTwoThree) {
  std::vector<std::int32_t> shown;
  std::int32_t index = 0;
  // Each result becomes the next run's stored index, beginning with the 0 of a fresh rotation.
  for (int run = 0; run < 5; ++run) shown.push_back(index = NextQuoteIndex(index, 3));
  EXPECT_EQ(shown, (std::vector<std::int32_t>{1, 2, 3, 1, 2}));
}

}  // namespace
}  // namespace zelkam
