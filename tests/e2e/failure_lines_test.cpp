// What a failed run of the real binary leaves on standard error after the error screen's lines:
// the summary, and the line that says what to do, for each failure that can be made for real.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kSample = fs::path(ZELKAM_EXAMPLES) / "QUOTES.TXT";

// One row of the table: `arrange` fills the fresh directory, `args` and `env` go to the run, and
// the last two lines of standard error must equal `summary` and `advice` exactly. Both are null in
// the row whose lines are matched by pattern instead. `env` has a default, so a row without its
// own variables can leave it off.
struct RealFailure {
  const char* what;
  std::function<void(const fs::path&)> arrange;
  std::vector<std::string> args;
  const char* summary;
  const char* advice;
  std::vector<std::pair<std::string, std::string>> env = {};  // beyond the harness's own
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the bytes of the struct, so it has to stay in the namespace of RealFailure.
void PrintTo(const RealFailure& c, std::ostream* os) { *os << c.what; }

// Without an overwrite option copy_file throws when the target exists, so this runs at most once
// for a directory.
void Collection(const fs::path& dir) { fs::copy_file(kSample, dir / "QUOTES.TXT"); }

// The state is written byte for byte, so a row spells out its own line ends and can hold malformed
// numbers.
void CollectionAndState(const fs::path& dir, const std::string& state) {
  Collection(dir);
  WriteFile(dir / "zelkam.inf", state);
}

// The rows are built at the first call and live until the program ends. An expected text holds the
// arguments in upper case, as the summary shows them, while a state file is named in lower case.
const std::vector<RealFailure>& Cases() {
  static const std::vector<RealFailure> cases{
      {"no arguments",
       [](const fs::path&) {},
       {},
       "zelkam: error 5 (Illegal function call) at line 200 (see zelkam --help)",
       "zelkam: no quote file was given; name one, as in 'zelkam QUOTES.TXT TODAY'"},
      {"missing quote file",
       Collection,
       {"missing.txt", "today"},
       "zelkam: error 53 (File not found) at line 500: MISSING.TXT TODAY (see zelkam --help)",
       "zelkam: MISSING.TXT: No such file or directory; check the name and the directory the run "
       "starts in"},
      {"missing directory",
       Collection,
       {"nodir/q.txt", "today", "-"},
       "zelkam: error 76 (Path not found) at line 500: NODIR/Q.TXT TODAY - (see zelkam --help)",
       "zelkam: NODIR/Q.TXT: No such file or directory; check the name and the directory the run "
       "starts in"},
      {"directory as quote file",
       [](const fs::path& d) { fs::create_directory(d / "Q"); },
       {"q", "today", "-"},
       "zelkam: error 75 (Path/File access error) at line 500: Q TODAY - (see zelkam --help)",
       "zelkam: Q: Is a directory"},
      {"name too long", Collection, {std::string(300, 'n'), "today", "-"}, nullptr, nullptr},
      {"empty quote file name",
       Collection,
       {"-X    NS"},
       "zelkam: error 52 (Bad file name or number) at line 500: -X    NS (see zelkam --help)",
       "zelkam: the quote file name is empty; name the quote file first, as in 'zelkam "
       "QUOTES.TXT TODAY'"},
      {"line over the limit",
       [](const fs::path& d) {
         WriteFile(d / "QUOTES.TXT", "one\r\n!\r\n" + std::string(40000, 'x') + "\r\n!\r\n");
       },
       {"quotes.txt", "today", "-"},
       "zelkam: error 5 (Illegal function call) at line 500: QUOTES.TXT TODAY - (see zelkam "
       "--help)",
       "zelkam: QUOTES.TXT: line 3 is 40000 bytes long; at most 32767 are allowed"},
      {"state field not a number",
       [](const fs::path& d) { CollectionAndState(d, "x3\r\n15\r\n"); },
       {"quotes.txt", "today", "-"},
       "zelkam: error 13 (Type mismatch) at line 521: QUOTES.TXT TODAY - (see zelkam --help)",
       "zelkam: zelkam.inf: line 1 is not a whole number (\"x3\"); correct it, or delete the file "
       "to start the rotation again at quote 1"},
      {"state number out of range",
       [](const fs::path& d) { CollectionAndState(d, "3\r\n99999999999\r\n"); },
       {"quotes.txt", "today", "-"},
       "zelkam: error 6 (Overflow) at line 521: QUOTES.TXT TODAY - (see zelkam --help)",
       "zelkam: zelkam.inf: line 2 holds a number outside -2147483648 to 2147483647 "
       "(\"99999999999\"); correct it, or delete the file to start the rotation again at quote 1"},
      {"state with one number",
       [](const fs::path& d) { CollectionAndState(d, " 3 \r\n"); },
       {"quotes.txt", "today", "-"},
       "zelkam: error 62 (Input past end of file) at line 521: QUOTES.TXT TODAY - (see zelkam "
       "--help)",
       "zelkam: zelkam.inf: holds one number where two are needed; correct it, or delete the "
       "file to start the rotation again at quote 1"},
      {"directory at the state file's name",
       [](const fs::path& d) {
         Collection(d);
         // The inner directory keeps zelkam.inf from being empty, so neither unlink nor rmdir
         // could clear it out of the way.
         fs::create_directories(d / "zelkam.inf" / "in-the-way");
       },
       {"quotes.txt", "today", "-"},
       "zelkam: error 75 (Path/File access error) at line 521: QUOTES.TXT TODAY - (see zelkam "
       "--help)",
       "zelkam: zelkam.inf: Is a directory"},
      {"collection copied to a missing TMPDIR",
       [](const fs::path&) {},
       {"/dev/zero", "today", "-"},
       "zelkam: error 76 (Path not found) at line 500: /DEV/ZERO TODAY - (see zelkam --help)",
       "zelkam: /DEV/ZERO: is not a regular file, so it is copied to $TMPDIR (/no/such/tmp): No "
       "such file or directory; set TMPDIR to a directory the run may write in, or give the "
       "collection as a regular file",
       {{"TMPDIR", "/no/such/tmp"}}},
      {"directory at the display file's name",
       [](const fs::path& d) {
         Collection(d);
         fs::create_directory(d / "TODAY.ASC");
       },
       {"quotes.txt", "today", "-"},
       "zelkam: error 75 (Path/File access error) at line 110: QUOTES.TXT TODAY - (see zelkam "
       "--help)",
       "zelkam: TODAY.ASC: Is a directory"},
  };
  return cases;
}

class FailureLines : public ::testing::TestWithParam<RealFailure> {};

// Splits at newlines and keeps empty lines, but drops a tail that no newline ends: "a\n\nb" gives
// "a" and "". Empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The condition itself sets `end` before the body uses it, and each round starts one past the
  // newline just found.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Each row gets a directory and a run of its own, so no state file or display file carries over
// from one row to the next.
TEST_P(FailureLines, FollowTheErrorScreensLines) {
  const RealFailure& c = GetParam();
  TempDir dir;
  c.arrange(dir.path());
  Options keys;
  keys.terminal = keys.press_keys = true;  // a key ends the error screen's pause
  keys.env = c.env;
  const Outcome r = RunZelkam(dir.path(), c.args, keys);
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> lines = Lines(r.err);
  // This has to be an ASSERT: it leaves the test at once, where the indexing below would otherwise
  // reach outside a short vector.
  ASSERT_GE(lines.size(), 5u) << r.err;  // the screen's lines, the summary, the advice
  EXPECT_TRUE(lines[0].starts_with("An ERROR has occurred at line ")) << r.err;
  // Counting from the end finds the two lines however many the error screen writes before them.
  const std::string& summary = lines[lines.size() - 2];
  const std::string& advice = lines.back();
  // Only `summary` is tested for null, so a row must set both texts or neither; comparing a string
  // with a null `advice` is undefined.
  if (c.summary != nullptr) {
    EXPECT_EQ(summary, c.summary);
    EXPECT_EQ(advice, c.advice);
  } else {  // a name too long to write out in the table
    // The 300 n's come back in upper case, so three of them at the start of the name and three at
    // its end are enough to recognise it.
    EXPECT_TRUE(summary.starts_with("zelkam: error 64 (Bad file name) at line 500: NNN"))
        << summary;
    EXPECT_TRUE(advice.ends_with("NNN: File name too long")) << advice;
  }
}

// GoogleTest accepts only letters, digits and underscores in a test name, so "no arguments"
// becomes "noarguments". The names must stay distinct and not empty after this stripping.
INSTANTIATE_TEST_SUITE_P(Real, FailureLines, ::testing::ValuesIn(Cases()), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p) {
    // The cast matters because isalnum is undefined for a negative char.
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name;
});

}  // namespace
}  // namespace zelkam::e2e
