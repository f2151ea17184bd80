/*
 * Exercises the path from process arguments to run settings: joining the arguments, cutting and
 * upper-casing the tail, parsing it, and picking out a colour word that matches no colour. Some
 * tests feed the parser through RawCommandText, since the parser changes no letter case itself;
 * the table of parse cases hands it text already in upper case. Error cases check the error number
 * as well as the throw.
 */
#include "cmdline/command_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "cmdline/command_text.h"
#include "core/failure.h"

namespace zelkam {
namespace {

TEST(CommandText, ArgumentsJoinWithOneBlankAndKeepTheirOwnBlanks) {
  // The blanks inside the first argument must survive the join, because the parser counts blanks
  // to decide whether there is a colour keyword.
  const std::vector<const char*> args{"q.txt  out", "bcyan"};
  EXPECT_EQ(JoinArguments(args), "q.txt  out bcyan");
  EXPECT_EQ(JoinArguments({}), "");
}

TEST(CommandText, RawTextSkipsLeadingBlanksUpperCasesAndStopsAtCrOrNul) {
  EXPECT_EQ(RawCommandText("   q.txt out ns  "), "Q.TXT OUT NS  ");
  EXPECT_EQ(RawCommandText("a\xe4z\tb"), "A\xe4Z\tB");  // only a to z change
  EXPECT_EQ(RawCommandText("abc\rdef"), "ABC");
  // The explicit length 5 keeps the NUL and the bytes after it in the view; a plain literal would
  // already end at the NUL and the cut would go untested.
  EXPECT_EQ(RawCommandText(std::string_view("ab\0cd", 5)), "AB");
  EXPECT_EQ(RawCommandText("   "), "");
}

// The names as typed come from the same positions as the upper-cased ones, whatever the
// switches, the keyword and the dropped extension took away.
TEST(CommandText, TypedNamesComeFromTheSamePositions) {
  const struct {
    const char* tail;
    const char* typed_in;
    const char* typed_out;
  } cases[] = {
      {"  quotes.txt today bcyan - ns", "quotes.txt", "today"},
      {"- Cites.txt Sub\\Today.dat", "Cites.txt", "Sub\\Today"},
      {"q.txt", "q.txt", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    const std::string typed = TypedCommandText(c.tail);
    // Both texts come from one tail and so have equal sizes, which the parser requires before it
    // slices the typed text by offset. In "- Cites.txt Sub\Today.dat" the first name starts at
    // offset 2 and the output name at offset 12 in either text.
    const RunSettings settings = ParseCommandText(RawCommandText(c.tail), typed);
    EXPECT_EQ(settings.typed_in_name, c.typed_in);
    EXPECT_EQ(settings.typed_out_name, c.typed_out);
    std::string upper = c.typed_in;
    // The cast matters because toupper is undefined for a negative char.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(settings.in_name, upper);
  }
}

struct ParseCase {
  std::string text;
  std::string in_name;
  std::string out_name;
  std::string colour_word;
  std::string colour_seq;
  bool quiet;
  bool no_screen;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its command text;
// the quotes make blanks at either end visible.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class ParseCommandTextTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandTextTest, FillsTheSettings) {
  const ParseCase& c = GetParam();
  const RunSettings s = ParseCommandText(c.text);
  EXPECT_EQ(s.in_name, c.in_name);
  EXPECT_EQ(s.out_name, c.out_name);
  EXPECT_EQ(s.colour_word, c.colour_word);
  EXPECT_EQ(s.colour_seq, c.colour_seq);
  EXPECT_EQ(s.quiet, c.quiet);
  EXPECT_EQ(s.no_screen, c.no_screen);
}

// The order of the parser's steps decides several rows. "OUT NS -" fails the first NS test, loses
// " -", then passes the second NS test. "-Q.TXT OUT" loses two bytes, the dash and the Q, leaving
// ".TXT". "Q.TXT  OUT" has exactly two blanks, so OUT becomes the keyword and no output name
// remains, while "A B C D" has three, so nothing is a keyword and the output name is "B C D".
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandTextTest,
    ::testing::Values(
        ParseCase{"QUO", "QUO", "", "", "", false, false},
        ParseCase{"Q.TXT OUT BCYAN NS", "Q.TXT", "OUT", "BCYAN", "[1;36m", false, true},
        ParseCase{"- Q.TXT OUT", "Q.TXT", "OUT", "", "", true, false},
        ParseCase{"Q.TXT OUT -", "Q.TXT", "OUT", "", "", true, false},
        ParseCase{"-Q.TXT OUT", ".TXT", "OUT", "", "", true, false},
        ParseCase{"Q.TXT OUT NS -", "Q.TXT", "OUT", "", "", true, true},
        ParseCase{"Q.TXT OUT - NS", "Q.TXT", "OUT", "", "", true, true},
        ParseCase{"- Q.TXT TODAY BRED - NS", "Q.TXT", "TODAY", "BRED", "[1;31m", true, true},
        ParseCase{"Q.TXT OUTNS", "Q.TXT", "OUTNS", "", "", false, false},
        ParseCase{"Q.TXT OUT.DAT", "Q.TXT", "OUT", "", "", false, false},
        ParseCase{"Q.TXT C:\\BBS\\TODAY.ANS", "Q.TXT", "C:\\BBS\\TODAY", "", "", false, false},
        ParseCase{"Q.TXT C:\\BBS.DIR\\TODAY.ANS", "Q.TXT", "C:\\BBS.DIR\\TODAY", "", "", false,
                  false},
        ParseCase{"Q.TXT SUB/A.B.C", "Q.TXT", "SUB/A", "", "", false, false},
        ParseCase{"Q.TXT  OUT", "Q.TXT", "", "OUT", "", false, false},
        ParseCase{"A B C D", "A", "B C D", "", "", false, false},
        ParseCase{"Q.TXT OUT RED", "Q.TXT", "OUT", "RED", "", false, false},
        ParseCase{"Q.TXT OUT YELLOW", "Q.TXT", "OUT", "YELLOW", "[1;33m", false, false},
        ParseCase{"Q.TXT OUT BGREEN", "Q.TXT", "OUT", "BGREEN", "[1;32m", false, false},
        ParseCase{"Q.TXT OUT BBLUE", "Q.TXT", "OUT", "BBLUE", "[1;34m", false, false},
        ParseCase{"Q.TXT OUT BMAGENTA", "Q.TXT", "OUT", "BMAGENTA", "[1;35m", false, false},
        ParseCase{"Q.TXT OUT BWHITE", "Q.TXT", "OUT", "BWHITE", "[1;37m", false, false},
        ParseCase{"  Q.TXT OUT  ", "Q.TXT", "OUT", "", "", false, false}));

TEST(ParseCommandText, TooShortForASwitchTestIsIllegalFunctionCall) {
  // 6 + 32762 bytes make 32768, one more than the text that parses at the end of this test.
  const std::string too_long = "Q.TXT " + std::string(32762, 'O');
  // Each switch test needs a text at least as long as its suffix, and the last one needs three
  // bytes. "AB NS" passes the first NS test, shrinks to "AB" and raises at the second; "- X" and
  // "X -" both shrink to "X" and raise there too.
  for (const std::string& text :
       {std::string(), std::string("QQ"), std::string("AB NS"), std::string("- X"),
        std::string("X -"), std::string("-"), too_long}) {
    try {
      ParseCommandText(text);
      // Reached when nothing was raised. It does not end the test, so the remaining texts still
      // run, and the cut to 20 bytes keeps the long text out of the log.
      ADD_FAILURE() << "'" << text.substr(0, 20) << "' parsed";
    } catch (const Failure& f) {
      EXPECT_EQ(f.error(), ErrorNumber::kIllegalFunctionCall) << text.substr(0, 20);
    }
  }
  EXPECT_EQ(ParseCommandText(too_long.substr(1)).in_name, ".TXT");  // at the limit it parses
}

TEST(ParseCommandText, TheColourWordOfTheRawTextIsUpperCase) {
  const RunSettings s = ParseCommandText(RawCommandText("  q.txt out bcyan "));
  EXPECT_EQ(s.colour_word, "BCYAN");
  EXPECT_EQ(s.colour_seq, "[1;36m");
  // Keywords match as whole words, so CYAN does not find BCYAN: the word is kept and the sequence
  // stays empty.
  const RunSettings t = ParseCommandText(RawCommandText("q.txt out cyan"));
  EXPECT_EQ(t.colour_word, "CYAN");
  EXPECT_EQ(t.colour_seq, "");
}

// The flag depends on the blanks, not on an empty output name. "Q.TXT  OUT" without its keyword is
// "Q.TXT ", which ends in a blank; "Q.TXT .X RED" leaves "Q.TXT .X", which does not, though its
// output name is empty as well.
TEST(UnknownColourWord, IsFoundWithWhetherTwoBlanksTogetherMadeIt) {
  const struct {
    const char* text;
    std::optional<UnknownColourWord> expected;
  } cases[] = {
      {"Q.TXT TODAY PURPLE", UnknownColourWord{"PURPLE", false}},
      {"Q.TXT  OUT", UnknownColourWord{"OUT", true}},
      {"- Q.TXT  OUT NS", UnknownColourWord{"OUT", true}},
      {"Q.TXT .X RED", UnknownColourWord{"RED", false}},  // an empty base, yet one blank each
      {"Q.TXT TODAY BCYAN", std::nullopt},
      {"Q.TXT TODAY", std::nullopt},
      {"A B C D", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<UnknownColourWord> found = FindUnknownColourWord(c.text);
    // Stops the test on a mismatch, so that past the next line both optionals hold a value.
    ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.text;
    if (!found) continue;
    EXPECT_EQ(found->word, c.expected->word) << c.text;
    EXPECT_EQ(found->after_two_blanks, c.expected->after_two_blanks) << c.text;
  }
  EXPECT_EQ(ColourKeywordList(), "BGREEN, YELLOW, BBLUE, BMAGENTA, BCYAN, BWHITE, BRED");
}

}  // namespace
}  // namespace zelkam
