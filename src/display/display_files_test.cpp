/*
 * Checks the two name functions on plain strings, without touching a file: how the extension
 * follows the letter case of the base, and where a base name is cut.
 */
#include "display/display_files.h"

#include <gtest/gtest.h>

#include "testing/fake_platform.h"

namespace zelkam {
namespace {

TEST(TypedDisplayName, TakesTheLetterCaseOfALowerCaseBase) {
  EXPECT_EQ(TypedDisplayName("today", kAscExtension), "today.asc");
  EXPECT_EQ(TypedDisplayName("bbs/today2", kAnsExtension), "bbs/today2.ans");
  EXPECT_EQ(TypedDisplayName("Today", kAscExtension), "Today.ASC");
  EXPECT_EQ(TypedDisplayName("TODAY", kAscExtension), "TODAY.ASC");
  // An empty base has no lower-case letter, so the extension stays in upper case.
  EXPECT_EQ(TypedDisplayName("", kAscExtension), ".ASC");
}

// The cut is at the last dot, so "A.B.C" gives "A.B", and a leading dot leaves an empty base.
TEST(DeriveBaseName, StripsTheExtensionOfTheLastComponentOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"QUOTES.TXT", "QUOTES"},
      {"QUOTES", "QUOTES"},
      {"A.B.C", "A.B"},
      {"C:\\BBS.DIR\\QUOTES", "C:\\BBS.DIR\\QUOTES"},
      {"C:\\BBS.DIR\\QUOTES.TXT", "C:\\BBS.DIR\\QUOTES"},
      {"SUB.D/QUOTES", "SUB.D/QUOTES"},
      {"C:Q.TXT", "C:Q"},
      {".QUOTES", ""},
  };
  for (const auto& [in, base] : cases) EXPECT_EQ(DeriveBaseName(in), base) << in;
}

}  // namespace
}  // namespace zelkam
