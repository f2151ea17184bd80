/*
 * Tests the choice of screen and glyphs, and the terminfo lookup beneath it. The lookup is fed
 * hand-built entries in a temporary directory, then asked about the system's own database where
 * there is one. The screen and glyph rules are called with explicit values, so neither a real
 * terminal nor the locale matters.
 */
#include "linux/screen_decision.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "linux/terminfo.h"

namespace zelkam {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A compiled terminfo entry with `strings` string capabilities, of which only the cursor
// address (index 10) may be present; `extended` uses 32-bit numbers.
std::string Entry(std::size_t strings, bool has_cup, bool extended) {
  std::string bytes;
  const auto put_short = [&](int v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
  };
  const std::string names = "test|a test terminal";
  put_short(extended ? 01036 : 0432);
  put_short(static_cast<int>(names.size() + 1));
  put_short(3);  // booleans
  put_short(2);  // numbers
  put_short(static_cast<int>(strings));
  put_short(8);  // string table
  bytes += names + '\0';
  bytes += std::string(3, '\1');
  // The header, names and booleans take 12 + 21 + 3 = 36 bytes, already even, so these names need
  // no pad; names of another length might.
  if (bytes.size() % 2 != 0) bytes += '\0';
  bytes += std::string(2 * (extended ? 4 : 2), '\x50');
  // An offset of -1 marks an absent string; offset 0 is present, as it points at the start of the
  // table.
  for (std::size_t i = 0; i < strings; ++i) put_short(i == 10 && has_cup ? 0 : -1);
  bytes += "\x1b[%d\0\0\0\0"s.substr(0, 8);
  return bytes;
}

class Terminfo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("zelkam-terminfo-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& sub, const std::string& name, const std::string& bytes) {
    fs::create_directories(dir_ / sub);
    // The temporary stream closes at the end of the statement, so the whole entry is on disk
    // before Ask reads it.
    std::ofstream(dir_ / sub / name, std::ios::binary) << bytes;
  }
  std::optional<bool> Ask(const std::string& term) {
    return TerminalCanPositionCursor(term, {dir_.string()});
  }
  fs::path dir_;
};

TEST_F(Terminfo, CursorAddressingIsReadFromTheEntry) {
  Write("a", "able", Entry(40, true, false));
  Write("u", "unable", Entry(40, false, false));
  // Reading these numbers as 16-bit would land 4 bytes early, on string 8, which is absent, and
  // answer false.
  Write("w", "wide", Entry(40, true, true));
  Write("s", "short", Entry(5, false, false));  // too few strings to have one
  // The code of 'h' is 0x68; no directory "h" exists here, so the second place is tried.
  Write("68", "hexdir", Entry(40, true, false));
  // The magic number is right, but 3 bytes are less than the 12-byte header.
  Write("b", "broken", "\x1a\x01\x05");
  Write("g", "garbage", std::string(64, 'x'));
  EXPECT_EQ(Ask("able"), true);
  EXPECT_EQ(Ask("unable"), false);
  EXPECT_EQ(Ask("wide"), true);
  EXPECT_EQ(Ask("short"), false);
  EXPECT_EQ(Ask("hexdir"), true);
  EXPECT_EQ(Ask("broken"), std::nullopt);
  EXPECT_EQ(Ask("garbage"), std::nullopt);
  EXPECT_EQ(Ask("missing"), std::nullopt);
  EXPECT_EQ(Ask("../a/able"), std::nullopt);  // a name, never a path
}

TEST(TerminfoOfTheSystem, DumbCannotAndXtermCan) {
  const std::vector<std::string> dirs = TerminfoDirectories();
  // Without an xterm entry the database is taken as not installed, and the answers below would
  // mean nothing.
  if (!TerminalCanPositionCursor("xterm", dirs).has_value()) GTEST_SKIP() << "no terminfo";
  EXPECT_EQ(TerminalCanPositionCursor("xterm", dirs), true);
  EXPECT_EQ(TerminalCanPositionCursor("dumb", dirs), false);
}

TEST(ScreenDecision, ATerminalThatCanPositionTheCursorIsAScreen) {
  EXPECT_FALSE(IsScreen(false, "xterm"));
  EXPECT_FALSE(IsScreen(true, nullptr));
  EXPECT_FALSE(IsScreen(true, ""));
  EXPECT_FALSE(IsScreen(true, "dumb"));
  // The lookup gives nullopt, which IsScreen turns into true; the cases above return before any
  // lookup.
  EXPECT_TRUE(IsScreen(true, "no-such-terminal-type"));  // no entry: assumed able
}

TEST(ScreenDecision, GlyphsFollowTheLocalesCharacterSet) {
  const struct {
    const char* codeset;
    GlyphEncoding encoding;
  } cases[] = {
      {"UTF-8", GlyphEncoding::kUtf8},
      {"utf8", GlyphEncoding::kUtf8},
      {"ANSI_X3.4-1968", GlyphEncoding::kUtf8},  // the C and POSIX locales
      {"IBM437", GlyphEncoding::kRaw},
      {"cp437", GlyphEncoding::kRaw},
      {"ISO-8859-1", GlyphEncoding::kAscii},
      {"KOI8-R", GlyphEncoding::kAscii},
      {"", GlyphEncoding::kAscii},
  };
  for (const auto& c : cases) EXPECT_EQ(GlyphEncodingFor(c.codeset), c.encoding) << c.codeset;
}

}  // namespace
}  // namespace zelkam
