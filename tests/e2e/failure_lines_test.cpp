// What a failed run of the real binary leaves on standard error after the error screen's lines:
// the summary, and the line that says what to do, for each failure that can be made for real;
// every line fits a terminal of 80 columns where the file names allow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;

// A table of failures drives one parametrised test. Each case prepares a directory, runs the
// binary there with arguments that must fail, and names the two messages expected after the error
// screen: the summary and the advice. The test finds the summary by its prefix, joins the broken
// lines of the advice again and compares both word for word, then checks the width of every line
// from the summary on. Cases about access rights run the binary as a second user and are skipped
// unless the test itself runs as root.
const fs::path kSample = fs::path(ZELKAM_EXAMPLES) / "QUOTES.TXT";
// One column less than the terminal's 80, so a full line does not touch the last column.
constexpr std::size_t kWidth = 79;
constexpr std::string_view kPrefix = "zelkam: ";

// One row of the table. The last two fields have defaults, so most rows leave them out; a row that
// sets as_nobody must still write an empty {} for env, since the values are given by position.
struct RealFailure {
  const char* what;
  std::function<void(const fs::path&)> arrange;
  std::vector<std::string> args;
  std::string summary;
  std::string advice;  // one line, before it is broken to fit; {DIR} stands for the directory
  std::vector<std::pair<std::string, std::string>> env = {};  // beyond the harness's own
  bool as_nobody = false;                                     // run as a second user: needs root
};

// GoogleTest finds this by its name and argument type and uses it wherever it prints the
// parameter; without it a failure would show the struct's raw bytes.
void PrintTo(const RealFailure& c, std::ostream* os) { *os << c.what; }

void Collection(const fs::path& dir) { fs::copy_file(kSample, dir / "QUOTES.TXT"); }

// The collection has to be there too: without it the run ends with error 53 and the state is not
// what gets reported.
void CollectionAndState(const fs::path& dir, const std::string& state) {
  Collection(dir);
  WriteFile(dir / "zelkam.inf", state);
}

// A directory that the second user may enter and read, but not write.
void OthersMayNotWrite(const fs::path& dir) {
  // Mode 0755: the call replaces the old mode as a whole, so the result does not depend on how the
  // directory was made.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
}

// Mode 0777. The cases open the outer directory with it so that the second user is stopped only by
// the one obstacle the case is about.
void EveryoneMayWrite(const fs::path& dir) { fs::permissions(dir, fs::perms::all); }

