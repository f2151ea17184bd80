#include "text/log_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zelkam {
namespace {

TEST(LogText, EscapesEveryControlAndIllFormedByteAndNothingElse) {
  const std::pair<std::string, std::string> cases[] = {
      {"QUOTES.TXT TODAY", "QUOTES.TXT TODAY"},
      {"C:\\BBS\\Q.TXT", "C:\\BBS\\Q.TXT"},
      {"cytaty-\xC5\x9Bwiata.txt", "cytaty-\xC5\x9Bwiata.txt"},  // a valid name stays intact
      {"\xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0", "\xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0"},
      {"NO\x1B[2JFILE\a.TXT", "NO\\x1B[2JFILE\\x07.TXT"},  // C0
      {"tab\there\r\n", "tab\\x09here\\x0D\\x0A"},
      {"del\x7F", "del\\x7F"},
      {"csi\xC2\x9B"
       "2J",
       "csi\\xC2\\x9B2J"},  // U+009B, the C1 CSI as UTF-8
      {"\xC2\x80 \xC2\x9F \xC2\xA0", "\\xC2\\x80 \\xC2\\x9F \xC2\xA0"},
      {"lone\x9B"
       "2J",
       "lone\\x9B2J"},  // the single-byte CSI: no UTF-8
      {"\xC0\xAF \xE2\x82 \xED\xA0\x80", "\\xC0\\xAF \\xE2\\x82 \\xED\\xA0\\x80"},
      {std::string("nul\0!", 5), "nul\\x00!"},
  };
  for (const auto& [text, logged] : cases) {
    EXPECT_EQ(LogText(text), logged) << text;
    EXPECT_EQ(LogText(logged), logged) << "quoted twice: " << text;  // a message may quote a reason
  }
}

}  // namespace
}  // namespace zelkam
