/*
 * Pins, word for word, the lines that a failed run writes to standard error. Three plain tests
 * check the summary line, its fatal form, and the breaking of a long line into pieces that fit a
 * terminal. The advice line is checked from a table: a row describes a failure as its raiser
 * would, a parameterized test builds that failure anew, and the text from AdviceLine must equal
 * the row's last required field. The tests share no changing state, so they may run in any order
 * or alone. A change of wording in the code under test has to be made in the expected strings here
 * too.
 */
#include "run/failure_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fake_platform.h"

namespace zelkam {
namespace {

// Both forms are compared as whole strings, so punctuation and the manual reference count as much
// as the numbers. The step appears as its number after "at line": kCountSeparators gives 500,
// kReadStateFile gives 521.
TEST(SummaryLine, NamesTheErrorAndTheStepAndPointsToTheManual) {
  EXPECT_EQ(SummaryLine(ErrorNumber::kFileNotFound, StepNumber::kCountSeparators),
            "zelkam: error 53 (File not found) at line 500 (see man zelkam, ERRORS)");
  // The fatal form gains "fatal: " (7 columns) and gives up ", ERRORS" (8 columns). For the same
  // error and step it is therefore one column shorter than the ordinary summary, and fits wherever
  // that one does.
  EXPECT_EQ(FatalSummaryLine(ErrorNumber::kDiskFull, StepNumber::kReadStateFile),
            "zelkam: fatal: error 61 (Disk full) at line 521 (see man zelkam)");
}

// Summary lines are meant to fit without being broken, which leaves little room for the error's
// name. With a two-digit error and a three-digit line number, the fixed words of SummaryLine take
// 56 of the 79 columns, so a name may have at most 23 characters.
TEST(SummaryLine, FitsATerminalForEveryErrorAndStep) {
  // The length varies with the error's name, so a few long names stand in for the rest. An error
  // number added with longer words belongs in this list, or its summary goes unmeasured.
  const ErrorNumber longest_names[] = {ErrorNumber::kPathFileAccessError,
                                       ErrorNumber::kInputPastEndOfFile,
                                       ErrorNumber::kBadFileNameOrNumber};
  for (const ErrorNumber error : longest_names) {
    // size() counts bytes, which equals columns as long as the names are plain ASCII.
    EXPECT_LE(SummaryLine(error, StepNumber::kReplaceStateFile).size(), kReportWidth);
    EXPECT_LE(FatalSummaryLine(error, StepNumber::kReplaceStateFile).size(), kReportWidth);
  }
}

// One input line and the exact pieces it must come back as, in order.
struct FitCase {
  // Printed when the row fails; the loop over the rows would otherwise not show which one it was.
  const char* what;
  std::string line;
  std::vector<std::string> lines;
};

TEST(FitToTerminal, BreaksALongLineAtBlanksIntoLinesThatEachBeginWithTheName) {
  // 99 characters, where a line has only 71 left after "zelkam: ". No break can make it fit, so it
  // must come out whole, on a line of 108 columns with its prefix and colon, and the text after it
  // starts a new line.
  const std::string long_name = "/srv/" + std::string(90, 'n') + ".TXT";
  // The rows sit at the edges of the 79-column limit. The 80-column text breaks before "goes",
  // leaving 75 columns, while 8 + 71 = 79 stays on one line. In the control byte row the text
  // before the byte takes 76 columns with its blank: counted as one column the byte would fit, so
  // the expected break shows that the width of its escape is used, though the byte itself is
  // returned unchanged. In the last row "b" would end past column 79, and 8 + 1 + 1 + 70 = 80 is
  // again one too many; the blanks at a break are dropped.
  const FitCase cases[] = {
      {"a short line", "zelkam: Q.TXT: Is a directory", {"zelkam: Q.TXT: Is a directory"}},
      {"80 columns",
       "zelkam: TODAY.ASC: No space left on device; free some space where TODAY.ASC goes",
       {"zelkam: TODAY.ASC: No space left on device; free some space where TODAY.ASC",
        "zelkam: goes"}},
      {"exactly 79 columns",
       "zelkam: " + std::string(71, 'x'),
       {"zelkam: " + std::string(71, 'x')}},
      {"a name longer than a line stays whole",
       "zelkam: " + long_name + ": No such file or directory; check the name",
       {"zelkam: " + long_name + ":", "zelkam: No such file or directory; check the name"}},
      {"a control byte counts as its escape",
       "zelkam: " + std::string(67, 'x') + " \x1b",
       {"zelkam: " + std::string(67, 'x'), "zelkam: \x1b"}},
      {"several blanks",
       "zelkam: " + std::string(70, 'a') + "   b " + std::string(70, 'c'),
       {"zelkam: " + std::string(70, 'a'), "zelkam: b", "zelkam: " + std::string(70, 'c')}},
  };
  // Comparing whole vectors also catches a missing, extra or misplaced piece. EXPECT_EQ does not
  // stop the loop, so one run reports all failing rows.
  for (const FitCase& c : cases) EXPECT_EQ(FitToTerminal(c.line), c.lines) << c.what;
}

// One row for every error number the program raises: the failure as the layer that raised it
// describes it, and the line a person reads.
struct AdviceCase {
  ErrorNumber error;
  // The same error can call for different advice at another step: 53 while counting separators
  // says to check the name, but at the replacing of the state file it says that another program
  // removed the file.
  StepNumber step;
  // Empty when the failure carries no reason; the line then falls back on the error number's own
  // words, such as "no space left on the device" for 61.
  const char* reason;
  // Empty when no file is involved; the line then goes straight from "zelkam: " to the reason, as
  // in the out of memory rows.
  const char* file;
  // In the form Run::command_text has, with a-z in upper case, which is why the quote and display
  // files are named in upper case in the rows.
  const char* command_text;
  // The line before any fitting: AdviceLine does not break it, so many rows are far wider than 79
  // columns. FitToTerminal is a separate step for the caller.
  const char* line;
  const char* advice = "";  // the failure's own, from the layer that raised it
  // Rows are filled by position, so one that sets the kind must first write out an empty advice,
  // as the row for the line of 40000 bytes does.
  FailureKind kind = FailureKind::kOther;
};

// Several rows share an error number where the step, the file or the failure's own advice changes
// the outcome. For 75 at the reading of the state file, zelkam.tmp calls for create access but
// zelkam.inf for read access. A new branch in the advice needs a row of its own here.
const AdviceCase kAdvice[] = {
    {ErrorNumber::kIllegalFunctionCall, StepNumber::kParseCommandLine, "", "", "Q",
     "zelkam: the command line is too short or too long to be read; name the quote file and the "
     "display files, as in 'zelkam QUOTES.TXT TODAY'"},
    {ErrorNumber::kIllegalFunctionCall, StepNumber::kCountSeparators,
     "line 37 is 40000 bytes long; at most 32767 are allowed", "QUOTES.TXT", "QUOTES.TXT TODAY",
     "zelkam: QUOTES.TXT: line 37 is 40000 bytes long; at most 32767 are allowed; break the line "
     "up, or shorten it",
     "", FailureKind::kLineTooLong},
    {ErrorNumber::kIllegalFunctionCall, StepNumber::kWriteAnsFile,
     "the quote in the character set of --encoding is 40000 bytes long; at most 32767 are allowed",
     "OUT.ANS", "Q.TXT OUT",
     "zelkam: OUT.ANS: the quote in the character set of --encoding is 40000 bytes long; at most "
     "32767 are allowed; shorten the quote, or leave out --encoding"},
    {ErrorNumber::kIllegalFunctionCall, StepNumber::kReplaceStateFile,
     "cannot be renamed to zelkam.inf: Invalid argument", "zelkam.tmp", "Q.TXT OUT",
     "zelkam: zelkam.tmp: cannot be renamed to zelkam.inf: Invalid argument; run again, and report "
     "it if it happens again"},
    {ErrorNumber::kOverflow, StepNumber::kCountSeparators,
     "holds more than 2147483647 separator lines", "QUOTES.TXT", "QUOTES.TXT TODAY",
     "zelkam: QUOTES.TXT: holds more than 2147483647 separator lines; split it into smaller "
     "collections"},
    {ErrorNumber::kOverflow, StepNumber::kReadStateFile,
     "line 1 holds a number outside -2147483648 to 2147483647 (\"3000000000\")", "zelkam.inf",
     "Q.TXT OUT",
     "zelkam: zelkam.inf: line 1 holds a number outside -2147483648 to 2147483647 "
     "(\"3000000000\"); correct it, or delete the file to start the rotation again at quote 1"},
    {ErrorNumber::kOutOfMemory, StepNumber::kExtractQuote, "", "", "Q.TXT OUT",
     "zelkam: out of memory; close other programs, or raise the run's memory limit (ulimit -v)"},
    {ErrorNumber::kTypeMismatch, StepNumber::kReadStateFile,
     "line 1 is not a whole number (\"x3\")", "zelkam.inf", "Q.TXT OUT",
     "zelkam: zelkam.inf: line 1 is not a whole number (\"x3\"); correct it, or delete the file "
     "to start the rotation again at quote 1"},
    {ErrorNumber::kOutOfStringSpace, StepNumber::kExtractQuote, "", "", "Q.TXT OUT",
     "zelkam: out of memory for texts; close other programs, or raise the run's memory limit "
     "(ulimit -v)"},
    {ErrorNumber::kBadFileNameOrNumber, StepNumber::kCountSeparators, "", "", "-X    NS",
     "zelkam: the quote file name is empty; name the quote file first, as in 'zelkam QUOTES.TXT "
     "TODAY'"},
    {ErrorNumber::kFileNotFound, StepNumber::kCountSeparators, "No such file or directory",
     "QUOTES.TXT", "QUOTES.TXT TODAY",
     "zelkam: QUOTES.TXT: No such file or directory; check the name and the directory the run "
     "starts in"},
    {ErrorNumber::kFileNotFound, StepNumber::kReplaceStateFile,
     "cannot be renamed to zelkam.inf: No such file or directory", "zelkam.tmp", "Q.TXT OUT",
     "zelkam: zelkam.tmp: cannot be renamed to zelkam.inf: No such file or directory; another "
     "program removed it during the run; run again"},
    {ErrorNumber::kDeviceIoError, StepNumber::kExtractQuote, "Input/output error", "QUOTES.TXT",
     "QUOTES.TXT TODAY",
     "zelkam: QUOTES.TXT: Input/output error; look at the kernel's messages (journalctl -k) and "
     "check the disk"},
    {ErrorNumber::kFileAlreadyExists, StepNumber::kReplaceStateFile,
     "cannot be renamed to zelkam.inf: Permission denied", "zelkam.tmp", "Q.TXT OUT",
     "zelkam: zelkam.tmp: cannot be renamed to zelkam.inf: Permission denied; user tester needs "
     "create access to zelkam.tmp"},
    {ErrorNumber::kFileAlreadyExists, StepNumber::kWriteAscFile,
     "cannot be renamed to TODAY.ASC: Read-only file system", "TODAY.ASC", "Q.TXT TODAY",
     "zelkam: TODAY.ASC: cannot be renamed to TODAY.ASC: Read-only file system; user tester "
     "needs create access to TODAY.ASC"},
    {ErrorNumber::kDiskFull, StepNumber::kWriteAscFile, "No space left on device", "TODAY.ASC",
     "Q.TXT TODAY",
     "zelkam: TODAY.ASC: No space left on device; free some space on the file system of "
     "TODAY.ASC"},
    {ErrorNumber::kDiskFull, StepNumber::kReadStateFile, "No space left on device", "zelkam.tmp",
     "Q.TXT TODAY",
     "zelkam: zelkam.tmp: No space left on device; free some space on the file system of "
     "zelkam.tmp"},
    {ErrorNumber::kInputPastEndOfFile, StepNumber::kReadStateFile,
     "holds no number where two are needed", "zelkam.inf", "Q.TXT OUT",
     "zelkam: zelkam.inf: holds no number where two are needed; correct it, or delete the file "
     "to start the rotation again at quote 1"},
    {ErrorNumber::kBadFileName, StepNumber::kCountSeparators, "File name too long", "Q.TXT",
     "Q.TXT OUT",
     "zelkam: Q.TXT: File name too long; shorten the name, or choose one the file system takes"},
    {ErrorNumber::kTooManyFiles, StepNumber::kStateHandle,
     "cannot lock the directory that holds it: No locks available", "zelkam.inf", "Q.TXT OUT",
     "zelkam: zelkam.inf: cannot lock the directory that holds it: No locks available; close "
     "other programs, or raise the run's limit of open files (ulimit -n)"},
    {ErrorNumber::kPermissionDenied, StepNumber::kExtractQuote,
     "changed while it was being read (another program is writing it)", "Q.TXT", "Q.TXT OUT",
     "zelkam: Q.TXT: changed while it was being read (another program is writing it); run again "
     "when the other program is done with it"},
    {ErrorNumber::kDiskNotReady, StepNumber::kCountSeparators, "No medium found", "Q.TXT",
     "Q.TXT OUT", "zelkam: Q.TXT: No medium found; connect or mount the medium, then run again"},
    {ErrorNumber::kDiskMediaError, StepNumber::kWriteAnsFile, "Structure needs cleaning", "OUT.ANS",
     "Q.TXT OUT",
     "zelkam: OUT.ANS: Structure needs cleaning; unmount the file system and check it (fsck), then "
     "run again"},
    {ErrorNumber::kRenameAcrossDisks, StepNumber::kReplaceStateFile,
     "cannot be renamed to zelkam.inf: Invalid cross-device link", "zelkam.tmp", "Q.TXT OUT",
     "zelkam: zelkam.tmp: cannot be renamed to zelkam.inf: Invalid cross-device link; keep the "
     "file in its directory, not mounted on its own"},
    // 75: who needs which access, by what the step was doing with the file.
    {ErrorNumber::kPathFileAccessError, StepNumber::kReadStateFile, "Read-only file system",
     "zelkam.tmp", "Q.TXT OUT",
     "zelkam: zelkam.tmp: Read-only file system; user tester needs create access to zelkam.tmp"},
    {ErrorNumber::kPathFileAccessError, StepNumber::kReadStateFile, "Permission denied",
     "zelkam.inf", "Q.TXT OUT",
     "zelkam: zelkam.inf: Permission denied; user tester needs read access to zelkam.inf"},
    {ErrorNumber::kPathFileAccessError, StepNumber::kCountSeparators, "Permission denied", "Q.TXT",
     "Q.TXT OUT", "zelkam: Q.TXT: Permission denied; user tester needs read access to Q.TXT"},
    {ErrorNumber::kPathFileAccessError, StepNumber::kStateHandle,
     "cannot lock the directory that holds it: Permission denied", "zelkam.inf", "Q.TXT OUT",
     "zelkam: zelkam.inf: cannot lock the directory that holds it: Permission denied; user tester "
     "needs list access to the directory of zelkam.inf"},
    {ErrorNumber::kPathFileAccessError, StepNumber::kWriteAnsFile, "Permission denied", "OUT.ANS",
     "Q.TXT OUT", "zelkam: OUT.ANS: Permission denied; user tester needs write access to OUT.ANS"},
    // The reason's own advice, from the layer that raised it, in place of the number's.
    {ErrorNumber::kPathFileAccessError, StepNumber::kCountSeparators, "Is a directory", "Q",
     "Q OUT", "zelkam: Q: Is a directory; move the directory away, or name another file",
     "move the directory away, or name another file"},
    {ErrorNumber::kPathNotFound, StepNumber::kWriteAscFile, "No such file or directory",
     "SUB\\TODAY.ASC", "Q.TXT SUB\\TODAY",
     "zelkam: SUB\\TODAY.ASC: No such file or directory; check the name and the directory the "
     "run starts in"},
    // A failure that says what to do: its advice, in place of the number's.
    {ErrorNumber::kDiskFull, StepNumber::kCountSeparators,
     "is not a regular file, so it is copied to $TMPDIR (/tmp): nearly full, less than 5 % of it "
     "would be left free",
     "/DEV/ZERO", "/DEV/ZERO TODAY",
     "zelkam: /DEV/ZERO: is not a regular file, so it is copied to $TMPDIR (/tmp): nearly full, "
     "less than 5 % of it would be left free; set TMPDIR to a larger file system, or give the "
     "collection as a regular file",
     "set TMPDIR to a larger file system, or give the collection as a regular file"},
    {ErrorNumber::kPathNotFound, StepNumber::kCountSeparators,
     "is not a regular file, so it is copied to $TMPDIR (/no/such): No such file or directory",
     "/DEV/FD/63", "/DEV/FD/63 TODAY",
     "zelkam: /DEV/FD/63: is not a regular file, so it is copied to $TMPDIR (/no/such): No such "
     "file or directory; set TMPDIR to a directory the run may write in, or give the collection "
     "as a regular file",
     "set TMPDIR to a directory the run may write in, or give the collection as a regular file"},
    // A failure that carries no reason: the number's own words.
    {ErrorNumber::kDiskFull, StepNumber::kWriteAnsFile, "", "OUT.ANS", "Q.TXT OUT",
     "zelkam: OUT.ANS: no space left on the device; free some space on the file system of "
     "OUT.ANS"},
};

// Empty because it only ties the row type to the test; GetParam() hands over the current row.
class AdviceLineTest : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(AdviceLineTest, SaysWhatToDo) {
  const AdviceCase& c = GetParam();
  // Stands in for the system that AdviceLine asks about access; the "user tester" of the expected
  // lines is its answer, not the account running the tests. Each row gets a new one.
  testing::RecordingReport system;
  // Failure takes the advice and the kind right after the file, while the step and the command
  // text go to AdviceLine itself, so the order here differs from that of the row's fields.
  EXPECT_EQ(AdviceLine(Failure(c.error, c.reason, c.file, c.advice, c.kind), c.step, c.command_text,
                       system),
            c.line);
}

INSTANTIATE_TEST_SUITE_P(EveryErrorNumber, AdviceLineTest, ::testing::ValuesIn(kAdvice),
                         [](const auto& info) {
                           // GoogleTest requires test names to be unique and free of blanks and
                           // punctuation. Error numbers repeat, so the row's index, counted from
                           // 0, is added: the first row for a full disk becomes Error61Row15.
                           // Inserting a row renames those after it, which matters to a saved test
                           // filter.
                           return "Error" + std::to_string(ToInt(info.param.error)) + "Row" +
                                  std::to_string(info.index);
                         });

}  // namespace
}  // namespace zelkam
