/*
 * Runs CheckCollection against a fake file layer and compares the report, the error text and the
 * exit status with what is expected. Most cases are rows of one table: each row goes into a fresh
 * FakeFiles twice, as a regular file and as a pipe, and the log of calls then shows that the check
 * only read. The tests after the table cover what its rows leave out: a collection that cannot be
 * opened or copied, names that need quoting, the cap on listed lines, and how the next quote
 * follows from the state file.
 */
#include "check/collection_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/exit_status.h"
#include "core/text_limit.h"
#include "testing/fake_files.h"

namespace zelkam {
namespace {

using testing::FakeFiles;

// The rows fill these fields by position, so a field added in the middle shifts the values of the
// rows.
struct CheckCase {
  const char* what;
  std::string collection;
  // `{}` in a row leaves this empty and no state file is put; an empty string would put a file of
  // no bytes, which is a different case.
  std::optional<std::string> state;  // zelkam.inf, when there is one
  std::optional<Charset> encoding;
  // Starts with the summary, to which the test adds the name. The problem lines after it spell out
  // their own file, as some are about zelkam.inf.
  std::string report;  // every line after "Q.TXT: "
};

// GoogleTest finds this through the namespace of the type and describes a failing row with it.
// Without it the bytes of the struct would be dumped, and the test names carry just an index.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }

// 32767 + 1 = 32768 bytes, the shortest line that is over the limit. Both strings stand before
// kCases because objects of one source file are initialized in order and the rows are built from
// them.
const std::string kLong(kMaxTextLength + 1, 'x');
// Two of these hold 2 * 16383 = 32766 bytes, so each line passes on its own and so would their
// bare text together. The quote gets past 32767 only because its line ends count too.
const std::string kHalf(kMaxTextLength / 2, 'x');

// One faulty collection a problem, each with the whole report it gets.
const CheckCase kCases[] = {
    {"clean",
     "A\r\n!\r\nB\r\nb\r\n!\r\n",
     " 1 \r\n 2 \r\n",
     {},
     "2 quotes, ASCII; the next run shows quote 2 (line 3)\n"},
    {"line over the limit",
     "A\r\n" + kLong + "\r\n!\r\n",
     {},
     {},
     "1 quote, ASCII; every run fails with error 5 at line 500\n"
     "Q.TXT:2: line of 32768 bytes, over the limit of 32767: every run fails with error 5 at "
     "line 500\n"},
    {"quote over the limit",
     "A\r\n!\r\n" + kHalf + "\r\n" + kHalf + "\r\n!\r\n",
     " 1 \r\n 2 \r\n",
     {},
     "2 quotes, ASCII; the next run fails on quote 2 (line 3)\n"
     "Q.TXT:3: quote 2 grows past 32767 bytes: runs that show it or a later one fail with error 5 "
     "at line 100\n"},
    {"quote over the limit once converted",
     "A\r\n!\r\n" + std::string(12000, '\xDB') + "\r\n!\r\n",
     {},
     Charset::kUtf8,
     "2 quotes, CP437; the next run shows quote 1 (line 1)\n"
     "Q.TXT:3: quote 2 grows past 32767 bytes in utf-8: runs with --encoding=utf-8 that show it "
     "fail with error 5 at line 110\n"},
    {"text after the last separator",
     "A\r\n!\r\nB\r\n",
     {},
     {},
     "1 quote, ASCII; the next run shows quote 1 (line 1)\n"
     "Q.TXT:3: text after the last separator is never shown: end it with a \"!\" line\n"},
    {"empty quote",
     "A\r\n!\r\n\r\nB\r\n!\r\n",
     {},
     {},
     "3 quotes, ASCII; the next run shows quote 1 (line 1)\n"
     "Q.TXT:3: empty quote 2: a run that shows it writes no text\n"},
    {"byte 26 before the end",
     "A\r\n!\r\n\x1a"
     "B\r\n!\r\n",
     {},
     {},
     "1 quote, ASCII; the next run shows quote 1 (line 1)\n"
     "Q.TXT:3: byte 26 (Ctrl-Z) ends the collection here: what follows it is never read\n"},
    {"byte 26 at the very end is the old end-of-file mark",
     "A\r\n!\r\n\x1a",
     {},
     {},
     "1 quote, ASCII; the next run shows quote 1 (line 1)\n"},
    {"NUL bytes",
     std::string("A\0\0B\r\n!\r\n", 9),
     {},
     {},
     "1 quote, ASCII; the next run shows quote 1 (line 1)\n"
     "Q.TXT:1: 2 NUL bytes, dropped when read\n"},
    {"separators with blanks",
     "A\r\n! \r\nB\r\n\t!\r\n!\r\n",
     {},
     {},
     "1 quote, ASCII; the next run shows quote 1 (line 1)\n"
     "Q.TXT:2: \"!\" with blanks is text, not a separator: a separator is exactly \"!\" or empty\n"
     "Q.TXT:4: \"!\" with blanks is text, not a separator: a separator is exactly \"!\" or "
     "empty\n"},
    {"fortune file",
     "A\n%\nB\nb\n%\nC\n",
     {},
     {},
     "0 quotes, ASCII; the next run shows quote 1 (line 1)\n"
     "Q.TXT:1: no separator line (\"!\" or empty): every run shows the whole collection\n"
     "Q.TXT:2: \"%\" line, as fortune files separate quotes (2 such lines): quotes here are "
     "separated by \"!\" lines; convert with sed -E 's/^%(\\r?)$/!\\1/' OLD > NEW\n"},
    {"mixed line ends",
     "A\r\nB\nC\r\n!\r\nD\rE\r!\r\n",
     {},
     {},
     "2 quotes, ASCII; the next run shows quote 1 (line 1)\n"
     "Q.TXT:2: mixed line ends: 1 line ends with LF (the first here), 4 with CR LF\n"
     "Q.TXT:5: mixed line ends: 2 lines end with CR (the first here), 4 with CR LF\n"},
    {"a CP437 line among UTF-8 ones",
     "Caf\xC3\xA9\r\n!\r\nna\xC3\xAFve\r\n!\r\nCaf\x82\r\n!\r\n",
     {},
     {},
     "3 quotes, UTF-8 and CP437 mixed; the next run shows quote 1 (line 1)\n"
     "Q.TXT:5: not UTF-8, unlike the UTF-8 lines (2 lines, the first at line 1): --encoding "
     "reads its quote as CP437\n"},
    {"a UTF-8 line among CP437 ones",
     "Caf\x82\r\n!\r\n\xC9\xCD\xBB\r\n!\r\nna\xC3\xAFve\r\n!\r\n",
     {},
     {},
     "3 quotes, UTF-8 and CP437 mixed; the next run shows quote 1 (line 1)\n"
     "Q.TXT:5: UTF-8 among CP437 lines (2 lines, the first at line 1): --encoding reads its "
     "quote as UTF-8 only if all of it is\n"},
    {"byte-order mark",
     "\xEF\xBB\xBF"
     "Caf\xC3\xA9\r\n!\r\n",
     {},
     {},
     "1 quote, UTF-8; the next run shows quote 1 (line 1)\n"
     "Q.TXT:1: UTF-8 byte-order mark: without --encoding it goes into the display files\n"},
    {"byte-order mark before ASCII text",  // the mark is a UTF-8 character: no ASCII file
     "\xEF\xBB\xBF"
     "A\r\n!\r\n",
     {},
     {},
     "1 quote, UTF-8; the next run shows quote 1 (line 1)\n"
     "Q.TXT:1: UTF-8 byte-order mark: without --encoding it goes into the display files\n"},
    {"byte-order mark before CP437 text",
     "\xEF\xBB\xBF"
     "Caf\x82\r\n!\r\n",
     {},
     {},
     "1 quote, CP437; the next run shows quote 1 (line 1)\n"
     "Q.TXT:1: UTF-8 byte-order mark: without --encoding it goes into the display files\n"},
    {"byte-order mark before a separator",
     "\xEF\xBB\xBF!\r\nA\r\n!\r\n",
     {},
     {},
     "1 quote, UTF-8; the next run shows quote 1 (line 1)\n"
     "Q.TXT:1: UTF-8 byte-order mark: it makes this line text, not a separator\n"},
    {"empty file",
     "",
     {},
     {},
     "0 quotes, ASCII; the next run shows quote 1 (line 1)\n"
     "Q.TXT:1: no lines: every run writes a quote without text\n"},
    {"state file unreadable",
     "A\r\n!\r\n",
     "\x1b[2J\r\n",
     {},
     "1 quote, ASCII; the next run fails at line 521\n"
     "zelkam.inf:1: unreadable: Type mismatch (error 13): line 1 is not a whole number "
     "(\"\\x1B[2J\"): every run fails at line 521 until it is mended or removed\n"},
    {"state file with a C1 control",
     "A\r\n!\r\n",
     "\xC2\x9B"
     "2Jx\x9B\r\n",
     {},
     "1 quote, ASCII; the next run fails at line 521\n"
     "zelkam.inf:1: unreadable: Type mismatch (error 13): line 1 is not a whole number "
     "(\"\\xC2\\x9B2Jx\\x9B\"): every run fails at line 521 until it is mended or removed\n"},
    {"state file with a valid UTF-8 field",
     "A\r\n!\r\n",
     "\xC5\x9B\r\n",
     {},
     "1 quote, ASCII; the next run fails at line 521\n"
     "zelkam.inf:1: unreadable: Type mismatch (error 13): line 1 is not a whole number "
     "(\"\xC5\x9B\"): every run fails at line 521 until it is mended or removed\n"},
    {"state file with one number",
     "A\r\n!\r\n",
     " 1 \r\n",
     {},
     "1 quote, ASCII; the next run fails at line 521\n"
     "zelkam.inf:1: unreadable: Input past end of file (error 62): holds one number where two are "
     "needed: every run fails at line 521 until it is mended or removed\n"},
    {"state file past the end",
     "A\r\n!\r\nB\r\n!\r\n",
     " 7 \r\n 9 \r\n",
     {},
     "2 quotes, ASCII; the next run shows quote 1 (line 1)\n"
     "zelkam.inf:1: quote 7 was shown last, past the last quote (2): the next run starts again at "
     "quote 1\n"},
    {"state file before the start",
     "A\r\n!\r\n",
     "-3\r\n1\r\n",
     {},
     "1 quote, ASCII; the next run shows quote 1 (line 1)\n"
     "zelkam.inf:1: quote -3 was shown last, before the first: the next run starts again at "
     "quote 1\n"},
};

// Holds no state; it ties the test body to the rows handed over by the instantiation below.
class CheckTable : public ::testing::TestWithParam<CheckCase> {};

// The same report from a pipe, which is read once.
TEST_P(CheckTable, ReportsEachProblemAtItsLine) {
  const CheckCase& c = GetParam();
  for (const bool pipe : {false, true}) {
    // Made anew in each round, so that the log checked below holds the calls of this round alone.
    FakeFiles files;
    pipe ? files.PutPipe("Q.TXT", c.collection) : files.Put("Q.TXT", c.collection);
    if (c.state.has_value()) files.Put("zelkam.inf", *c.state);
    const CheckOutcome outcome = CheckCollection(files, "Q.TXT", "Q.TXT", c.encoding);
    EXPECT_EQ(outcome.report, "Q.TXT: " + c.report) << (pipe ? "a pipe" : "a file");
    EXPECT_EQ(outcome.error, "");
    // The expected status is worked out from the expected text: a problem line is one that follows
    // a line feed. The "clean" row ends at its first line feed, so it expects kExitCompleted;
    // "line over the limit" has "\nQ.TXT:2:" and expects kExitProblems.
    const bool problems = c.report.find("\nQ.TXT:") != std::string::npos ||
                          c.report.find("\nzelkam.inf:") != std::string::npos;
    EXPECT_EQ(outcome.status, problems ? kExitProblems : kExitCompleted);
    // Nothing is written, renamed or locked; a pipe is copied once, into a scratch file, which
    // has no name.
    for (const std::string& step : files.log()) {
      // Opens are matched by prefix because the entry goes on with the file name, the collection
      // or zelkam.inf. A scratch file is accepted in the pipe round alone: a regular file has to
      // be read in place.
      EXPECT_TRUE(step.starts_with("open-read ") || (pipe && step == "scratch")) << step;
    }
    if (pipe) {
      // The check makes several passes, but a pipe gives its bytes once. A second open here would
      // mean that a pass went around the copy and found the pipe drained.
      EXPECT_EQ(std::count(files.log().begin(), files.log().end(), "open-read Q.TXT"), 1);
      // More than one would mean that a pass had copied the copy again.
      EXPECT_EQ(std::count(files.log().begin(), files.log().end(), "scratch"), 1);
    }
  }
}

// Test names may hold just letters, digits and underscores, so the texts in `what`, with their
// blanks, cannot serve. The index is unique as well: "Case0" is the "clean" row.
INSTANTIATE_TEST_SUITE_P(Table, CheckTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(Check, ACollectionThatCannotBeReadIsReportedOnStandardError) {
  FakeFiles files;
  // The two names differ in case to show that the message uses the one given for display, not the
  // one opened.
  const CheckOutcome outcome = CheckCollection(files, "quotes.txt", "QUOTES.TXT", std::nullopt);
  EXPECT_EQ(outcome.report, "");
  EXPECT_EQ(outcome.error,
            "zelkam: quotes.txt: File not found (error 53): No such file or directory\n");
  // The same status as for a collection with problems, so a caller tells the two apart by which
  // text is empty.
  EXPECT_EQ(outcome.status, kExitProblems);
}

// The name as given is quoted as the log quotes text from outside, on standard output and on
// standard error alike: C0 and C1 controls and ill-formed bytes as \xNN, a valid name intact.
TEST(Check, TheNameNeverSendsAControlByte) {
  // The first name is split after \x9B because a hex escape takes in every hex digit that follows,
  // and the "2" is one. The last name holds the byte 9B too, but as the second half of a
  // well-formed character, so it stays; C2 9B is well formed as well, yet it encodes a control and
  // is escaped.
  const struct {
    std::string given;
    std::string shown;
  } cases[] = {
      {"a\x9B"
       "2J.txt",
       "a\\x9B2J.txt"},
      {"nope\xC2\x9B.txt", "nope\\xC2\\x9B.txt"},
      {"no\x1B[2J\n.txt", "no\\x1B[2J\\x0A.txt"},
      {"cytaty-\xC5\x9Bwiata.txt", "cytaty-\xC5\x9Bwiata.txt"},
  };
  for (const auto& c : cases) {
    FakeFiles files;
    // One file serves both halves: FOUND gives a report and MISSING an error, under the same
    // display name.
    files.Put("FOUND", "A\r\n!\r\n");
    EXPECT_EQ(CheckCollection(files, c.given, "FOUND", std::nullopt).report,
              c.shown + ": 1 quote, ASCII; the next run shows quote 1 (line 1)\n");
    EXPECT_EQ(CheckCollection(files, c.given, "MISSING", std::nullopt).error,
              "zelkam: " + c.shown + ": File not found (error 53): No such file or directory\n");
  }
}

TEST(Check, APipeThatFillsTheScratchFileSystemIsReportedWithWhatToDo) {
  FakeFiles files;
  // The shifts by 20 make these MiB. The pipe below brings 16 MiB, more than the 10 MiB given
  // here, and the 5 % to be kept free are another 1 MiB of 20, so the copy cannot be completed.
  files.SetScratchSpace(std::uint64_t{20} << 20, std::uint64_t{10} << 20);
  files.PutPipe("Q.TXT", std::string(std::size_t{16} << 20, '\0'));
  const CheckOutcome outcome = CheckCollection(files, "Q.TXT", "Q.TXT", std::nullopt);
  // What was copied before the space ran out is not judged: there is no report on part of a
  // collection.
  EXPECT_EQ(outcome.report, "");
  EXPECT_EQ(
      outcome.error,
      "zelkam: Q.TXT: Disk full (error 61): is not a regular file, so it is copied to $TMPDIR "
      "(/tmp): nearly full, less than 5 % of it would be left free; set TMPDIR to a larger "
      "file system, or give the collection as a regular file\n");
  EXPECT_EQ(outcome.status, kExitProblems);
}

// Thousands of alike lines are told by the first hundred and a count.
TEST(Check, ManyLinesOfTheOtherCharacterSetAreListedUpToAHundred) {
  std::string collection;
  for (int i = 0; i < 103; ++i) collection += "Caf\xC3\xA9\r\n!\r\n";
  for (int i = 0; i < 102; ++i) collection += "Caf\x82\r\n!\r\n";
  FakeFiles files;
  files.Put("Q.TXT", collection);
  const std::string report = CheckCollection(files, "Q.TXT", "Q.TXT", std::nullopt).report;
  // The summary, the hundred lines listed, and the closing count of the rest.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1 + 100 + 1);
  EXPECT_TRUE(report.starts_with("Q.TXT: 205 quotes, UTF-8 and CP437 mixed;")) << report;
  // The hundredth CP437 line is 207 + 2 * 99 = 405, and 102 - 100 = 2 are left over. The count has
  // the same line number as the last finding listed; it stays behind it because the findings are
  // sorted stably.
  EXPECT_TRUE(
      report.ends_with("Q.TXT:405: not UTF-8, unlike the UTF-8 lines (103 lines, the first "
                       "at line 1): --encoding reads its quote as CP437\n"
                       "Q.TXT:405: 2 more lines like this one follow, not listed\n"))
      << report;
}

// The report names the file as given, and the summary follows the state file.
TEST(Check, TheNextRunFollowsTheStateFile) {
  FakeFiles files;
  files.Put("QUOTES.TXT", "A\r\n!\r\nB\r\nb\r\n!\r\nC\r\n!\r\n");
  files.Put("zelkam.inf", " 2 \r\n 3 \r\n");
  EXPECT_EQ(CheckCollection(files, "quotes.txt", "QUOTES.TXT", std::nullopt).report,
            "quotes.txt: 3 quotes, ASCII; the next run shows quote 3 (line 6)\n");
  // Only the first number changes. After the last quote the run goes back to quote 1, which is the
  // normal course and gets no problem line, unlike a number past the end.
  files.Put("zelkam.inf", " 3 \r\n 3 \r\n");
  EXPECT_EQ(CheckCollection(files, "quotes.txt", "QUOTES.TXT", std::nullopt).report,
            "quotes.txt: 3 quotes, ASCII; the next run shows quote 1 (line 1)\n");
}

}  // namespace
}  // namespace zelkam
