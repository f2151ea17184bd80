// The real binary on an 80x25 pseudo-terminal, its output read back through a small terminal
// emulator as a person would see it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/ascii_stand_ins.h"
#include "core/version.h"
#include "harness.h"
#include "screen_emulator.h"
#include "screens/banner.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Chunks = std::vector<std::pair<double, std::string>>;

// Feeds the chunks, and keeps the screen as it stood before the first quiet spell of at least
// `gap` seconds (the banner's hold, the sweep and the pause).
ScreenEmulator ScreenBeforeFirstGap(const Chunks& chunks, double gap, int rows = 25,
                                    int columns = 80) {
  ScreenEmulator screen(rows, columns);
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    screen.Feed(chunks[i].second);
    if (i + 1 < chunks.size() && chunks[i + 1].first - chunks[i].first >= gap) break;
  }
  return screen;
}

class OnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(fs::path(ZELKAM_EXAMPLES) / "QUOTES.TXT", dir.path() / "QUOTES.TXT");
    options.terminal = options.press_keys = options.stdout_on_terminal = true;
    options.screen = &chunks;
  }
  TempDir dir;
  Options options;
  Chunks chunks;
};

// The locales a terminal meets: UTF-8, the C locale of a bare container or an ssh session
// without locale (a UTF-8 terminal nonetheless), and none at all.
using Environment = std::vector<std::pair<std::string, std::string>>;
class OnTerminalInLocale : public OnTerminal, public ::testing::WithParamInterface<Environment> {};

