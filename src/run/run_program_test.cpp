/*
 * Drives RunProgram from a command tail to its exit status against a fake platform, then checks
 * the files, screen lines and notes it leaves behind. The fake's files are the only memory between
 * runs: a run reads the state in "zelkam.inf", moves it on through "zelkam.tmp" and a rename, and
 * then writes the .ASC file before the .ANS file. A table of failures breaks that path at one
 * point per row and checks how far the run got. The remaining tests cover the rotation, file
 * names, colour warnings and the two ways a failure becomes fatal instead of ending on the error
 * screen.
 */
#include "run/run_program.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "core/error_number.h"
#include "core/exit_status.h"
#include "core/text_limit.h"
#include "testing/fake_platform.h"
#include "text/text_file.h"

namespace zelkam {
namespace {

using testing::FakeFiles;
using testing::FakePlatform;
using testing::FileOp;

// A line holding only "!" closes a quote, so this text has four separators and four quotes. The
// second quote has two lines, which shows that a quote runs up to its separator and not just to
// the end of a line.
constexpr const char* kFourQuotes = "One\r\n!\r\nTwo\r\nlines\r\n!\r\nThree\r\n!\r\nFour\r\n!\r\n";

// Builds a new Run for each call, so nothing carries over in memory; calling it again with the
// same fake acts like starting the program again in the same directory. Tests that need another
// report or encoding build the Run themselves.
int RunOnce(FakePlatform& fake, const std::string& tail) {
  zelkam::Run run(fake.platform);
  run.command_tail = tail;
  return RunProgram(run);
}

// In the rows that expect no banner, the first "NS" starts within the last four characters ("NS -"
// is the longest such ending), or the text has no "NS" and at most four characters. The "NS"
// inside "TODAY.ANS" counts like any other. In "NSQ.TXT OUT NS" the first one stands at the very
// start, so the switch at the end goes unnoticed and the banner is shown.
TEST(WantsBanner, LooksOnlyAtWhereTheFirstNsStands) {
  const std::pair<const char*, bool> cases[] = {
      {"Q.TXT OUT", true},        {"Q.TX", false},           {"Q.TXT OUT NS", false},
      {"Q.TXT TODAY.ANS", false}, {"NSQ.TXT OUT NS", true},  {"", false},
      {"Q.TXT OUT NS -", false},  {"Q.TXT OUT - NS", false}, {"Q.TXT OUT NS TODAY", true},
  };
  // The text is streamed so that a failing row can be told from the others in the loop.
  for (const auto& [text, shown] : cases) EXPECT_EQ(WantsBanner(text), shown) << text;
}

// No state file exists here, so the run has to make one and still complete. The lower-case
// "quotes.txt" finds the upper-case file, and the new display files get upper-case names.
TEST(RunProgram, FirstRunCreatesTheStateFileAndShowsQuoteOne) {
  FakePlatform fake;
  fake.files.Put("QUOTES.TXT", kFourQuotes);
  EXPECT_EQ(RunOnce(fake, "quotes.txt today - NS"), kExitCompleted);
  // The first number is the quote shown and the second is how many there are, each with a blank on
  // either side and on a line of its own.
  EXPECT_EQ(fake.files.Get("zelkam.inf"), " 1 \r\n 4 \r\n");
  EXPECT_EQ(fake.files.Get("TODAY.ASC"), "\r\nOne\r\n");
  // Comparing the whole set of names also proves that no "zelkam.tmp" is left behind.
  EXPECT_EQ(fake.files.Names(),
            (std::set<std::string>{"QUOTES.TXT", "TODAY.ANS", "TODAY.ASC", "zelkam.inf"}));
  // The absent state file is dealt with inside the run, so nothing about it may reach the error
  // screen.
  EXPECT_TRUE(fake.report.lines.empty());
}

// Names are looked up as typed first: a board's lower-case files are rewritten, and a file that
// is not there is named as the user typed it.
TEST(RunProgram, NamesAreTheOnesTheUserTyped) {
  FakePlatform fake;
  // Only "today.asc" exists in lower case, so it is overwritten under that name, while the .ANS
  // file has nothing to match and is created as "TODAY.ANS".
  fake.files.Put("quotes.txt", kFourQuotes);
  fake.files.Put("today.asc", "old");
  EXPECT_EQ(RunOnce(fake, "quotes.txt today - NS"), kExitCompleted);
  EXPECT_EQ(fake.files.Get("today.asc"), "\r\nOne\r\n");
  EXPECT_EQ(fake.files.Names(),
            (std::set<std::string>{"quotes.txt", "today.asc", "TODAY.ANS", "zelkam.inf"}));
  FakePlatform missing;
  EXPECT_EQ(RunOnce(missing, "Missing.txt today - NS"), kExitErrorScreen);
  // Stops the test before notes[1] is read from a list that is too short.
  ASSERT_GE(missing.report.notes.size(), 2u);
  // rfind with position 0 can match only at the start, so this checks a prefix; the reason that
  // follows the name is left open.
  EXPECT_EQ(missing.report.notes[1].rfind("zelkam: Missing.txt: ", 0), 0u)
      << missing.report.notes[1];
}

// Five runs over four quotes: the first creates the state at quote 1, the next three move to 2, 3
// and 4, and the fifth wraps round to quote 1. Quote 1 comes out with one line break ahead of it
// and the later ones with two.
TEST(RunProgram, SuccessiveRunsRotateThroughEveryQuote) {
  FakePlatform fake;
  fake.files.Put("QUOTES.TXT", kFourQuotes);
  std::vector<std::string> shown;
  for (int i = 0; i < 5; ++i) {
    // A run that does not complete ends the test here, so the dereference below is not reached
    // with an absent file, nor an earlier run's text taken for a new one.
    ASSERT_EQ(RunOnce(fake, "QUOTES.TXT TODAY BCYAN - NS"), kExitCompleted);
    shown.push_back(*fake.files.Get("TODAY.ASC"));
  }
  EXPECT_EQ(shown,
            (std::vector<std::string>{"\r\nOne\r\n", "\r\n\r\nTwo\r\nlines\r\n",
                                      "\r\n\r\nThree\r\n", "\r\n\r\nFour\r\n", "\r\nOne\r\n"}));
  // The colour sequence comes before the leading blank line, and the reset comes before the last
  // line break, not after it. This is the file from the fifth run, so it holds quote 1 again.
  EXPECT_EQ(fake.files.Get("TODAY.ANS"), "\x1b[1;36m\r\nOne\x1b[0;38m\r\n");
}

// One failure, where it is raised, and what the run must leave alone.
struct FailureCase {
  // Also supplies the test's name, from its letters and digits alone, so two rows must differ in
  // more than blanks and punctuation.
  const char* what;
  std::string tail;
  // A plain function pointer, so a row can give a named function or a lambda without captures;
  // whatever an arrangement needs has to be written inside it.
  void (*arrange)(FakeFiles&);
  ErrorNumber error;
  // Printed as the "line" number both on the error screen and in the summary note.
  StepNumber step;
  bool state_advanced;  // "zelkam.inf" holds the new state
  bool asc_written;     // "OUT.ASC" holds the new quote; otherwise it is as it was before
  // Written as one unbroken text with a single "zelkam: " in front; the test joins the wrapped
  // notes again before comparing, so a change of line width does not touch the table.
  const char* advice;   // the line after the summary that says what to do
};

// GoogleTest finds this by argument-dependent lookup and prints the row's description in failure
// messages instead of the bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.what; }

// Quote 1 of 4 was shown last, so with kFourQuotes a run that gets as far as the rename leaves " 2
// \r\n 4 \r\n".
constexpr const char* kOldState = " 1 \r\n 4 \r\n";

// The usual starting point of a row. The state file matters: without one, the run would be
// creating it when a write to "zelkam.tmp" fails, and that ends as fatal instead of on the error
// screen these rows expect.
void WithQuotesAndState(FakeFiles& files) {
  files.Put("QUOTES.TXT", kFourQuotes);
  files.Put("zelkam.inf", kOldState);
}

// Yesterday's display files too, which a failed run must leave byte for byte.
void WithOldDisplayFiles(FakeFiles& files) {
  // With old files present, "unchanged" means the same bytes; in rows that start without them, it
  // means that no file was made. The old text differs from any quote in kFourQuotes, so a newly
  // written file is sure to be noticed.
  WithQuotesAndState(files);
  files.Put("OUT.ASC", "\r\nyesterday\r\n");
  files.Put("OUT.ANS", "\x1b[1;33m\r\nyesterday\x1b[0;38m\r\n");
}

// The two flags follow from the step. Up to and including kReplaceStateFile both are false; from
// kExtractQuote on the state has advanced, because the rename comes before the quote is gathered;
// only at kWriteAnsFile is the .ASC file new as well. A row that breaks this pattern means the
// order of the run has changed.
const FailureCase kFailures[] = {
    {"empty command line", "", WithQuotesAndState, ErrorNumber::kIllegalFunctionCall,
     StepNumber::kParseCommandLine, false, false,
     "zelkam: no quote file was given; name one, as in 'zelkam QUOTES.TXT TODAY'"},
    {"missing quote file", "NONE.TXT OUT - NS", WithQuotesAndState, ErrorNumber::kFileNotFound,
     StepNumber::kCountSeparators, false, false,
     "zelkam: NONE.TXT: No such file or directory; check the name and the directory the run starts "
     "in"},
    {"missing directory", "NODIR\\Q.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       // ENOENT fits both an absent file and an absent directory. The closing false goes with the
       // rows that expect kPathNotFound, while a name that is simply not there, as in the row
       // above, gives kFileNotFound.
       f.FailNext(FileOp::kOpenForReading, ENOENT, "NODIR\\Q.TXT", false);
     },
     ErrorNumber::kPathNotFound, StepNumber::kCountSeparators, false, false,
     "zelkam: NODIR\\Q.TXT: No such file or directory; check the name and the directory the run "
     "starts in"},
    {"directory as quote file", "QDIR OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       f.AddDirectory("QDIR");
     },
     ErrorNumber::kPathFileAccessError, StepNumber::kCountSeparators, false, false,
     "zelkam: QDIR: Is a directory; move the directory away, or name another file"},
    {"device error while counting", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       // With no number of reads to pass over, this hits the first read of the file, which belongs
       // to the count. The later row for the extraction passes over two reads to get beyond it.
       f.FailNext(FileOp::kRead, EIO, "QUOTES.TXT");
     },
     ErrorNumber::kDeviceIoError, StepNumber::kCountSeparators, false, false,
     "zelkam: QUOTES.TXT: Input/output error; look at the kernel's messages (journalctl -k) "
     "and check the disk"},
    {"line over the text limit", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       f.Put("QUOTES.TXT", "!\r\n" + std::string(32768, 'x') + "\r\n!\r\n");
     },
     ErrorNumber::kIllegalFunctionCall, StepNumber::kCountSeparators, false, false,
     "zelkam: QUOTES.TXT: line 2 is 32768 bytes long; at most 32767 are allowed; break the "
     "line up, or shorten it"},
    {"piped collection, scratch file system nearly full", "PIPE.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       // A 4 MiB collection cannot be copied into scratch space set to 4 MiB and 2 MiB and still
       // leave 5 % free. The bytes hold no line break and would also exceed the text limit, so the
       // expected kDiskFull shows that space is checked before any line is measured.
       f.PutPipe("PIPE.TXT", std::string(std::size_t{4} << 20, '\0'));
       f.SetScratchSpace(std::uint64_t{4} << 20, std::uint64_t{2} << 20);
     },
     ErrorNumber::kDiskFull, StepNumber::kCountSeparators, false, false,
     "zelkam: PIPE.TXT: is not a regular file, so it is copied to $TMPDIR (/tmp): nearly full, "
     "less than 5 % of it would be left free; set TMPDIR to a larger file system, or give the "
     "collection as a regular file"},
    {"piped collection, TMPDIR missing", "PIPE.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       f.PutPipe("PIPE.TXT", kFourQuotes);
       // The failure is set on the scratch directory itself, not on a file in it. Copying a pipe
       // is part of counting, so the step stays kCountSeparators, and the advice names both the
       // collection and TMPDIR.
       f.FailNext(FileOp::kOpenForWriting, ENOENT, FakeFiles::kScratchDirectory, false);
     },
     ErrorNumber::kPathNotFound, StepNumber::kCountSeparators, false, false,
     "zelkam: PIPE.TXT: is not a regular file, so it is copied to $TMPDIR (/tmp): No such file or "
     "directory; set TMPDIR to a directory the run may write in, or give the collection as a "
     "regular file"},
    {"no lock to be had", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       // The lock is on the directory, as the advice says, since the state file itself is replaced
       // by a rename. ENOLCK maps to kTooManyFiles, while a refused lock (EACCES, further down)
       // maps to kPathFileAccessError.
       f.FailNext(FileOp::kLock, ENOLCK);
     },
     ErrorNumber::kTooManyFiles, StepNumber::kStateHandle, false, false,
     "zelkam: zelkam.inf: cannot lock the directory that holds it: No locks available; the file "
     "system cannot lock files (a network share?): run in a directory on a local file system"},
    {"state file with one number", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       // A state file that exists but cannot be used is reported and left as it is. Only an absent
       // one is created anew, so the user's place in the rotation is not reset silently.
       f.Put("zelkam.inf", " 1 \r\n");
     },
     ErrorNumber::kInputPastEndOfFile, StepNumber::kReadStateFile, false, false,
     "zelkam: zelkam.inf: holds one number where two are needed; correct it, or delete the file to "
     "start the rotation again at quote 1"},
    {"state field not an integer", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       f.Put("zelkam.inf", "two\r\n4\r\n");
     },
     ErrorNumber::kTypeMismatch, StepNumber::kReadStateFile, false, false,
     "zelkam: zelkam.inf: line 1 is not a whole number (\"two\"); correct it, or delete the file "
     "to start the rotation again at quote 1"},
    {"state field out of range", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       f.Put("zelkam.inf", "1\r\n99999999999\r\n");
     },
     ErrorNumber::kOverflow, StepNumber::kReadStateFile, false, false,
     "zelkam: zelkam.inf: line 2 holds a number outside -2147483648 to 2147483647 "
     "(\"99999999999\"); correct it, or delete the file to start the rotation again at quote 1"},
    {"state file unreadable", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       f.FailNext(FileOp::kOpenForReading, EACCES, "zelkam.inf");
     },
     ErrorNumber::kPathFileAccessError, StepNumber::kReadStateFile, false, false,
     "zelkam: zelkam.inf: Permission denied; user tester needs read access to zelkam.inf"},
    {"state file there but not opened", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       // The error number is that of an absent file, yet the file is there, so the run must not go
       // on to create a new one and put the rotation back to quote 1. The exit status is what
       // shows this, because a newly created state would read the same as kOldState.
       f.FailNext(FileOp::kOpenForReading, EMFILE, "zelkam.inf");
     },
     ErrorNumber::kFileNotFound, StepNumber::kReadStateFile, false, false,
     "zelkam: zelkam.inf: Too many open files; raise the run's limit of open files (ulimit "
     "-n), then run again"},
    {"read-only directory", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       // Failures in opening or closing "zelkam.tmp" belong to kReadStateFile; only the rename has
       // a step of its own.
       f.FailNext(FileOp::kOpenForWriting, EROFS, "zelkam.tmp");
     },
     ErrorNumber::kPathFileAccessError, StepNumber::kReadStateFile, false, false,
     "zelkam: zelkam.tmp: Read-only file system; user tester needs create access to zelkam.tmp"},
    {"disk full writing the state", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       // A full disk may show only when the file is closed, so the result of the close has to be
       // checked before the rename; otherwise a cut-off state could replace the good one.
       f.FailNext(FileOp::kClose, ENOSPC, "zelkam.tmp");
     },
     ErrorNumber::kDiskFull, StepNumber::kReadStateFile, false, false,
     "zelkam: zelkam.tmp: No space left on device; free some space on the file system of "
     "zelkam.tmp"},
    {"rename across file systems", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       // Once the rename is reached, the temporary file is complete, and it stays behind when the
       // rename fails.
       f.FailNext(FileOp::kRename, EXDEV);
     },
     ErrorNumber::kRenameAcrossDisks, StepNumber::kReplaceStateFile, false, false,
     "zelkam: zelkam.tmp: cannot be renamed to zelkam.inf: Invalid cross-device link; one of "
     "the names is mounted on its own: mount the directory that holds them instead"},
    {"state file protected", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       f.FailNext(FileOp::kRename, EPERM);
     },
     ErrorNumber::kFileAlreadyExists, StepNumber::kReplaceStateFile, false, false,
     "zelkam: zelkam.tmp: cannot be renamed to zelkam.inf: Operation not permitted; user "
     "tester needs create access to zelkam.tmp"},
    {"device error at the extraction", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       // The count reads the small file in two reads; the extraction reads it again through
       // the same open file, from its start.
       f.FailNext(FileOp::kRead, EIO, "QUOTES.TXT", true, 2);
     },
     ErrorNumber::kDeviceIoError, StepNumber::kExtractQuote, true, false,
     "zelkam: QUOTES.TXT: Input/output error; look at the kernel's messages (journalctl -k) "
     "and check the disk"},
    {"quote passed over is too long", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       // Each line of 16382 bytes is within the limit, so the count passes. Together with both
       // line breaks the quote has 16382 + 2 + 16382 + 2 = 32768 bytes, one over. The run is on
       // its way to quote 2, so even a quote that is only passed over must fit.
       const std::string half(16382, 'x');
       f.Put("QUOTES.TXT", half + "\r\n" + half + "\r\n!\r\nsmall\r\n!\r\n");
       f.Put("zelkam.inf", kOldState);  // advances to quote 2
     },
     ErrorNumber::kIllegalFunctionCall, StepNumber::kExtractQuote, true, false,
     "zelkam: QUOTES.TXT: quote 1 is over 32767 bytes long; shorten it, or split it with a "
     "separator line"},
    {"display directory missing", "QUOTES.TXT NODIR\\OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       f.FailNext(FileOp::kOpenForWriting, ENOENT, "NODIR\\OUT.ASC", false);
     },
     ErrorNumber::kPathNotFound, StepNumber::kWriteAscFile, true, false,
     "zelkam: NODIR\\OUT.ASC: No such file or directory; check the name and the directory the run "
     "starts in"},
    {"disk full writing .ASC", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       f.FailNext(FileOp::kClose, ENOSPC, "OUT.ASC");
     },
     ErrorNumber::kDiskFull, StepNumber::kWriteAscFile, true, false,  // none made, none left
     "zelkam: OUT.ASC: No space left on device; free some space on the file system of OUT.ASC"},
    {"empty quote file name", "-X    NS",  // the "-" takes the X; four blanks are left
     WithQuotesAndState, ErrorNumber::kBadFileNameOrNumber, StepNumber::kCountSeparators, false,
     false,
     "zelkam: the quote file name is empty; name the quote file first, as in 'zelkam QUOTES.TXT "
     "TODAY'"},
    {"name the file system rejects", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       f.FailNext(FileOp::kOpenForReading, ENAMETOOLONG, "QUOTES.TXT");
     },
     ErrorNumber::kBadFileName, StepNumber::kCountSeparators, false, false,
     "zelkam: QUOTES.TXT: File name too long; shorten the name"},
    {"quote file held by another program", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       f.FailNext(FileOp::kOpenForReading, EAGAIN, "QUOTES.TXT");
     },
     ErrorNumber::kPermissionDenied, StepNumber::kCountSeparators, false, false,
     "zelkam: QUOTES.TXT: Resource temporarily unavailable; run again when the other program is "
     "done with it"},
    {"lock refused", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       f.FailNext(FileOp::kLock, EACCES);
     },
     ErrorNumber::kPathFileAccessError, StepNumber::kStateHandle, false, false,
     "zelkam: zelkam.inf: cannot lock the directory that holds it: Permission denied; user "
     "tester needs list access to the directory of zelkam.inf"},
    {"no handle for the temporary file", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       // The same EMFILE that gives kFileNotFound when the state file is opened for reading gives
       // kTooManyFiles when a file is opened for writing.
       f.FailNext(FileOp::kOpenForWriting, EMFILE, "zelkam.tmp");
     },
     ErrorNumber::kTooManyFiles, StepNumber::kReadStateFile, false, false,
     "zelkam: zelkam.tmp: Too many open files; raise the run's limit of open files (ulimit "
     "-n), then run again"},
    {"device error writing the state", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       f.FailNext(FileOp::kClose, EIO, "zelkam.tmp");
     },
     ErrorNumber::kDeviceIoError, StepNumber::kReadStateFile, false, false,
     "zelkam: zelkam.tmp: Input/output error; look at the kernel's messages (journalctl -k) "
     "and check the disk"},
    {"temporary file gone before the rename", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       // The two flags decide what ENOENT means: false first stands for the temporary file being
       // gone, false second for its directory being gone, as in the next row. The fake only
       // reports this; "zelkam.tmp" is still there afterwards, and the test checks its contents in
       // these rows too.
       f.FailNextRename(ENOENT, false, true);
     },
     ErrorNumber::kFileNotFound, StepNumber::kReplaceStateFile, false, false,
     "zelkam: zelkam.tmp: cannot be renamed to zelkam.inf: No such file or directory; another "
     "program removed it during the run; run again"},
    {"state directory gone before the rename", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       f.FailNextRename(ENOENT, true, false);
     },
     ErrorNumber::kPathNotFound, StepNumber::kReplaceStateFile, false, false,
     "zelkam: zelkam.tmp: cannot be renamed to zelkam.inf: No such file or directory; check the "
     "name and the directory the run starts in"},
    {"rename fails otherwise", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       f.FailNextRename(EINVAL, true, true);
     },
     ErrorNumber::kIllegalFunctionCall, StepNumber::kReplaceStateFile, false, false,
     "zelkam: zelkam.tmp: cannot be renamed to zelkam.inf: Invalid argument; run again, and "
     "report it if it happens again"},
    {"display file refused", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       f.FailNext(FileOp::kOpenForWriting, EACCES, "OUT.ASC");
     },
     ErrorNumber::kPathFileAccessError, StepNumber::kWriteAscFile, true, false,
     "zelkam: OUT.ASC: Permission denied; user tester needs write access to OUT.ASC"},
    {"disk full writing .ANS", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       // The .ASC file is finished by now and is not taken back, so after this failure it holds
       // the new quote without a matching .ANS file.
       f.FailNext(FileOp::kClose, ENOSPC, "OUT.ANS");
     },
     ErrorNumber::kDiskFull, StepNumber::kWriteAnsFile, true, true,
     "zelkam: OUT.ANS: No space left on device; free some space on the file system of OUT.ANS"},
    {"directory where .ANS goes", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       f.AddDirectory("OUT.ANS");
     },
     ErrorNumber::kPathFileAccessError, StepNumber::kWriteAnsFile, true, true,
     "zelkam: OUT.ANS: Is a directory; move the directory away, or name another file"},
    // A display file is replaced whole, by a rename at its close: whatever fails on the way
    // leaves the old one as it was.
    {"disk full writing .ASC over an old one", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithOldDisplayFiles(f);
       f.FailNext(FileOp::kWrite, ENOSPC, "OUT.ASC");
     },
     ErrorNumber::kDiskFull, StepNumber::kWriteAscFile, true, false,
     "zelkam: OUT.ASC: No space left on device; free some space on the file system of OUT.ASC"},
    {"device error closing .ANS over an old one", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithOldDisplayFiles(f);
       f.FailNext(FileOp::kClose, EIO, "OUT.ANS");
     },
     ErrorNumber::kDeviceIoError, StepNumber::kWriteAnsFile, true, true,
     "zelkam: OUT.ANS: Input/output error; look at the kernel's messages (journalctl -k) and "
     "check the disk"},
    {"read-only file system at .ASC", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithOldDisplayFiles(f);
       f.FailNext(FileOp::kOpenForWriting, EROFS, "OUT.ASC");
     },
     ErrorNumber::kPathFileAccessError, StepNumber::kWriteAscFile, true, false,
     "zelkam: OUT.ASC: Read-only file system; user tester needs write access to OUT.ASC"},
    {"no room for the temporary .ANS file", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithOldDisplayFiles(f);
       // ENOSPC at the open means there is no room for another file and gives kTooManyFiles; the
       // same code at a write or close means there is no room for data and gives kDiskFull. The
       // advice differs to match.
       f.FailNext(FileOp::kOpenForWriting, ENOSPC, "OUT.ANS");
     },
     ErrorNumber::kTooManyFiles, StepNumber::kWriteAnsFile, true, true,
     "zelkam: OUT.ANS: No space left on device; the file system has no room for a new file "
     "(df -i shows its free inodes): remove some files there"},
    {"display directory gone before the .ASC rename", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithOldDisplayFiles(f);
       f.FailNext(FileOp::kRename, ENOENT, "OUT.ASC", false);
     },
     ErrorNumber::kPathNotFound, StepNumber::kWriteAscFile, true, false,
     "zelkam: OUT.ASC: No such file or directory; check the name and the directory the run starts "
     "in"},
    {"rename over .ASC refused", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithOldDisplayFiles(f);
       f.FailNext(FileOp::kRename, EISDIR, "OUT.ASC");  // a directory made there meanwhile
     },
     ErrorNumber::kFileAlreadyExists, StepNumber::kWriteAscFile, true, false,
     "zelkam: OUT.ASC: Is a directory; move the directory away, or name another file"},
    {"rename over .ANS fails with a device error", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithOldDisplayFiles(f);
       f.FailNext(FileOp::kRename, EIO, "OUT.ANS");
     },
     ErrorNumber::kDeviceIoError, StepNumber::kWriteAnsFile, true, true,
     "zelkam: OUT.ANS: Input/output error; look at the kernel's messages (journalctl -k) and "
     "check the disk"},
    {"rename over .ANS fails otherwise", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithOldDisplayFiles(f);
       f.FailNext(FileOp::kRename, EINVAL, "OUT.ANS");
     },
     ErrorNumber::kIllegalFunctionCall, StepNumber::kWriteAnsFile, true, true,
     "zelkam: OUT.ANS: Invalid argument; run again, and report it if it happens again"},
    {"medium gone while counting", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       f.FailNext(FileOp::kRead, ENXIO, "QUOTES.TXT");
     },
     ErrorNumber::kDiskNotReady, StepNumber::kCountSeparators, false, false,
     "zelkam: QUOTES.TXT: No such device or address; connect or mount the device or its "
     "medium, then run again"},
    {"damaged file system under .ASC", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       // EUCLEAN is a Linux error code, so this row ties the test to that platform.
       f.FailNext(FileOp::kClose, EUCLEAN, "OUT.ASC");
     },
     ErrorNumber::kDiskMediaError, StepNumber::kWriteAscFile, true, false,
     "zelkam: OUT.ASC: Structure needs cleaning; unmount the file system and check it (fsck), "
     "then run again"},
    {"quote file rewritten at every count", "QUOTES.TXT OUT - NS",
     [](FakeFiles& f) {
       WithQuotesAndState(f);
       // A count of this small file takes two reads, so reads 1, 3 and 5 each open a new count,
       // and all three are disturbed before the run gives up. The text put back is the same, so
       // the change must be noticed even when the contents match.
       for (const int read : {1, 3, 5}) f.RewriteAtRead("QUOTES.TXT", read, kFourQuotes);
     },
     ErrorNumber::kPermissionDenied, StepNumber::kCountSeparators, false, false,
     "zelkam: QUOTES.TXT: changed while it was being read (another program is writing it); run "
     "again when the other program is done with it"},
};

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, EndsOnTheErrorScreenWithItsNumbers) {
  const FailureCase& c = GetParam();
  FakePlatform fake;
  c.arrange(fake.files);
  // Taken after the arrangement and before the run. An absent file gives an empty value, and two
  // empty values compare equal, so "unchanged" also covers "still not there".
  const auto state_before = fake.files.Get("zelkam.inf");
  const auto asc_before = fake.files.Get("OUT.ASC");
  const auto ans_before = fake.files.Get("OUT.ANS");

  EXPECT_EQ(RunOnce(fake, c.tail), kExitErrorScreen);

  ASSERT_GE(fake.report.lines.size(), 2u);
  // NumberText puts a blank on either side of the number, so the screen reads "line  110 : check",
  // while the summary note below uses std::to_string and has none.
  EXPECT_EQ(fake.report.lines[0], "An ERROR has occurred at line " + NumberText(ToInt(c.step)) +
                                      ": check Zelkam documentation!");
  EXPECT_EQ(fake.report.lines[1], "Error number " + NumberText(ToInt(c.error)));
  // After the screen: the summary, then what to do, broken into lines that fit a terminal.
  const std::vector<std::string>& notes = fake.report.notes;
  ASSERT_GE(notes.size(), 2u);
  EXPECT_EQ(notes[0], "zelkam: error " + std::to_string(ToInt(c.error)) + " (" +
                          std::string(ErrorName(c.error)) + ") at line " +
                          std::to_string(ToInt(c.step)) + " (see man zelkam, ERRORS)");
  // Puts the wrapped advice back together: each later note loses its "zelkam: " and is joined on
  // with one blank. The prefix is asserted first, because substr would otherwise cut off real
  // text.
  std::string advice = notes[1];
  for (std::size_t i = 2; i < notes.size(); ++i) {
    ASSERT_TRUE(notes[i].starts_with("zelkam: ")) << notes[i];
    advice += " " + notes[i].substr(std::string_view("zelkam: ").size());
  }
  EXPECT_EQ(advice, c.advice);
  // Checked on the notes as they were given, since the joined text no longer shows where the lines
  // were broken.
  for (const std::string& note : notes) EXPECT_LE(note.size(), 79u) << note;
  if (c.state_advanced) {
    // Asks only that the state differs, not what it holds, because the rows do not all use the
    // same quote file.
    EXPECT_NE(fake.files.Get("zelkam.inf"), state_before);
  } else {
    EXPECT_EQ(fake.files.Get("zelkam.inf"), state_before);
  }
  if (c.asc_written) {
    // Needed beside the comparison below: if an old file had been deleted, its absence would also
    // count as different from before.
    ASSERT_TRUE(fake.files.Has("OUT.ASC"));
    EXPECT_NE(fake.files.Get("OUT.ASC"), asc_before);
  } else {
    EXPECT_EQ(fake.files.Get("OUT.ASC"), asc_before);
  }
  EXPECT_EQ(fake.files.Get("OUT.ANS"), ans_before) << "no failing run changes the .ANS file";
  // The temporary file is never left half-written: only a failed rename leaves it, whole.
  if (c.step == StepNumber::kReplaceStateFile) {
    // Rows with this step start from kOldState and four quotes, so the whole new state is quote 2
    // of 4.
    EXPECT_EQ(fake.files.Get("zelkam.tmp"), " 2 \r\n 4 \r\n");
  } else {
    EXPECT_FALSE(fake.files.Has("zelkam.tmp"));
  }
  // Holds for each step, before and after the lock is taken, and also when the lock itself is
  // refused.
  EXPECT_EQ(fake.files.locks_held(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, FailureTest, ::testing::ValuesIn(kFailures), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p) {
    // GoogleTest allows no blanks or punctuation in test names, so "disk full writing .ASC"
    // becomes "diskfullwritingASC". The cast matters because isalnum is undefined for negative
    // char values.
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name;
});

// A failure while the trap runs stops the run at once, with a report of that failure: what the
// run was doing, the failure's own number and step, its file, the reason and what to do; never
// the missing state file that the user never had.
TEST(RunProgram, AFailureWhileRecoveringIsFatal) {
  FakePlatform fake;
  fake.files.Put("QUOTES.TXT", kFourQuotes);
  // There is no "zelkam.inf", so the first write to "zelkam.tmp" is the one that creates the
  // state. With a state file in place, a failure on this file would end on the error screen.
  fake.files.FailNext(FileOp::kWrite, ENOSPC, "zelkam.tmp");
  EXPECT_EQ(RunOnce(fake, "QUOTES.TXT OUT - NS"), kExitFatal);
  const std::vector<std::string> expected{
      "zelkam: fatal: error 61 (Disk full) at line 521 (see man zelkam)",
      "zelkam: while creating the state file zelkam.inf, which did not exist yet",
      "zelkam: zelkam.tmp: No space left on device; free some space on the file system",
      "zelkam: of zelkam.tmp",
  };
  // The report goes out through Fatal alone; notes and screen lines stay empty, so the user is not
  // shown two accounts of the same failure.
  EXPECT_EQ(fake.report.fatal, expected);
  EXPECT_TRUE(fake.report.notes.empty());
  EXPECT_TRUE(fake.report.lines.empty()) << "no error screen";
  EXPECT_FALSE(fake.files.Has("zelkam.inf"));
  EXPECT_FALSE(fake.files.Has("OUT.ASC"));
  EXPECT_EQ(fake.console.RowText(1), std::string(80, ' ')) << "the screen is cleared first";
}

// A report whose screen lines cannot be written: the error screen itself fails.
class FailingLinesReport final : public ErrorReport {
 public:
  // Raises on the very first screen line, so the failure comes while an earlier error is being
  // shown. Note and Fatal still work, which lets the test see what is reported in the end.
  void Line(std::string_view) override { Raise(ErrorNumber::kDeviceIoError, "Input/output error"); }
  void Note(std::string_view text) override { notes.emplace_back(text); }
  void Fatal(std::string_view text) override { fatal.emplace_back(text); }
  // The expected advice for a device error is complete without this text or SpaceAdvice, so empty
  // answers are enough here.
  std::string AccessAdvice(std::string_view, FileAccess) override { return {}; }
  std::string SpaceAdvice(std::string_view) override { return {}; }
  std::vector<std::string> notes;
  std::vector<std::string> fatal;
};

TEST(RunProgram, AFailureOfTheErrorScreenItselfIsFatalAndSaysWhichErrorItShowed) {
  FakePlatform f;
  FailingLinesReport report;
  // Put together by hand from the fake's own parts, with only the report exchanged.
  Platform platform{f.files, f.console, f.keyboard, f.clock, f.tones, report};
  zelkam::Run run(platform);
  run.command_tail = "MISSING.TXT OUT - NS";
  EXPECT_EQ(RunProgram(run), kExitFatal);
  // Both errors must appear: number 57 from the report that failed, and number 53 from the absent
  // quote file, which is what the user has to put right.
  const std::vector<std::string> expected{
      "zelkam: fatal: error 57 (Device I/O error) at line 500 (see man zelkam)",
      "zelkam: while showing the error screen of error 53 at line 500",
      "zelkam: Input/output error; look at the kernel's messages (journalctl -k) and",
      "zelkam: check the disk",
  };
  EXPECT_EQ(report.fatal, expected);
}

// A quote that fits as it is but not once converted fails where the display files are written,
// after the rotation has moved on, as a quote too long to gather fails where it is gathered.
TEST(RunProgram, AQuoteTooLongOnceConvertedFailsWithError5WhereTheFilesAreWritten) {
  FakePlatform fake;
  // Half the limit in bytes passes the count and the gathering, but three bytes for each one make
  // one and a half times the limit after conversion.
  const std::string box_art(kMaxTextLength / 2, '\xCD');  // each one three bytes of UTF-8
  fake.files.Put("QUOTES.TXT", box_art + "\r\n!\r\nTwo\r\n!\r\n");
  zelkam::Run run(fake.platform);
  run.command_tail = "QUOTES.TXT OUT - NS";
  // RunOnce offers no way to set this, so the Run is built here. Without the conversion, the quote
  // would stay within the limit.
  run.encoding = Charset::kUtf8;
  EXPECT_EQ(RunProgram(run), kExitErrorScreen);
  ASSERT_GE(fake.report.lines.size(), 2u);
  EXPECT_EQ(fake.report.lines[0],
            "An ERROR has occurred at line  110 : check Zelkam documentation!");
  EXPECT_EQ(fake.report.lines[1], "Error number  5 ");
  EXPECT_FALSE(fake.files.Has("OUT.ASC"));
  // The state was created and kept although the run failed, so the next run goes on to quote 2
  // instead of meeting the same long quote again.
  EXPECT_EQ(fake.files.Get("zelkam.inf"), " 1 \r\n 2 \r\n");
  EXPECT_EQ(RunOnce(fake, "QUOTES.TXT OUT - NS"), kExitCompleted);  // the same without it
  EXPECT_EQ(fake.files.Get("OUT.ASC"), "\r\n\r\nTwo\r\n");
}

// A colour keyword that matches no colour: the .ANS file gets the sequence of no keyword (never a
// lone ESC, which swallows the quote's first letter on a terminal), the run completes, and one
// warning after the show names the word, the keywords and the files written.
TEST(RunProgram, AnUnknownColourKeywordGetsTheDefaultColourAndAWarning) {
  // In the second case the two blanks leave the place of the output name empty, so the files are
  // named after the quote file and OUT falls where the colour keyword is read. The warning
  // therefore explains the blank as well as listing the keywords.
  const struct {
    const char* tail;
    const char* ans;
    std::vector<std::string> warning;
  } cases[] = {
      {"QUOTES.TXT TODAY PURPLE - NS",
       "TODAY.ANS",
       {"zelkam: warning: PURPLE is no colour keyword (BGREEN, YELLOW, BBLUE, BMAGENTA,",
        "zelkam: BCYAN, BWHITE, BRED); TODAY.ANS is yellow, as without one"}},
      {"QUOTES.TXT  OUT - NS",
       "QUOTES.ANS",
       {"zelkam: warning: OUT, after two blanks, was read as the colour keyword and is",
        "zelkam: none (BGREEN, YELLOW, BBLUE, BMAGENTA, BCYAN, BWHITE, BRED); the files",
        "zelkam: written are QUOTES.ASC and QUOTES.ANS (yellow): with one blank before",
        "zelkam: it, OUT names them"}},
  };
  for (const auto& c : cases) {
    FakePlatform fake;
    fake.files.Put("QUOTES.TXT", kFourQuotes);
    EXPECT_EQ(RunOnce(fake, c.tail), kExitCompleted) << c.tail;
    // value_or turns an absent file into an empty text, so the check fails in the ordinary way
    // instead of dereferencing nothing.
    EXPECT_TRUE(fake.files.Get(c.ans).value_or("").starts_with("\x1b[1;33m\r\n")) << c.tail;
    EXPECT_EQ(fake.report.notes, c.warning) << c.tail;
  }
}

TEST(RunProgram, AnUnknownColourKeywordIsNamedAfterTheSummaryOfAFailure) {
  FakePlatform fake;
  EXPECT_EQ(RunOnce(fake, "MISSING.TXT TODAY PURPLE - NS"), kExitErrorScreen);
  // One summary, two lines of advice and two of warning. The warning ends after the list of
  // keywords, because no .ANS file was written whose colour it could name.
  ASSERT_EQ(fake.report.notes.size(), 5u);
  EXPECT_EQ(fake.report.notes[0],
            "zelkam: error 53 (File not found) at line 500 (see man zelkam, ERRORS)");
  EXPECT_EQ(fake.report.notes[3],
            "zelkam: warning: PURPLE is no colour keyword (BGREEN, YELLOW, BBLUE, BMAGENTA,");
  EXPECT_EQ(fake.report.notes[4], "zelkam: BCYAN, BWHITE, BRED)");
}

TEST(RunProgram, NoDisplayFileIsWrittenWhenTheRunFailsEarlier) {
  FakePlatform fake;
  fake.files.Put("QUOTES.TXT", kFourQuotes);
  // "x" is not a number, so the run stops while reading the state, before either display file is
  // begun.
  fake.files.Put("zelkam.inf", "x\r\n");
  EXPECT_EQ(RunOnce(fake, "QUOTES.TXT - NS"), kExitErrorScreen);
  // With no output name given, the display files would be QUOTES.ASC and QUOTES.ANS; the exact set
  // rules out both, and "zelkam.tmp" too.
  EXPECT_EQ(fake.files.Names(), (std::set<std::string>{"QUOTES.TXT", "zelkam.inf"}));
}

}  // namespace
}  // namespace zelkam