// Built on the first call and kept, so the reference stays valid. The line number in a summary
// tells how far the run got: 200 for the command line, 500 for the quote file, 520 for the lock,
// 521 for the state file, 110 for the display files. Adjacent literals join with nothing between
// them, so each piece of an advice carries its own blank.
const std::vector<RealFailure>& Cases() {
  static const std::vector<RealFailure> cases{
      {"no arguments",
       [](const fs::path&) {},
       {},
       "zelkam: error 5 (Illegal function call) at line 200 (see man zelkam, ERRORS)",
       "zelkam: no quote file was given; name one, as in 'zelkam QUOTES.TXT TODAY'"},
      {"missing quote file",
       Collection,
       {"missing.txt", "today"},
       "zelkam: error 53 (File not found) at line 500 (see man zelkam, ERRORS)",
       "zelkam: missing.txt: No such file or directory; check the name and the directory the run "
       "starts in"},
      {"missing quote file on a long command line",
       Collection,
       {"missing-" + std::string(100, 'q') + ".txt", "today-" + std::string(40, 't'), "bcyan", "-",
        "ns"},
       "zelkam: error 53 (File not found) at line 500 (see man zelkam, ERRORS)",
       "zelkam: missing-" + std::string(100, 'q') +
           ".txt: No such file or directory; check the name and the directory the run starts in"},
      {"missing directory",
       Collection,
       {"nodir/q.txt", "today", "-"},
       "zelkam: error 76 (Path not found) at line 500 (see man zelkam, ERRORS)",
       "zelkam: nodir/q.txt: No such file or directory; check the name and the directory the run "
       "starts in"},
      {"directory as quote file",
       [](const fs::path& d) { fs::create_directory(d / "Q"); },
       {"q", "today", "-"},
       "zelkam: error 75 (Path/File access error) at line 500 (see man zelkam, ERRORS)",
       "zelkam: Q: Is a directory; move the directory away, or name another file"},
      {"name too long",
       Collection,
       {std::string(300, 'n'), "today", "-"},
       "zelkam: error 64 (Bad file name) at line 500 (see man zelkam, ERRORS)",
       "zelkam: " + std::string(300, 'n') + ": File name too long; shorten the name"},
      {"empty quote file name",
       Collection,
       {"-X    NS"},
       "zelkam: error 52 (Bad file name or number) at line 500 (see man zelkam, ERRORS)",
       "zelkam: the quote file name is empty; name the quote file first, as in 'zelkam "
       "QUOTES.TXT TODAY'"},
      {"line over the limit",
       [](const fs::path& d) {
         WriteFile(d / "QUOTES.TXT", "one\r\n!\r\n" + std::string(40000, 'x') + "\r\n!\r\n");
       },
       {"quotes.txt", "today", "-"},
       "zelkam: error 5 (Illegal function call) at line 500 (see man zelkam, ERRORS)",
       "zelkam: quotes.txt: line 3 is 40000 bytes long; at most 32767 are allowed; break the "
       "line up, or shorten it"},
      {"state field not a number",
       [](const fs::path& d) { CollectionAndState(d, "x3\r\n15\r\n"); },
       {"quotes.txt", "today", "-"},
       "zelkam: error 13 (Type mismatch) at line 521 (see man zelkam, ERRORS)",
       "zelkam: zelkam.inf: line 1 is not a whole number (\"x3\"); correct it, or delete the file "
       "to start the rotation again at quote 1"},
      {"state number out of range",
       [](const fs::path& d) { CollectionAndState(d, "3\r\n99999999999\r\n"); },
       {"quotes.txt", "today", "-"},
       "zelkam: error 6 (Overflow) at line 521 (see man zelkam, ERRORS)",
       "zelkam: zelkam.inf: line 2 holds a number outside -2147483648 to 2147483647 "
       "(\"99999999999\"); correct it, or delete the file to start the rotation again at quote 1"},
      {"state with one number",
       [](const fs::path& d) { CollectionAndState(d, " 3 \r\n"); },
       {"quotes.txt", "today", "-"},
       "zelkam: error 62 (Input past end of file) at line 521 (see man zelkam, ERRORS)",
       "zelkam: zelkam.inf: holds one number where two are needed; correct it, or delete the "
       "file to start the rotation again at quote 1"},
      {"directory at the state file's name",
       [](const fs::path& d) {
         Collection(d);
         // Creates both levels; the inner directory keeps zelkam.inf from being empty, so a plain
         // rmdir could not clear it away.
         fs::create_directories(d / "zelkam.inf" / "in-the-way");
       },
       {"quotes.txt", "today", "-"},
       "zelkam: error 75 (Path/File access error) at line 521 (see man zelkam, ERRORS)",
       "zelkam: zelkam.inf: Is a directory; move the directory away, or name another file"},
      {"collection copied to a missing TMPDIR",
       [](const fs::path&) {},
       {"/dev/zero", "today", "-"},
       "zelkam: error 76 (Path not found) at line 500 (see man zelkam, ERRORS)",
       "zelkam: /dev/zero: is not a regular file, so it is copied to $TMPDIR (/no/such/tmp): No "
       "such file or directory; set TMPDIR to a directory the run may write in, or give the "
       "collection as a regular file",
       {{"TMPDIR", "/no/such/tmp"}}},
      {"directory at the display file's name",
       [](const fs::path& d) {
         // A good collection lets the run get past the quote file, so that the display file is
         // what fails.
         Collection(d);
         fs::create_directory(d / "TODAY.ASC");
       },
       {"quotes.txt", "today", "-"},
       "zelkam: error 75 (Path/File access error) at line 110 (see man zelkam, ERRORS)",
       "zelkam: TODAY.ASC: Is a directory; move the directory away, or name another file"},
      // As a second user: who needs which access to which file or directory.
      {"directory the run may not write",
       [](const fs::path& d) {
         // The files are readable and the state is valid, so the first thing refused is creating
         // zelkam.tmp beside them.
         CollectionAndState(d, " 1 \r\n 5 \r\n");
         OthersMayNotWrite(d);
       },
       {"QUOTES.TXT", "TODAY", "-"},
       "zelkam: error 75 (Path/File access error) at line 521 (see man zelkam, ERRORS)",
       "zelkam: zelkam.tmp: Permission denied; user nobody needs write access to the directory "
       "{DIR}",
       {},
       true},
      {"collection the run may not read",
       [](const fs::path& d) {
         Collection(d);
         // Mode 0600: the files belong to root here, so the second user has no read access
         // although the directory is open.
         fs::permissions(d / "QUOTES.TXT", fs::perms::owner_read | fs::perms::owner_write);
         EveryoneMayWrite(d);
       },
       {"QUOTES.TXT", "TODAY", "-"},
       "zelkam: error 75 (Path/File access error) at line 500 (see man zelkam, ERRORS)",
       "zelkam: QUOTES.TXT: Permission denied; user nobody needs read access to the file "
       "{DIR}/QUOTES.TXT",
       {},
       true},
      {"state file the run may not read",
       [](const fs::path& d) {
         CollectionAndState(d, " 1 \r\n 5 \r\n");
         fs::permissions(d / "zelkam.inf", fs::perms::owner_read | fs::perms::owner_write);
         EveryoneMayWrite(d);
       },
       {"QUOTES.TXT", "TODAY", "-"},
       "zelkam: error 75 (Path/File access error) at line 521 (see man zelkam, ERRORS)",
       "zelkam: zelkam.inf: Permission denied; user nobody needs read access to the file "
       "{DIR}/zelkam.inf",
       {},
       true},
      {"directory on the way the run may not search",
       [](const fs::path& d) {
         fs::create_directory(d / "SUB");
         Collection(d / "SUB");
         // Mode 0700, without search access for others. The file's own mode then does not matter,
         // and the advice must name the directory instead of the file.
         fs::permissions(d / "SUB", fs::perms::owner_all);
         EveryoneMayWrite(d);
       },
       {"SUB/QUOTES.TXT", "TODAY", "-"},
       "zelkam: error 75 (Path/File access error) at line 500 (see man zelkam, ERRORS)",
       "zelkam: SUB/QUOTES.TXT: Permission denied; user nobody needs search (x) access to the "
       "directory {DIR}/SUB",
       {},
       true},
      {"display directory the run may not write",
       [](const fs::path& d) {
         Collection(d);
         fs::create_directory(d / "TEXT");
         // Only TEXT is closed. The outer directory stays writable, so the state file can be
         // written there and the run reaches the display files.
         OthersMayNotWrite(d / "TEXT");
         EveryoneMayWrite(d);
       },
       {"QUOTES.TXT", "TEXT/TODAY", "-"},
       "zelkam: error 75 (Path/File access error) at line 110 (see man zelkam, ERRORS)",
       "zelkam: TEXT/TODAY.ASC: Permission denied; user nobody needs write access to the "
       "directory {DIR}/TEXT",
       {},
       true},
      {"display file the run may not write",
       [](const fs::path& d) {
         Collection(d);
         WriteFile(d / "TODAY.ASC", "\r\nyesterday\r\n");
         // Mode 0444 in a directory open to all. Replacing the file by a rename would need write
         // access to the directory alone, yet the run must respect the file's mode and name the
         // file.
         fs::permissions(d / "TODAY.ASC",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         EveryoneMayWrite(d);
       },
       {"QUOTES.TXT", "TODAY", "-"},
       "zelkam: error 75 (Path/File access error) at line 110 (see man zelkam, ERRORS)",
       "zelkam: TODAY.ASC: Permission denied; user nobody needs write access to the file "
       "{DIR}/TODAY.ASC",
       {},
       true},
      {"current directory the run may not read",
       [](const fs::path& d) {
         fs::create_directory(d / "Q");
         Collection(d / "Q");
         // Mode 0733: others may write and search but not list. Q/QUOTES.TXT can still be opened
         // by its path, for which search access is enough, while locking the directory needs it
         // opened for reading.
         fs::permissions(d, fs::perms::owner_all | fs::perms::group_write | fs::perms::group_exec |
                                fs::perms::others_write | fs::perms::others_exec);
       },
       {"Q/QUOTES.TXT", "TODAY", "-"},
       "zelkam: error 75 (Path/File access error) at line 520 (see man zelkam, ERRORS)",
       "zelkam: zelkam.inf: cannot lock the directory that holds it: Permission denied; user "
       "nobody needs read access to the directory {DIR}",
       {},
       true},
  };
  return cases;
}

class FailureLines : public ::testing::TestWithParam<RealFailure> {};

// Splits at each line feed and keeps empty lines. Text after the last line feed is dropped, so
// "a\nb" gives only "a": a message has to end its line to be counted.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Replaces every occurrence, searching from the start each time, so `by` must not contain `mark`
// or the loop would not end. With /tmp/x for {DIR}, "{DIR}/SUB" becomes "/tmp/x/SUB".
std::string Replaced(std::string text, std::string_view mark, const std::string& by) {
  for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
    text.replace(at, mark.size(), by);
  return text;
}

TEST_P(FailureLines, FollowTheErrorScreensLines) {
  const RealFailure& c = GetParam();
  // Root is needed to switch users, and it passes most permission checks itself, so these cases
  // could not fail as wanted under root's own rights.
  if (c.as_nobody && ::geteuid() != 0) GTEST_SKIP() << "needs root to run as a second user";
  TempDir dir;
  c.arrange(dir.path());
  Options keys;
  keys.terminal = keys.press_keys = true;  // a key ends the error screen's pause
  keys.env = c.env;
  keys.run_as_nobody = c.as_nobody;
  const Outcome r = RunZelkam(dir.path(), c.args, keys);
  EXPECT_EQ(r.status, 1) << r.err;
  const std::vector<std::string> lines = Lines(r.err);
  // An assertion that ends the test, because the lines are indexed from here on.
  ASSERT_GE(lines.size(), 5u) << r.err;  // the screen's lines, the summary, the advice
  EXPECT_TRUE(lines[0].starts_with("An ERROR has occurred at line ")) << r.err;
  // The error screen's own lines do not carry the prefix, and their number varies with the
  // failure, so the first prefixed line marks the summary.
  std::size_t at = 0;
  while (at < lines.size() && !lines[at].starts_with(kPrefix)) ++at;
  // Both the summary at `at` and the first line of the advice after it must exist before they are
  // read.
  ASSERT_LT(at + 1, lines.size()) << r.err;
  EXPECT_EQ(lines[at], c.summary);
  // The first line keeps its prefix, as the expected text has it. Later lines lose theirs and are
  // joined by one blank, the one at which the message was broken.
  std::string advice = lines[at + 1];
  for (std::size_t i = at + 2; i < lines.size(); ++i) {
    // Every line after the summary belongs to the advice, so stray output at the end fails here.
    ASSERT_TRUE(lines[i].starts_with(kPrefix)) << r.err;
    advice += " " + lines[i].substr(kPrefix.size());
  }
  // The message names the directory by its resolved path, which differs from the given one when
  // the temporary directory is reached through a symbolic link.
  EXPECT_EQ(advice, Replaced(c.advice, "{DIR}", fs::canonical(dir.path()).string()));
  for (std::size_t i = at; i < lines.size(); ++i) {
    // Only a word longer than a line (a long name) makes a longer one.
    const std::size_t first_blank = lines[i].find(' ', kPrefix.size());
    // The search starts behind the prefix, so this is where the line's first word ends. For the
    // name with 100 q's that is 8 + 113 = 121, beyond 79, and the line is exempt; a line whose
    // first word fits has to fit as a whole.
    if (first_blank <= kWidth) {  // npos: one word
      EXPECT_LE(lines[i].size(), kWidth) << r.err;
    }
  }
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique.
// "no arguments" becomes "noarguments", so two descriptions must differ in more than blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Real, FailureLines, ::testing::ValuesIn(Cases()), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p) {
    // The cast is needed because isalnum is undefined for negative values, which a plain char may
    // hold.
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name;
});

}  // namespace
}  // namespace zelkam::e2e
