#include "text/charset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/cp437.h"

namespace zelkam {
namespace {

std::string GlyphOf(unsigned char byte) {
  std::string out;
  AppendGlyph(out, byte, GlyphEncoding::kUtf8);
  return out;
}

// glibc maps the control range to controls; a PC screen shows glyphs there, and the program
// follows the screen, except for the bytes a terminal, a line or a reader acts on.
TEST(Charset, ControlRangeGlyphsFollowTheProgramsOwnTable) {
  const std::string acting = {0, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 19, 24, 26, 27, 0x7F};
  std::vector<int> control_range;
  for (int b = 0; b < 0x20; ++b) control_range.push_back(b);
  control_range.push_back(0x7F);
  for (const int b : control_range) {
    const auto byte = static_cast<unsigned char>(b);
    const bool acts = acting.find(static_cast<char>(b)) != std::string::npos;
    EXPECT_EQ(IsActingControl(byte), acts) << "byte " << b;
    const std::string glyph = GlyphOf(byte);
    const std::string raw(1, static_cast<char>(b));
    EXPECT_EQ(TextToUtf8(raw), acts ? raw : glyph) << "byte " << b;
    const std::string back = TextToCp437(glyph);
    if (b == 0) continue;  // NUL shows as a blank, and a blank stays a blank
    if (!acts) {
      EXPECT_EQ(back, raw) << "byte " << b;
      continue;
    }
    ASSERT_FALSE(back.empty()) << "byte " << b;
    for (const char c : back) EXPECT_FALSE(IsAsciiControl(static_cast<unsigned char>(c))) << b;
  }
}

TEST(Charset, ControlBytesOfTheTextItselfStay) {
  const std::string text = "\r\n\x1b[1;31mRed\x1b[0m\tTab\x07\x01";
  EXPECT_EQ(TextToCp437(text), text);  // ASCII is UTF-8 and CP437 alike
  EXPECT_EQ(TextToUtf8(text), "\r\n\x1b[1;31mRed\x1b[0m\tTab\x07\xE2\x98\xBA");  // byte 1: U+263A
}

struct StandInCase {
  const char* utf8;
  const char* cp437;
};

class StandIns : public ::testing::TestWithParam<StandInCase> {};

TEST_P(StandIns, BecomeTheirCp437Text) {
  EXPECT_EQ(TextToCp437(GetParam().utf8), GetParam().cp437);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StandIns,
    ::testing::Values(
        StandInCase{"Caf\xC3\xA9", "Caf\x82"},                // CP437 has it
        StandInCase{"\xE2\x98\xBA\xE2\x99\xA5", "\x01\x03"},  // smiley, heart: glyphs
        StandInCase{"\xE2\x80\x98x\xE2\x80\x99", "'x'"},      // single quotes
        StandInCase{"\xE2\x80\x9Cx\xE2\x80\x9D\xE2\x80\x9E", "\"x\"\""},
        StandInCase{"a\xE2\x80\x93"
                    "b\xE2\x80\x94"
                    "c",
                    "a-b-c"},                        // en and em dash
        StandInCase{"wait\xE2\x80\xA6", "wait..."},  // ellipsis
        StandInCase{"1\xC2\xA0"
                    "000\xE2\x80\xAF"
                    "0",
                    "1 000 0"},                  // no-break spaces
        StandInCase{"5 \xE2\x82\xAC", "5 EUR"},  // euro sign
        StandInCase{"\xC5\x9Bwi\xC4\x99ty \xC5\x81\xC3\xB3"
                    "d\xC5\xBA",
                    "swiety L\xA2"
                    "dz"},
        StandInCase{"\xC3\x80\xC3\xB5\xC3\xB8\xC3\xBD", "Aooy"},  // Latin-1 without CP437
        StandInCase{"\xC5\x92uvre \xC3\x9Eorn", "OEuvre Thorn"},  // two letters
        StandInCase{"\xC8\x98\xC8\x9B", "St"},                    // Romanian comma below
        StandInCase{"e\xCC\x81t\xC3\xA9", "et\x82"},              // combining accent
        StandInCase{"\xC2\xA9\xC2\xAE\xE2\x84\xA2", "(c)(R)TM"},
        StandInCase{"\xE2\x80\xA2 \xE2\x86\x92 \xE2\x86\x90 \xE2\x80\xBC", "\xF9 -> <- !!"},
        StandInCase{"\xE2\x99\xA3", "?"},               // club: byte 5 is ENQ
        StandInCase{"\xC2\x85\xC2\x9B", "??"},          // C1 controls
        StandInCase{"\xD0\x96\xF0\x9F\x98\x80", "??"},  // Cyrillic, an emoji
        StandInCase{"\xE2\x9D\xA4\xEF\xB8\x8F", "?"},   // a variation selector
        StandInCase{"a\xEF\xBB\xBF"
                    "b\xE2\x80\x8B"
                    "c",
                    "abc"}));  // zero-width characters

// No character of any plane becomes a byte that acts, so a converted text never gains a line
// end, an escape or an end-of-file marker.
TEST(Charset, NoCharacterAboveAsciiBecomesAnActingControl) {
  std::string out;
  for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    out.clear();
    AppendCp437(out, cp);
    for (const char c : out) {
      ASSERT_FALSE(IsActingControl(static_cast<unsigned char>(c)))
          << "U+" << std::hex << static_cast<std::uint32_t>(cp);
    }
  }
}

struct DecodeCase {
  const char* bytes;
  char32_t code_point;  // 0: no character
  std::size_t size;
};

class Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, TakesWellFormedSequencesOnly) {
  const std::string bytes = GetParam().bytes;
  const std::optional<Utf8Char> c = DecodeUtf8(bytes, 0);
  if (GetParam().size == 0) {
    EXPECT_FALSE(c.has_value());
    EXPECT_FALSE(IsUtf8(bytes));
    return;
  }
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->code_point, GetParam().code_point);
  EXPECT_EQ(c->size, GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Decoding,
    ::testing::Values(DecodeCase{"A", U'A', 1}, DecodeCase{"\xC3\xA9", 0xE9, 2},
                      DecodeCase{"\xE2\x80\x94", 0x2014, 3},
                      DecodeCase{"\xF0\x9F\x98\x80", 0x1F600, 4},
                      DecodeCase{"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
                      DecodeCase{"\x80", 0, 0},      // a lone continuation byte
                      DecodeCase{"\xC3", 0, 0},      // cut short
                      DecodeCase{"\xE2\x80", 0, 0},  // cut short
                      DecodeCase{"\xC3"
                                 "A",
                                 0, 0},                      // no continuation
                      DecodeCase{"\xC0\x80", 0, 0},          // overlong NUL
                      DecodeCase{"\xC1\xBF", 0, 0},          // overlong
                      DecodeCase{"\xE0\x80\xAF", 0, 0},      // overlong slash
                      DecodeCase{"\xF0\x8F\xBF\xBF", 0, 0},  // overlong
                      DecodeCase{"\xED\xA0\x80", 0, 0},      // a surrogate
                      DecodeCase{"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
                      DecodeCase{"\xF5\x80\x80\x80", 0, 0},  // never a lead byte
                      DecodeCase{"\xFF", 0, 0}));

// A text is UTF-8 only as a whole: one CP437 byte makes all of it CP437.
TEST(Charset, MixedTextIsReadAsCp437) {
  const std::string mixed = "Caf\x82 \xE2\x80\x94 ok";  // a CP437 e-acute, a UTF-8 em dash
  EXPECT_FALSE(IsUtf8(mixed));
  EXPECT_EQ(TextToCp437(mixed), mixed);
  EXPECT_EQ(TextToUtf8(mixed), "Caf\xC3\xA9 \xCE\x93\xC3\x87\xC3\xB6 ok");  // é, Γ Ç ö
  EXPECT_TRUE(IsUtf8(""));
  EXPECT_TRUE(IsUtf8("Caf\xC3\xA9"));
}

TEST(Charset, Utf8TextStaysUtf8) {
  const std::string text = "\r\nCaf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve \xF0\x9F\x98\x80";
  EXPECT_EQ(TextToUtf8(text), text);
  EXPECT_EQ(TextToUtf8("\xB0\xB1\xB2\xDB"), "\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x96\x88");
}

TEST(Charset, NamesInAnyLetterCase) {
  EXPECT_EQ(CharsetNamed("cp437"), Charset::kCp437);
  EXPECT_EQ(CharsetNamed("CP437"), Charset::kCp437);
  EXPECT_EQ(CharsetNamed("utf-8"), Charset::kUtf8);
  EXPECT_EQ(CharsetNamed("UTF8"), Charset::kUtf8);
  EXPECT_EQ(CharsetNamed("Utf-8"), Charset::kUtf8);
  for (const char* name : {"", "utf", "utf-16", "cp850", "latin1", "cp437 ", "utf_8"}) {
    EXPECT_FALSE(CharsetNamed(name).has_value()) << name;
  }
}

}  // namespace
}  // namespace zelkam