TEST_P(OnTerminalInLocale, BannerThenCompletionAsAPersonSeesThem) {
  options.env = GetParam();
  const Outcome r = RunZelkam(dir.path(), {"QUOTES.TXT", "TODAY", "BCYAN"}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  const ScreenEmulator banner = ScreenBeforeFirstGap(chunks, 0.3);
  const auto& logo = LogoRows();
  const int colours[] = {11, 10, 12, 13, 14, 14};
  for (int i = 0; i < kLogoRows; ++i) {
    EXPECT_EQ(banner.RowText(4 + i), Utf8Glyphs(logo[i])) << "logo row " << i + 1;
    EXPECT_EQ(banner.Cell(4 + i, 3).foreground, colours[i]) << "logo row " << i + 1;
    EXPECT_EQ(banner.Cell(4 + i, 3).background, 0);
  }
  EXPECT_NE(banner.RowText(8).find("Version " + std::string(kProgramVersion)), std::string::npos);
  EXPECT_EQ(banner.CursorRow(), 11);
  EXPECT_EQ(banner.CursorColumn(), 1);

  ScreenEmulator end;
  for (const auto& chunk : chunks) end.Feed(chunk.second);
  EXPECT_EQ(end.RowText(21),
            std::string(25, ' ') + "Zelkam Generation Completed" + std::string(28, ' '));
  EXPECT_EQ(end.Cell(21, 26).foreground, 13);
  EXPECT_EQ(end.Cell(22, 1).foreground, 7);
  EXPECT_EQ(end.CursorRow(), 23);
  EXPECT_EQ(end.CursorColumn(), 1);
  for (int row = 1; row <= 20; ++row) EXPECT_EQ(end.RowText(row), std::string(80, ' ')) << row;
}

INSTANTIATE_TEST_SUITE_P(Locales, OnTerminalInLocale,
                         ::testing::Values(Environment{{"LANG", "C.UTF-8"}},
                                           Environment{{"LC_ALL", "C"}},
                                           Environment{{"LANG", ""}}));

// A terminal of another size shows the screen from its top left: what fits, and no fragments
// of what does not (the shell's prompt then stands on an empty row).
class OnTerminalOfSize : public OnTerminal,
                         public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(OnTerminalOfSize, ShowsWhatFitsAtTheTopLeft) {
  const auto [rows, columns] = GetParam();
  options.rows = rows;
  options.columns = columns;
  const Outcome r = RunZelkam(dir.path(), {"QUOTES.TXT", "TODAY", "BCYAN"}, options);
  ASSERT_EQ(r.status, 0) << r.err;

  const ScreenEmulator banner = ScreenBeforeFirstGap(chunks, 0.3, rows, columns);
  const auto& logo = LogoRows();
  const std::size_t shown = std::min(columns, 80);
  const std::string beyond(static_cast<std::size_t>(columns) - shown, ' ');
  for (int row = 1; row <= rows; ++row) {
    const bool logo_row = row >= 4 && row < 4 + kLogoRows;
    const std::string line = logo_row ? logo[row - 4].substr(0, shown) : std::string(shown, ' ');
    EXPECT_EQ(banner.RowText(row), Utf8Glyphs(line) + beyond) << "row " << row;
  }

  ScreenEmulator end(rows, columns);
  for (const auto& chunk : chunks) end.Feed(chunk.second);
  end.Feed("RC=0");  // the shell's prompt, where the run left the cursor
  const int prompt_row = std::min(rows, 23);
  for (int row = 1; row <= rows; ++row) {
    std::string expected(static_cast<std::size_t>(columns), ' ');
    if (row == prompt_row) expected.replace(0, 4, "RC=0");
    if (row == 21) expected.replace(25, 27, "Zelkam Generation Completed");
    EXPECT_EQ(end.RowText(row), expected) << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, OnTerminalOfSize,
                         ::testing::Values(std::pair{10, 40}, std::pair{20, 80},
                                           std::pair{30, 100}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" +
                                  std::to_string(info.param.second);
                         });

// A terminal in another character set, in a locale made for the test (localedef into the
// temporary directory, found through LOCPATH): raw CP437 bytes for IBM437, and ASCII stand-ins
// for Latin-1, which has no block characters.
class InCharacterSet : public OnTerminal, public ::testing::WithParamInterface<std::string> {};

TEST_P(InCharacterSet, TheLogoIsSentInGlyphsItCanShow) {
  const std::string charmap = GetParam();
  const fs::path locales = dir.path() / "locales";
  const std::string name = "en_US." + charmap;
  const std::string make =
      "localedef -i en_US -f " + charmap + " '" + (locales / name).string() + "' > /dev/null 2>&1";
  fs::create_directory(locales);
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "cannot make the locale " << name;
  options.env = {{"LOCPATH", locales.string()}, {"LC_ALL", name}};
  const Outcome r = RunZelkam(dir.path(), {"QUOTES.TXT", "TODAY", "BCYAN"}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string shown;
  for (const auto& chunk : chunks) shown += chunk.second;
  for (const std::string& row : LogoRows()) {
    std::string expected = row;
    if (charmap != "IBM437") {
      for (char& c : expected) c = AsciiStandIn(static_cast<unsigned char>(c));
    }
    EXPECT_NE(shown.find(expected), std::string::npos) << expected;
  }
  if (charmap != "IBM437") {
    for (const char c : shown) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
  }
}

INSTANTIATE_TEST_SUITE_P(Charmaps, InCharacterSet, ::testing::Values("IBM437", "ISO-8859-1"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, '-');
                           return name;
                         });

TEST_F(OnTerminal, ErrorScreenAsAPersonSeesIt) {
  const Outcome r = RunZelkam(dir.path(), {"missing.txt", "out", "-"}, options);
  EXPECT_EQ(r.status, 1);
  // On a terminal the screen is the report; what stays after it is the summary and the advice.
  EXPECT_EQ(r.err,
            "zelkam: error 53 (File not found) at line 500 (see man zelkam, ERRORS)\n"
            "zelkam: missing.txt: No such file or directory; check the name and the\n"
            "zelkam: directory the run starts in\n");

  ScreenEmulator screen;
  for (const auto& chunk : chunks) screen.Feed(chunk.second);
  // The second bell sounds when the pause is over: the screen as it stood during the pause.
  ASSERT_EQ(screen.screens_at_bell().size(), 2u);
  const auto& shown = screen.screens_at_bell()[1];
  const std::string blank(80, ' ');
  EXPECT_EQ(shown[11], "  An ERROR has occurred at line  500 : check Zelkam documentation!" +
                           std::string(14, ' '));
  EXPECT_EQ(shown[13], std::string(24, ' ') + "Error number  53 " + std::string(39, ' '));
  EXPECT_EQ(shown[15].substr(0, 61),
            "  File Not Found Error: probably mistake in path or file name");
  EXPECT_EQ(shown[17].substr(0, 47), "  Current Command Line: MISSING.TXT OUT -      ");
  // Then it is cleared.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen.RowText(row), blank) << row;
}

// In a shell, standard error is the terminal too: once the error screen has cleared, what stays
// on it is the summary and what to do, and nothing else.
TEST_F(OnTerminal, TheSummaryAndTheAdviceStayAfterTheErrorScreen) {
  options.stderr_on_terminal = true;
  const Outcome r = RunZelkam(dir.path(), {"missing.txt", "out", "-"}, options);
  EXPECT_EQ(r.status, 1);
  ScreenEmulator screen;
  for (const auto& chunk : chunks) screen.Feed(chunk.second);
  ASSERT_EQ(screen.screens_at_bell().size(), 2u);
  EXPECT_EQ(screen.screens_at_bell()[1][11].substr(0, 32), "  An ERROR has occurred at line ");
  std::string left;  // the rows that hold anything, without their trailing blanks
  for (int row = 1; row <= 25; ++row) {
    std::string text = screen.RowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty()) left += text + "|";
  }
  // Each line fits a row: none is wrapped by the terminal.
  EXPECT_EQ(left,
            "zelkam: error 53 (File not found) at line 500 (see man zelkam, ERRORS)|"
            "zelkam: missing.txt: No such file or directory; check the name and the|"
            "zelkam: directory the run starts in|");
}

// The C1 controls of a command line (U+009B, the CSI, in UTF-8 and as the lone byte 0x9B) reach
// the terminal as something shown, in every locale: as its UTF-8 (a "?" for the character, the
// CP437 glyph for the lone byte), and in a Latin-1 locale, where the bytes 0x80-0x9F are controls
// themselves, as ASCII.
struct C1Locale {
  const char* name;
  bool latin1;  // the terminal's character set is ISO-8859-1 (a locale made for the test)
};

void PrintTo(const C1Locale& locale, std::ostream* os) { *os << locale.name; }

class C1OnTerminal : public OnTerminal, public ::testing::WithParamInterface<C1Locale> {};

// Every C1 control the terminal would see: byte 0x80-0x9F in Latin-1, a well-formed U+0080-U+009F
// or a byte of no well-formed sequence in UTF-8.
int C1Controls(const std::string& bytes, bool latin1) {
  int found = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (latin1 || b < 0x80) {
      found += b >= 0x80 && b <= 0x9F;
      ++i;
      continue;
    }
    const std::size_t size = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    bool whole = size != 0 && i + size <= bytes.size();
    for (std::size_t k = 1; whole && k < size; ++k) {
      whole = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
    }
    if (!whole) {
      ++found;  // a stray byte: what a terminal makes of it is its own affair
      ++i;
      continue;
    }
    found += size == 2 && b == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) <= 0x9F;
    i += size;
  }
  return found;
}

