/*
 * Runs CheckCollection on files supplied by FakeFiles and compares what it tells with the exact
 * text expected. The table kCases pairs a collection, an optional state file and settings with a
 * whole report, and CheckTable runs each row twice, from a file and from a pipe. The separate
 * tests cover what a row has no field for: a shown name that differs from the opened one, a read
 * that fails or meets a change, a full scratch file system, another state file. Both kinds go
 * through Check, which joins the report lines into one string and keeps the outcome beside it.
 */
#include "check/collection_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/exit_status.h"
#include "core/text_limit.h"
#include "testing/fake_files.h"

namespace zelkam {
namespace {

using testing::FakeFiles;
using testing::FileOp;

// One row of the table. It has no field for the exit status, which the test derives from the
// report, and none for an error text, which must be empty. A collection that can't be read
// therefore needs a test of its own.
struct CheckCase {
  const char* what;
  // A std::string rather than a plain literal, because a collection can hold NUL bytes. The row
  // with "A\0\0B" passes its length, 9, to the constructor; without it the string would end after
  // the "A".
  std::string collection;
  // Left empty, no state file is put in place, and the check goes by index 0, so the next quote is
  // 1. With " 1 \r\n 2 \r\n" the stored index is 1 and the next quote is 2, if the collection has
  // that many.
  std::optional<std::string> state;  // zelkam.inf, when there is one
  CheckSettings settings;
  std::string report;  // the whole report, each line ended by LF
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CheckCase. Without it a failing row would be printed as a dump of the struct's bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }

// The report of a check, each line ended by LF.
struct Checked {
  std::string report;
  CheckOutcome outcome;
};

// `shown` is the name the report uses and `name` the one that is opened; tests pass different ones
// to see that the two aren't mixed up. The report is returned even when the outcome holds an
// error, since lines told before a failure stay told.
Checked Check(FakeFiles& files, std::string_view shown, std::string_view name,
              const CheckSettings& settings = {}) {
  std::string report;
  const CheckOutcome outcome =
      CheckCollection(files, shown, name, settings, [&](std::string_view line) {
        report += line;
        // ReportLine passes a line without its end, so the LF is added here. It also lets a test
        // count the lines.
        report += '\n';
      });
  return {report, outcome};
}

// One byte over the limit: 32768 bytes against 32767. This constant and those below are used to
// build kCases, and objects of one source file are initialized from top to bottom, so they must
// stay above the table.
const std::string kLong(kMaxTextLength + 1, 'x');
// 32767 / 2 rounds down to 16383. Two such lines hold 32766 bytes, one below the limit, so neither
// line is too long by itself and it is their line ends that take the quote over.
const std::string kHalf(kMaxTextLength / 2, 'x');
// Leaves state_file at its default, which is why the rows of the table keep their state in
// zelkam.inf.
CheckSettings Settings(CollectionFormat format, std::optional<Charset> encoding = {}) {
  CheckSettings settings;
  settings.format = format;
  settings.encoding = encoding;
  return settings;
}

const CheckSettings kFortune = Settings(CollectionFormat::kFortune);
const CheckSettings kToUtf8 = Settings(CollectionFormat::kZelkam, Charset::kUtf8);
const CheckSettings kToCp437 = Settings(CollectionFormat::kZelkam, Charset::kCp437);

// 40 letters and 39 two-byte characters.
const std::string kEightyUtf8 = [] {
  // The line has 79 characters but 40 + 39 * 2 = 118 bytes. Without --encoding each byte takes a
  // column, so it is reported as 118 columns wide; with an encoding it is 79 columns, exactly the
  // widest that passes. One character more would spoil the rows that expect no warning.
  std::string line(40, 'x');
  for (int i = 0; i < 39; ++i) line += "\xC3\xA9";
  return line;
}();

// Each line ends with CR LF. An empty `line` gives `n` empty lines, and in the program's own
// format each of them is a separator.
std::string Lines(int n, const std::string& line) {
  std::string lines;
  for (int i = 0; i < n; ++i) lines += line + "\r\n";
  return lines;
}

// One faulty collection a problem, each with the whole report it gets.
const CheckCase kCases[] = {
    {"clean",
     "A\r\n!\r\nB\r\nb\r\n!\r\n",
     " 1 \r\n 2 \r\n",
     {},
     "Q.TXT: 2 quotes, ASCII; the next run shows quote 2 (line 3)\n"},
    {"line over the limit",
     "A\r\n" + kLong + "\r\n!\r\n",
     {},
     {},
     "Q.TXT:2: error: line of 32768 bytes, over the limit of 32767: every run fails with error 5 "
     "at line 500\n"
     "Q.TXT: 1 quote, ASCII; every run fails with error 5 at line 500; 1 error, 0 warnings\n"},
    {"quote over the limit",
     "A\r\n!\r\n" + kHalf + "\r\n" + kHalf + "\r\n!\r\n",
     " 1 \r\n 2 \r\n",
     {},
     "Q.TXT:3: error: quote 2 grows past 32767 bytes: a run that shows it or a later quote fails "
     "with error 5 at line 100\n"
     "Q.TXT: 2 quotes, ASCII; the next run fails on quote 2 (line 3); 1 error, 0 warnings\n"},
    {"quote over the limit once converted", "A\r\n!\r\n" + std::string(12000, '\xDB') + "\r\n!\r\n",
     " 1 \r\n 2 \r\n", kToUtf8,
     "Q.TXT:3: error: quote 2 grows past 32767 bytes in utf-8: a run with --encoding=utf-8 that "
     "shows it fails with error 5 at line 110\n"
     "Q.TXT: 2 quotes, CP437; the next run fails on quote 2 (line 3); 1 error, 0 warnings\n"},
    {"text after the last separator",
     "A\r\n!\r\nB\r\n",
     {},
     {},
     "Q.TXT:3: error: text after the last separator is never shown: a quote ends at a \"!\" or "
     "empty line\n"
     "Q.TXT: 1 quote, ASCII; the next run shows quote 1 (line 1); 1 error, 0 warnings\n"},
    {"empty quote",
     "A\r\n!\r\n\r\nB\r\n!\r\n",
     {},
     {},
     "Q.TXT:3: warning: empty quote 2: a run that shows it writes no text\n"
     "Q.TXT: 3 quotes, ASCII; the next run shows quote 1 (line 1); 0 errors, 1 warning\n"},
    {"byte 26 with text after it",
     "A\r\n!\r\n\x1a"
     "B\r\n!\r\n",
     {},
     {},
     "Q.TXT:3: error: byte 26 (Ctrl-Z) ends the collection here: what follows it is never read\n"
     "Q.TXT: 1 quote, ASCII; the next run shows quote 1 (line 1); 1 error, 0 warnings\n"},
    {"byte 26 at the very end is the old end-of-file mark",
     "A\r\n!\r\n\x1a",
     {},
     {},
     "Q.TXT: 1 quote, ASCII; the next run shows quote 1 (line 1)\n"},
    {"NUL bytes",
     std::string("A\0\0B\r\n!\r\n", 9),
     {},
     {},
     "Q.TXT:1: warning: 2 NUL bytes, dropped when read\n"
     "Q.TXT: 1 quote, ASCII; the next run shows quote 1 (line 1); 0 errors, 1 warning\n"},
    {"separators with blanks",
     "A\r\n! \r\nB\r\n\t!\r\n!\r\n",
     {},
     {},
     "Q.TXT:2: error: \"!\" with blanks is text, not a separator: a separator is exactly \"!\" or "
     "empty\n"
     "Q.TXT:4: error: \"!\" with blanks is text, not a separator: a separator is exactly \"!\" or "
     "empty\n"
     "Q.TXT: 1 quote, ASCII; the next run shows quote 1 (line 1); 2 errors, 0 warnings\n"},
    {"a fortune database read in the program's own format",
     "A\n%\nB\nb\n%\nC\n",
     {},
     {},
     "Q.TXT:2: error: \"%\" line, as a fortune database ends its fortunes (2 such lines): in "
     "this format it is text, and an empty line ends a quote; a fortune database is read with "
     "--format=fortune\n"
     "Q.TXT:1: warning: no separator line (\"!\" or empty): every run shows the whole "
     "collection\n"
     "Q.TXT: 0 quotes, ASCII; the next run shows quote 1 (line 1); 1 error, 1 warning\n"},
    {"a fortune database, as strfile counts it: no fortune between two \"%\" lines, blank lines "
     "belong to a fortune, the last needs no \"%\"",
     "%\n%\nA\n\nB\n%\r\nC\n%\nD\n", " 2 \r\n 9 \r\n", kFortune,
     "Q.TXT:6: warning: mixed line ends: 1 line ends with CR LF (the first here), 8 with LF\n"
     "Q.TXT: 3 quotes, ASCII; the next run shows quote 3 (line 9); 0 errors, 1 warning\n"},
    {"a fortune of blank lines only",
     "A\n%\n\n\n%\n",
     {},
     kFortune,
     "Q.TXT:5: warning: empty quote 2: a run that shows it writes no text\n"
     "Q.TXT: 2 quotes, ASCII; the next run shows quote 1 (line 1); 0 errors, 1 warning\n"},
    {"\"%\" with blanks in a fortune database",
     "A\n% \nB\n%\n",
     {},
     kFortune,
     "Q.TXT:2: error: \"%\" with blanks is text, not a separator: a fortune ends at a line that "
     "is exactly \"%\"\n"
     "Q.TXT: 1 quote, ASCII; the next run shows quote 1 (line 1); 1 error, 0 warnings\n"},
    {"a \"%\" with no LF after it, which strfile reads as text",
     "A\n%\nB\n%",
     {},
     kFortune,
     "Q.TXT:4: error: \"%\" without a LF after it is text, not a separator: a fortune ends at a "
     "\"%\" line ended by LF or CR LF, as strfile reads it\n"
     "Q.TXT: 2 quotes, ASCII; the next run shows quote 1 (line 1); 1 error, 0 warnings\n"},
    {"the program's own format read as a fortune database",
     "A\r\n!\r\nB\r\n!\r\n",
     {},
     kFortune,
     "Q.TXT:1: warning: no \"%\" line: the whole collection is one fortune, which every run "
     "shows; \"!\" lines end quotes without --format=fortune\n"
     "Q.TXT: 1 quote, ASCII; the next run shows quote 1 (line 1); 0 errors, 1 warning\n"},
    {"mixed line ends",
     "A\r\nB\nC\r\n!\r\nD\rE\r!\r\n",
     {},
     {},
     "Q.TXT:2: warning: mixed line ends: 1 line ends with LF (the first here), 4 with CR LF\n"
     "Q.TXT:5: warning: mixed line ends: 2 lines end with CR (the first here), 4 with CR LF\n"
     "Q.TXT: 2 quotes, ASCII; the next run shows quote 1 (line 1); 0 errors, 2 warnings\n"},
    {"a CP437 line among UTF-8 ones",
     "Caf\xC3\xA9\r\n!\r\nna\xC3\xAFve\r\n!\r\nCaf\x82\r\n!\r\n",
     {},
     {},
     "Q.TXT:5: warning: not UTF-8, unlike the UTF-8 lines (2 lines, the first at line 1): "
     "--encoding reads its quote as CP437\n"
     "Q.TXT: 3 quotes, UTF-8 and CP437 mixed; the next run shows quote 1 (line 1); 0 errors, 1 "
     "warning\n"},
    {"a UTF-8 line among CP437 ones",
     "Caf\x82\r\n!\r\n\xC9\xCD\xBB\r\n!\r\nna\xC3\xAFve\r\n!\r\n",
     {},
     {},
     "Q.TXT:5: warning: UTF-8 among CP437 lines (2 lines, the first at line 1): --encoding reads "
     "its quote as UTF-8 only if all of it is\n"
     "Q.TXT: 3 quotes, UTF-8 and CP437 mixed; the next run shows quote 1 (line 1); 0 errors, 1 "
     "warning\n"},
    {"byte-order mark",
     "\xEF\xBB\xBF"
     "Caf\xC3\xA9\r\n!\r\n",
     {},
     {},
     "Q.TXT:1: warning: UTF-8 byte-order mark: without --encoding it goes into the display "
     "files\n"
     "Q.TXT: 1 quote, UTF-8; the next run shows quote 1 (line 1); 0 errors, 1 warning\n"},
    {"byte-order mark before CP437 text",
     "\xEF\xBB\xBF"
     "Caf\x82\r\n!\r\n",
     {},
     {},
     "Q.TXT:1: warning: UTF-8 byte-order mark: without --encoding it goes into the display "
     "files\n"
     "Q.TXT: 1 quote, CP437; the next run shows quote 1 (line 1); 0 errors, 1 warning\n"},
    {"byte-order mark before a separator",
     "\xEF\xBB\xBF!\r\nA\r\n!\r\n",
     {},
     {},
     "Q.TXT:1: error: UTF-8 byte-order mark: it makes this line text, not a separator\n"
     "Q.TXT: 1 quote, UTF-8; the next run shows quote 1 (line 1); 1 error, 0 warnings\n"},
    {"empty file",
     "",
     {},
     {},
     "Q.TXT:1: error: no text: every run writes a quote without text\n"
     "Q.TXT: 0 quotes, ASCII; the next run shows quote 1 (line 1); 1 error, 0 warnings\n"},
    {"separators only",
     "!\r\n!\r\n",
     {},
     {},
     "Q.TXT:1: warning: empty quote 1: a run that shows it writes no text\n"
     "Q.TXT:2: warning: empty quote 2: a run that shows it writes no text\n"
     "Q.TXT:1: error: no text: every run writes a quote without text\n"
     "Q.TXT: 2 quotes, ASCII; the next run shows quote 1 (line 1); 1 error, 2 warnings\n"},
    {"a line of 80 columns, and one of 79 that a tab makes",
     "A\r\n" + std::string(80, 'x') + "\r\n!\r\n" + "\t" + std::string(71, 'x') + "\r\n!\r\n",
     {},
     {},
     "Q.TXT:2: warning: line of 80 columns, wider than 79: an 80-column screen shows it on 2 "
     "rows\n"
     "Q.TXT: 2 quotes, ASCII; the next run shows quote 1 (line 1); 0 errors, 1 warning\n"},
    {"a tab to the next multiple of 8",
     "AB\t" + std::string(72, 'x') + "\r\n!\r\n",
     {},
     {},
     "Q.TXT:1: warning: line of 80 columns, wider than 79: an 80-column screen shows it on 2 "
     "rows\n"
     "Q.TXT: 1 quote, ASCII; the next run shows quote 1 (line 1); 0 errors, 1 warning\n"},
    {"79 characters of UTF-8 are 118 bytes as they are",
     kEightyUtf8 + "\r\n!\r\n",
     {},
     {},
     "Q.TXT:1: warning: line of 118 columns, wider than 79: an 80-column screen shows it on 2 "
     "rows\n"
     "Q.TXT: 1 quote, UTF-8; the next run shows quote 1 (line 1); 0 errors, 1 warning\n"},
    {"79 characters of UTF-8 are 79 columns once converted",
     kEightyUtf8 + "\r\n!\r\n",
     {},
     kToCp437,
     "Q.TXT: 1 quote, UTF-8; the next run shows quote 1 (line 1)\n"},
    {"79 characters of UTF-8 are 79 columns written as UTF-8",
     kEightyUtf8 + "\r\n!\r\n",
     {},
     kToUtf8,
     "Q.TXT: 1 quote, UTF-8; the next run shows quote 1 (line 1)\n"},
    {"a quote of 23 rows, its empty line first, and quote 2 of 24",
     Lines(22, "a") + "!\r\n" + Lines(22, "b") + "!\r\n",
     {},
     {},
     "Q.TXT:24: warning: quote 2 takes 24 rows as its display files show it, more than 23: its "
     "first rows scroll off a 25-row screen\n"
     "Q.TXT: 2 quotes, ASCII; the next run shows quote 1 (line 1); 0 errors, 1 warning\n"},
    {"the rows of wrapped lines",
     Lines(10, std::string(100, 'w')) + Lines(3, "a") + "!\r\n",
     {},
     {},
     [] {
       // A lambda called on the spot, since ten of the lines differ only in their number.
       std::string report;
       for (int line = 1; line <= 10; ++line) {
         report += "Q.TXT:" + std::to_string(line) +
                   ": warning: line of 100 columns, wider than 79: an 80-column screen shows it "
                   "on 2 rows\n";
       }
       // Ten lines of 100 columns take two rows each and three short ones a row each, 23 in all.
       // The empty line that the display puts first makes it 24, one over the limit. With the ten
       // wide lines that gives 11 warnings.
       return report +
              "Q.TXT:1: warning: quote 1 takes 24 rows as its display files show it, more than "
              "23: its first rows scroll off a 25-row screen\n"
              "Q.TXT: 1 quote, ASCII; the next run shows quote 1 (line 1); 0 errors, 11 "
              "warnings\n";
     }()},
    {"state file unreadable",
     "A\r\n!\r\n",
     "\x1b[2J\r\n",
     {},
     "zelkam.inf:1: error: unusable: Type mismatch (error 13): line 1 is not a whole number "
     "(\"\\x1B[2J\"): every run fails at line 521\n"
     "Q.TXT: 1 quote, ASCII; the next run fails at line 521; 1 error, 0 warnings\n"},
    {"state file with one number",
     "A\r\n!\r\n",
     " 1 \r\n",
     {},
     "zelkam.inf:1: error: unusable: Input past end of file (error 62): holds one number where "
     "two are needed: every run fails at line 521\n"
     "Q.TXT: 1 quote, ASCII; the next run fails at line 521; 1 error, 0 warnings\n"},
    {"state file past the end",
     "A\r\n!\r\nB\r\n!\r\n",
     " 7 \r\n 9 \r\n",
     {},
     "zelkam.inf:1: warning: quote 7 was shown last, past the last quote (2): the next run "
     "starts again at quote 1\n"
     "Q.TXT: 2 quotes, ASCII; the next run shows quote 1 (line 1); 0 errors, 1 warning\n"},
    {"state file before the start",
     "A\r\n!\r\n",
     "-3\r\n1\r\n",
     {},
     "zelkam.inf:1: warning: quote -3 was shown last, before the first: the next run starts "
     "again at quote 1\n"
     "Q.TXT: 1 quote, ASCII; the next run shows quote 1 (line 1); 0 errors, 1 warning\n"},
};

class CheckTable : public ::testing::TestWithParam<CheckCase> {};

// The same report from a pipe, which is read once.
TEST_P(CheckTable, ReportsEachProblemAtItsLineAndTheSummaryLast) {
  const CheckCase& c = GetParam();
  for (const bool pipe : {false, true}) {
    // Made anew for each pass, so that the log checked below holds the steps of this pass alone
    // and the pipe run can't find the regular file.
    FakeFiles files;
    pipe ? files.PutPipe("Q.TXT", c.collection) : files.Put("Q.TXT", c.collection);
    if (c.state.has_value()) files.Put("zelkam.inf", *c.state);
    const Checked checked = Check(files, "Q.TXT", "Q.TXT", c.settings);
    EXPECT_EQ(checked.outcome.error, "");
    EXPECT_EQ(checked.report, c.report) << (pipe ? "a pipe" : "a file");
    // The expected status follows from the text: one error line is enough for kExitProblems, and
    // warnings alone leave kExitCompleted. The blanks and colons in the pattern keep it from
    // matching the "0 errors" of a summary.
    const bool errors = checked.report.find(": error: ") != std::string::npos;
    EXPECT_EQ(checked.outcome.status, errors ? kExitProblems : kExitCompleted);
    // Nothing is written, renamed or locked; a pipe is copied once, into a scratch file, which
    // has no name.
    for (const std::string& step : files.log()) {
      // The list names what is allowed, so a new kind of step fails the test until it is added
      // here. A scratch file is accepted for a pipe only; a regular file must be read in place.
      EXPECT_TRUE(step.starts_with("open-read ") || step.starts_with("exists ") ||
                  (pipe && step == "scratch"))
          << step;
    }
  }
}

// Test names may hold letters, digits and underscores, which rules out the text in `what`. The
// index starts at 0, so "clean" is Case0, and a row put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Table, CheckTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(Check, ACollectionThatCannotBeReadGivesStatus2AndTheReasonOnStandardError) {
  // No file exists at all, not even zelkam.inf. The missing state file counts as index 0 and is no
  // failure, so the error that comes back is the collection's.
  FakeFiles files;
  const Checked checked = Check(files, "quotes.txt", "QUOTES.TXT");
  EXPECT_EQ(checked.report, "");
  // The name in the error is the one shown, in small letters, and not the one that was opened.
  EXPECT_EQ(checked.outcome.error,
            "zelkam: quotes.txt: File not found (error 53): No such file or directory\n");
  EXPECT_EQ(checked.outcome.status, kExitUnreadable);
}

// The name as given is quoted as the log quotes text from outside, on standard output and on
// standard error alike: C0 and C1 controls and ill-formed bytes as \xNN, a valid name intact.
TEST(Check, TheNameNeverSendsAControlByte) {
  // The first name is split into two literals because a hex escape takes all the hex digits that
  // follow, and "\x9B2" would swallow the 2. Byte 9B appears in three names: alone it is
  // ill-formed, after C2 it makes a C1 control, and both are escaped. After C5 it is part of a
  // letter and must come through unchanged.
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
  // Each name is tried with a file that opens and with one that doesn't, because the summary and
  // the error text are put together in different places. The opened names are plain, so only the
  // shown name can bring in odd bytes.
  for (const auto& c : cases) {
    FakeFiles files;
    files.Put("FOUND", "A\r\n!\r\n");
    EXPECT_EQ(Check(files, c.given, "FOUND").report,
              c.shown + ": 1 quote, ASCII; the next run shows quote 1 (line 1)\n");
    EXPECT_EQ(Check(files, c.given, "MISSING").outcome.error,
              "zelkam: " + c.shown + ": File not found (error 53): No such file or directory\n");
  }
}

// A run joins its arguments with blanks and splits them again at blanks.
TEST(Check, ANameWithABlankCannotBeGivenToARun) {
  FakeFiles files;
  files.Put("MY QUOTES.TXT", "A\r\n!\r\n");
  // The blank is looked for in the shown name, the one a user would type for a run.
  const Checked checked = Check(files, "my quotes.txt", "MY QUOTES.TXT");
  EXPECT_EQ(checked.report,
            "my quotes.txt:1: error: the name holds a blank, and a run splits its command line "
            "at blanks: no run can be given this collection by this name\n"
            "my quotes.txt: 1 quote, ASCII; the next run shows quote 1 (line 1); 1 error, 0 "
            "warnings\n");
  EXPECT_EQ(checked.outcome.status, kExitProblems);
}

// What was told of a collection that changed, or could not be read to its end, may not hold:
// no summary, and status 2.
TEST(Check, ACollectionThatChangesOrFailsWhileItIsReadGivesStatus2) {
  const std::string collection = Lines(400, "A") + "!\r\n";
  FakeFiles files;
  // Small reads spread the 1203 bytes of the collection (400 lines of 3 bytes and a separator of
  // 3) over many calls, so that a change or a failure can fall between the first and the last.
  files.SetReadChunk(64);
  files.Put("Q.TXT", collection);
  files.RewriteAtRead("Q.TXT", 3, "B\r\n!\r\n" + collection);
  const Checked changed = Check(files, "Q.TXT", "Q.TXT");
  EXPECT_EQ(changed.outcome.error,
            "zelkam: Q.TXT: changed while it was checked: the report may not hold\n");
  EXPECT_EQ(changed.outcome.status, kExitUnreadable);
  // A summary starts with the name, a colon and a blank, while a problem has its line number right
  // after the colon. Looking for "Q.TXT: " therefore finds a summary only, and lines told before
  // the change are allowed.
  EXPECT_EQ(changed.report.find("Q.TXT: "), std::string::npos) << changed.report;

  // Puts the first content back, so that the second half starts from a collection that is whole
  // and sees just the read error.
  files.Put("Q.TXT", collection);
  files.FailNext(FileOp::kRead, EIO, "Q.TXT", true, 2);
  const Checked failed = Check(files, "Q.TXT", "Q.TXT");
  // Shows all the parts of an error text: the name and number, the reason after a colon and the
  // advice after a semicolon.
  EXPECT_EQ(failed.outcome.error,
            "zelkam: Q.TXT: Device I/O error (error 57): Input/output error; look at the "
            "kernel's messages (journalctl -k) and check the disk\n");
  EXPECT_EQ(failed.outcome.status, kExitUnreadable);
  EXPECT_EQ(failed.report.find("Q.TXT: "), std::string::npos) << failed.report;
}

TEST(Check, APipeThatFillsTheScratchFileSystemIsReportedWithWhatToDo) {
  FakeFiles files;
  // A shift by 20 turns the numbers into MiB. The pipe below holds 16 MiB, more than the 10 MiB
  // given here, so the copy can't be completed.
  files.SetScratchSpace(std::uint64_t{20} << 20, std::uint64_t{10} << 20);
  files.PutPipe("Q.TXT", std::string(std::size_t{16} << 20, '\0'));
  const Checked checked = Check(files, "Q.TXT", "Q.TXT");
  // Empty although NUL bytes deserve a warning: the copy is finished before the first problem is
  // told, so a copy that fails leaves no half report behind.
  EXPECT_EQ(checked.report, "");
  EXPECT_EQ(
      checked.outcome.error,
      "zelkam: Q.TXT: Disk full (error 61): is not a regular file, so it is copied to $TMPDIR "
      "(/tmp): nearly full, less than 5 % of it would be left free; set TMPDIR to a larger "
      "file system, or give the collection as a regular file\n");
  EXPECT_EQ(checked.outcome.status, kExitUnreadable);
}

// Thousands of alike problems are told by the first hundred and a count, whatever their kind.
TEST(Check, ProblemsOfAKindAreListedUpToAHundred) {
  std::string collection;
  for (int i = 0; i < 103; ++i) collection += "Caf\xC3\xA9\r\n!\r\n";
  for (int i = 0; i < 102; ++i) collection += "Caf\x82\r\n!\r\n";
  collection += Lines(150, "");
  FakeFiles files;
  files.Put("Q.TXT", collection);
  const std::string report = Check(files, "Q.TXT", "Q.TXT").report;
  // A hundred lines for each of the two kinds, one closing line for each, and the summary: 203 in
  // all.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 100 + 100 + 2 + 1) << report;
  EXPECT_NE(report.find("Q.TXT:510: warning: empty quote 305: a run that shows it writes no "
                        "text\nQ.TXT:207: warning: not UTF-8"),
            std::string::npos)
      << report;
  // The hundredth CP437 line is 207 + 2 * 99 = 405, which leaves 407 and 409 unlisted. The closing
  // lines come in the order of the Problem enum, empty quotes before character sets, not in the
  // order of the file. The summary still counts them all: 150 + 102 = 252 warnings.
  EXPECT_TRUE(report.ends_with(
      "Q.TXT:405: warning: not UTF-8, unlike the UTF-8 lines (103 lines, the first at line 1): "
      "--encoding reads its quote as CP437\n"
      "Q.TXT:511: warning: 50 more empty quotes from here to line 560, not listed\n"
      "Q.TXT:407: warning: 2 more lines of the other character set from here to line 409, not "
      "listed\n"
      "Q.TXT: 355 quotes, UTF-8 and CP437 mixed; the next run shows quote 1 (line 1); 0 errors, "
      "252 warnings\n"))
      << report;
}

// The report names the file as given, and the summary follows the state file.
TEST(Check, TheNextRunFollowsTheStateFileNamed) {
  FakeFiles files;
  files.Put("QUOTES.TXT", "A\r\n!\r\nB\r\nb\r\n!\r\nC\r\n!\r\n");
  files.Put("zelkam.inf", " 2 \r\n 3 \r\n");
  files.Put("other.inf", " 3 \r\n 3 \r\n");
  EXPECT_EQ(Check(files, "quotes.txt", "QUOTES.TXT").report,
            "quotes.txt: 3 quotes, ASCII; the next run shows quote 3 (line 6)\n");
  CheckSettings other;
  other.state_file = StateFileNamesFor("other.inf");
  // Index 3 is that of the last quote, so the next run goes round to quote 1. This is the normal
  // end of a rotation and gets no warning, unlike an index past the last quote.
  EXPECT_EQ(Check(files, "quotes.txt", "QUOTES.TXT", other).report,
            "quotes.txt: 3 quotes, ASCII; the next run shows quote 1 (line 1)\n");
  // zelkam.inf still holds a good index, so a check that fell back to it would show no error here.
  files.Put("other.inf", "x\r\n");
  EXPECT_EQ(Check(files, "quotes.txt", "QUOTES.TXT", other).report,
            "other.inf:1: error: unusable: Type mismatch (error 13): line 1 is not a whole number "
            "(\"x\"): every run fails at line 521\n"
            "quotes.txt: 3 quotes, ASCII; the next run fails at line 521; 1 error, 0 warnings\n");
}

}  // namespace
}  // namespace zelkam
