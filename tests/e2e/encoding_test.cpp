// The display files' character set, through the real binary: a UTF-8 collection in every mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"
#include "screen_emulator.h"
#include "screens/banner.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;

// Written on Linux today: a byte-order mark, LF line ends, typographic punctuation.
const std::string kUtf8Collection =
    "\xEF\xBB\xBF"
    "Caf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve \xE2\x80\x9Cquote\xE2\x80\x9D\n"
    "!\n"
    "\xE2\x99\xA5 5 \xE2\x82\xAC, \xC5\x9Bwi\xC4\x99ty\xE2\x80\xA6\n"
    "!\n";
// The same collection as an old board would hold it.
const std::string kCp437Collection =
    "Caf\x82 - na\x8Bve \"quote\"\r\n!\r\n\x03 \xC9\xCD\xBB\r\n!\r\n";

class Encoding : public ::testing::Test {
 protected:
  std::string Run(const std::vector<std::string>& args) {
    const Outcome r = RunZelkam(dir.path(), args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return ReadFile(dir.path() / "TODAY.ASC");
  }
  TempDir dir;
};

TEST_F(Encoding, WithoutTheOptionEveryByteIsCopied) {
  WriteFile(dir.path() / "quotes.txt", kUtf8Collection);
  EXPECT_EQ(Run({"quotes.txt", "today", "-", "NS"}),
            "\r\n\xEF\xBB\xBF"
            "Caf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve \xE2\x80\x9Cquote\xE2\x80\x9D\r\n");
}

TEST_F(Encoding, Cp437ForTheBoardWhereverTheOptionStands) {
  WriteFile(dir.path() / "quotes.txt", kUtf8Collection);
  EXPECT_EQ(Run({"quotes.txt", "--encoding=cp437", "today", "bcyan", "-", "NS"}),
            "\r\nCaf\x82 - na\x8Bve \"quote\"\r\n");
  EXPECT_EQ(ReadFile(dir.path() / "TODAY.ANS"),
            "\x1b[1;36m\r\nCaf\x82 - na\x8Bve \"quote\"\x1b[0;38m\r\n");
  EXPECT_EQ(Run({"quotes.txt", "today", "-", "NS", "--encoding=CP437"}),
            "\r\n\r\n\x03 5 EUR, swiety...\r\n");
  // The option is no part of the command line: the rotation and the colour word are as without.
  EXPECT_EQ(ReadFile(dir.path() / "zelkam.inf"), " 2 \r\n 2 \r\n");
}

TEST_F(Encoding, Utf8ForModernScreens) {
  WriteFile(dir.path() / "quotes.txt", kUtf8Collection);
  EXPECT_EQ(Run({"--encoding=utf-8", "quotes.txt", "today", "-", "NS"}),
            "\r\nCaf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve \xE2\x80\x9Cquote\xE2\x80\x9D\r\n");
  WriteFile(dir.path() / "old.txt", kCp437Collection);
  fs::remove(dir.path() / "zelkam.inf");
  Run({"--encoding=utf8", "old.txt", "today", "-", "NS"});
  EXPECT_EQ(Run({"--encoding=utf8", "old.txt", "today", "-", "NS"}),
            "\r\n\r\n\xE2\x99\xA5 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n");
}

TEST_F(Encoding, UnknownNameIsAUsageErrorAndNothingIsDone) {
  WriteFile(dir.path() / "quotes.txt", kUtf8Collection);
  const Outcome r = RunZelkam(dir.path(), {"quotes.txt", "today", "--encoding=latin1", "-", "NS"});
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "zelkam: unknown encoding 'latin1': use cp437, utf-8 (or utf8)\n");
  EXPECT_FALSE(fs::exists(dir.path() / "zelkam.inf"));
  EXPECT_FALSE(fs::exists(dir.path() / "TODAY.ASC"));
}

TEST_F(Encoding, TheErrorScreenShowsTheCommandLineWithoutTheOption) {
  Options keys;
  keys.terminal = keys.press_keys = true;  // a key ends the error screen's pause
  const Outcome r =
      RunZelkam(dir.path(), {"missing.txt", "--encoding=utf-8", "out", "-", "NS"}, keys);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Current Command Line: MISSING.TXT OUT - NS\n"), std::string::npos) << r.err;
}

// The logo is shown when the command line is long enough; the option must not make it so.
TEST_F(Encoding, TheOptionDoesNotCountForTheLogo) {
  WriteFile(dir.path() / "Q.TX", kUtf8Collection);
  const auto shows_logo = [&](const std::vector<std::string>& args) {
    std::vector<std::pair<double, std::string>> chunks;
    Options terminal;
    terminal.terminal = terminal.press_keys = terminal.stdout_on_terminal = true;
    terminal.screen = &chunks;
    EXPECT_EQ(RunZelkam(dir.path(), args, terminal).status, 0);
    std::string shown;
    for (const auto& chunk : chunks) shown += chunk.second;
    return shown.find(Utf8Glyphs(LogoRows()[0])) != std::string::npos;
  };
  EXPECT_TRUE(shows_logo({"Q.TX", "OUT"}));                // 8 bytes
  EXPECT_FALSE(shows_logo({"Q.TX", "--encoding=cp437"}));  // 4 bytes, as without the option
}

}  // namespace
}  // namespace zelkam::e2e