TEST_P(C1OnTerminal, NeverReachTheTerminalRaw) {
  const C1Locale& locale = GetParam();
  if (locale.latin1) {
    const fs::path locales = dir.path() / "locales";
    fs::create_directories(locales);
    const std::string make = "localedef -i en_US -f ISO-8859-1 " +
                             (locales / "en_US.ISO-8859-1").string() + " > /dev/null 2>&1";
    if (::system(make.c_str()) != 0) GTEST_SKIP() << "needs localedef and the en_US source";
    options.env = {{"LOCPATH", locales.string()}, {"LANG", "en_US.ISO-8859-1"}};
  } else {
    options.env = {{"LANG", locale.name}};
  }
  const Outcome r = RunZelkam(dir.path(),
                              {"q\xC2\x9B.txt",
                               "\x9B"
                               "2J",
                               "-"},
                              options);
  EXPECT_EQ(r.status, 1);
  std::string shown_bytes;
  for (const auto& chunk : chunks) shown_bytes += chunk.second;
  EXPECT_EQ(C1Controls(shown_bytes, locale.latin1), 0);
  if (!locale.latin1) {
    ScreenEmulator screen;
    screen.Feed(shown_bytes);
    ASSERT_EQ(screen.screens_at_bell().size(), 2u);
    EXPECT_EQ(screen.screens_at_bell()[1][17].substr(0, 37),
              "  Current Command Line: Q?.TXT \u00A22J -");  // 0x9B shows as its glyph
  }
  // Standard error, which a terminal shows too, has them as escapes.
  EXPECT_NE(r.err.find("q\\xC2\\x9B.txt: No such file"), std::string::npos) << r.err;
  EXPECT_EQ(C1Controls(r.err, false), 0) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Locales, C1OnTerminal,
    ::testing::Values(C1Locale{"C.UTF-8", false}, C1Locale{"C", false}, C1Locale{"latin1", true}),
    [](const auto& info) {
      return std::string(info.param.latin1 ? "Latin1" : info.param.name[1] ? "Utf8" : "C");
    });

