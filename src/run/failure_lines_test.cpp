/*
 * Pins the exact wording of the two lines a failed run prints: a summary with the error number,
 * its name, the step's line number and the command line, and a second line that says what to do.
 * The summary is tested directly with two calls. The advice goes through a table in which each row
 * holds the parts of one failure and the sentence expected from them, and one parameterized test
 * builds a Failure from the row and compares the whole line. The functions get plain values here,
 * so neither a Run nor a platform is needed.
 */
#include "run/failure_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace zelkam {
namespace {

TEST(SummaryLine, NamesTheErrorTheStepAndTheCommandLine) {
  EXPECT_EQ(
      SummaryLine(ErrorNumber::kFileNotFound, StepNumber::kCountSeparators, "QUOTES.TXT TODAY"),
      "zelkam: error 53 (File not found) at line 500: QUOTES.TXT TODAY (see zelkam --help)");
  EXPECT_EQ(SummaryLine(ErrorNumber::kIllegalFunctionCall, StepNumber::kParseCommandLine, ""),
            "zelkam: error 5 (Illegal function call) at line 200 (see zelkam --help)");
}

// One row for every error number the program raises: the failure as the layer that raised it
// describes it, and the line a person reads.
struct AdviceCase {
  // Supplies the words when the failure has no reason of its own: kDiskFull with an empty reason
  // reads "no space left on the device".
  ErrorNumber error;
  // One error number can need different advice at different steps: kOverflow while counting says
  // to split the collection, but at the state file it says to correct or delete the file.
  StepNumber step;
  // Follows the file name and a colon. When it is empty, the line uses wording that belongs to the
  // error number.
  const char* reason;
  // When it is empty, the name and its colon are both left out, as in "zelkam: cannot lock the
  // current directory: No locks available".
  const char* file;
  // Matters for a command line that can't be read: "Q" here is called too short or too long, while
  // the run test's empty command line is told that no quote file was given.
  const char* command_text;
  // Compared in full, so a change to punctuation or spacing in the advice shows up as a failed
  // row.
  const char* line;
  // Stands last with a default so that a row can leave it off. When it is set, it follows the
  // reason after "; " and replaces the advice the number would get.
  const char* advice = "";  // the failure's own, from the layer that raised it
};

// A row reads as file, reason, then advice. For example, "QUOTES.TXT" and "No such file or
// directory" give "zelkam: QUOTES.TXT: No such file or directory; check the name and the directory
// the run starts in". A row whose expected line stops after the reason, such as the one for
// kDeviceIoError, pins that no advice is added.
const AdviceCase kAdvice[] = {
    {ErrorNumber::kIllegalFunctionCall, StepNumber::kParseCommandLine, "", "", "Q",
     "zelkam: the command line is too short or too long to be read; name the quote file and the "
     "display files, as in 'zelkam QUOTES.TXT TODAY'"},
    {ErrorNumber::kIllegalFunctionCall, StepNumber::kCountSeparators,
     "line 37 is 40000 bytes long; at most 32767 are allowed", "QUOTES.TXT", "QUOTES.TXT TODAY",
     "zelkam: QUOTES.TXT: line 37 is 40000 bytes long; at most 32767 are allowed"},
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
    {ErrorNumber::kDeviceIoError, StepNumber::kExtractQuote, "Input/output error", "QUOTES.TXT",
     "QUOTES.TXT TODAY", "zelkam: QUOTES.TXT: Input/output error"},
    {ErrorNumber::kFileAlreadyExists, StepNumber::kReplaceStateFile,
     "cannot be renamed to zelkam.inf: Is a directory", "zelkam.tmp", "Q.TXT OUT",
     "zelkam: zelkam.tmp: cannot be renamed to zelkam.inf: Is a directory"},
    {ErrorNumber::kDiskFull, StepNumber::kWriteAscFile, "No space left on device", "TODAY.ASC",
     "Q.TXT TODAY", "zelkam: TODAY.ASC: No space left on device"},
    {ErrorNumber::kInputPastEndOfFile, StepNumber::kReadStateFile,
     "holds no number where two are needed", "zelkam.inf", "Q.TXT OUT",
     "zelkam: zelkam.inf: holds no number where two are needed; correct it, or delete the file "
     "to start the rotation again at quote 1"},
    {ErrorNumber::kBadFileName, StepNumber::kCountSeparators, "File name too long", "Q.TXT",
     "Q.TXT OUT", "zelkam: Q.TXT: File name too long"},
    {ErrorNumber::kTooManyFiles, StepNumber::kStateHandle,
     "cannot lock the current directory: No locks available", "", "Q.TXT OUT",
     "zelkam: cannot lock the current directory: No locks available"},
    {ErrorNumber::kPermissionDenied, StepNumber::kExtractQuote,
     "changed while it was being read (another program is writing it)", "Q.TXT", "Q.TXT OUT",
     "zelkam: Q.TXT: changed while it was being read (another program is writing it); run again "
     "when the other program is done with it"},
    {ErrorNumber::kDiskNotReady, StepNumber::kCountSeparators, "No medium found", "Q.TXT",
     "Q.TXT OUT", "zelkam: Q.TXT: No medium found"},
    {ErrorNumber::kDiskMediaError, StepNumber::kWriteAnsFile, "Structure needs cleaning", "OUT.ANS",
     "Q.TXT OUT", "zelkam: OUT.ANS: Structure needs cleaning"},
    {ErrorNumber::kRenameAcrossDisks, StepNumber::kReplaceStateFile,
     "cannot be renamed to zelkam.inf: Invalid cross-device link", "zelkam.tmp", "Q.TXT OUT",
     "zelkam: zelkam.tmp: cannot be renamed to zelkam.inf: Invalid cross-device link"},
    {ErrorNumber::kPathFileAccessError, StepNumber::kReadStateFile, "Read-only file system",
     "zelkam.tmp", "Q.TXT OUT", "zelkam: zelkam.tmp: Read-only file system"},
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
     "zelkam: OUT.ANS: no space left on the device"},
};

// Needs no members: it exists because TEST_P takes its parameter type from a fixture class.
class AdviceLineTest : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(AdviceLineTest, SaysWhatToDo) {
  const AdviceCase& c = GetParam();
  // The step and the command text are passed beside the Failure because its constructor is given
  // neither. In a run they come from the Run record.
  EXPECT_EQ(AdviceLine(Failure(c.error, c.reason, c.file, c.advice), c.step, c.command_text),
            c.line);
}

INSTANTIATE_TEST_SUITE_P(EveryErrorNumber, AdviceLineTest, ::testing::ValuesIn(kAdvice),
                         [](const auto& info) {
                           // The row index keeps the names unique, which GoogleTest requires:
                           // kDiskFull alone has three rows, so the error number by itself would
                           // clash.
                           return "Error" + std::to_string(ToInt(info.param.error)) + "Row" +
                                  std::to_string(info.index);
                         });

}  // namespace
}  // namespace zelkam