// The warning of an unknown colour keyword comes once the show is over, below what it left, in
// the terminal's own colours; never over the screen.
TEST_F(OnTerminal, TheWarningComesAfterTheShow) {
  options.stderr_on_terminal = true;
  const Outcome r = RunZelkam(dir.path(), {"QUOTES.TXT", "TODAY", "PURPLE"}, options);
  EXPECT_EQ(r.status, 0);
  std::string shown;
  for (const auto& chunk : chunks) shown += chunk.second;
  const std::size_t warning = shown.find("zelkam: warning: PURPLE");
  ASSERT_NE(warning, std::string::npos) << shown;
  EXPECT_EQ(shown.rfind("Zelkam Generation Completed"),
            shown.rfind("Zelkam Generation Completed", warning))
      << "nothing of the show after the warning";
  EXPECT_TRUE(shown.substr(0, warning).ends_with("\x1b[0m")) << "in the terminal's colours";
  ScreenEmulator screen;
  screen.Feed(shown);
  EXPECT_NE(screen.RowText(21).find("Zelkam Generation Completed"), std::string::npos);
  EXPECT_TRUE(screen.RowText(23).starts_with("zelkam: warning: PURPLE is no colour keyword"))
      << screen.RowText(23);
  EXPECT_TRUE(screen.RowText(24).starts_with("zelkam: BCYAN, BWHITE, BRED); TODAY.ANS is yellow"));
}

TEST_F(OnTerminal, QuietRunHasNoPause) {
  options.press_keys = false;
  const Outcome r = RunZelkam(dir.path(), {"QUOTES.TXT", "TODAY", "-"}, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_LT(r.elapsed, 2s);
}

// A terminal nobody types on (a board's event runner gives one) is a screen: the pause waits.
TEST_F(OnTerminal, ThePauseWaitsItsTimeWhenNobodyTypes) {
  options.press_keys = false;
  const Outcome r = RunZelkam(dir.path(), {"QUOTES.TXT", "TODAY"}, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_GE(r.elapsed, 3.6s);  // 0.2 s + 0.5 s + 3 s, less some slack for the clock
  EXPECT_LT(r.elapsed, 15s);
}

// Without a terminal nobody sees the show: no hold, no tone, no pause, failing or not.
TEST(Timing, WithoutAScreenNothingWaits) {
  TempDir dir;
  fs::copy_file(fs::path(ZELKAM_EXAMPLES) / "QUOTES.TXT", dir.path() / "QUOTES.TXT");
  const Outcome full = RunZelkam(dir.path(), {"QUOTES.TXT", "TODAY"});
  EXPECT_EQ(full.status, 0);
  EXPECT_LT(full.elapsed, 2s);
  const Outcome failing = RunZelkam(dir.path(), {"MISSING.TXT", "TODAY"});
  EXPECT_EQ(failing.status, 1);
  EXPECT_LT(failing.elapsed, 2s);  // the error screen's wait is 7 s
  EXPECT_NE(failing.err.find("Error number  53"), std::string::npos);
}

// A terminal that cannot show the screen counts as none: nothing drawn, nothing waited for,
// and the report on standard error.
class TerminalWithoutScreen : public ::testing::TestWithParam<std::string> {};

TEST_P(TerminalWithoutScreen, IsTreatedAsNoScreen) {
  TempDir dir;
  Options options;
  options.terminal = options.stdout_on_terminal = true;
  Chunks chunks;
  options.screen = &chunks;
  options.env = {{"TERM", GetParam()}};
  const Outcome r = RunZelkam(dir.path(), {"MISSING.TXT", "TODAY"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_LT(r.elapsed, 2s);
  std::string shown;
  for (const auto& chunk : chunks) shown += chunk.second;
  EXPECT_EQ(shown, "");
  EXPECT_NE(r.err.find("An ERROR has occurred at line  500 "), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Term, TerminalWithoutScreen, ::testing::Values("dumb", ""),
                         [](const auto& info) {
                           return info.param.empty() ? std::string("unset") : info.param;
                         });

}  // namespace
}  // namespace zelkam::e2e
