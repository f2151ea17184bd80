#include "console/cp437.h"

#include <gtest/gtest.h>

#include <string>

#include "console/ascii_stand_ins.h"

namespace zelkam {
namespace {

TEST(Cp437, ControlBytesShowAsGlyphsNeverRaw) {
  EXPECT_EQ(Cp437Glyph(0x1B), U'\u2190');  // ESC shows as an arrow
  EXPECT_EQ(Cp437Glyph(0x07), U'\u2022');  // BEL as a bullet
  EXPECT_EQ(Cp437Glyph(0x7F), U'\u2302');
  for (int b = 0; b < 256; ++b) {
    const bool control = b < 32 || b == 127;
    for (const auto encoding : {GlyphEncoding::kUtf8, GlyphEncoding::kRaw}) {
      std::string out;
      AppendGlyph(out, static_cast<unsigned char>(b), encoding);
      ASSERT_FALSE(out.empty());
      if (control) {
        for (const char c : out) {
          // Where char is signed, the bytes of a UTF-8 glyph from 0x80 up are negative and would
          // pass for controls below 32 without this cast.
          const auto u = static_cast<unsigned char>(c);
          EXPECT_FALSE(u < 32 || u == 127) << "byte " << b << " sent raw";
        }
      }
    }
  }
}

TEST(Cp437, RawTerminalGetsPrintableBytesUnchanged) {
  std::string out;
  for (const char c : std::string("A\xDB\x82")) {
    AppendGlyph(out, static_cast<unsigned char>(c), GlyphEncoding::kRaw);
  }
  EXPECT_EQ(out, "A\xDB\x82");
}

TEST(AsciiStandIns, EveryByteBecomesOnePrintableAsciiCharacter) {
  for (int b = 0; b < 256; ++b) {
    std::string out;
    AppendGlyph(out, static_cast<unsigned char>(b), GlyphEncoding::kAscii);
    ASSERT_EQ(out.size(), 1u) << "byte " << b;
    const auto c = static_cast<unsigned char>(out[0]);
    EXPECT_TRUE(c >= 32 && c < 127) << "byte " << b;
    if (b >= 32 && b < 127) {
      EXPECT_EQ(c, b);
    }
  }
  // The logo's blocks, and box lines.
  EXPECT_EQ(AsciiStandIn(0xB1), ':');
  // 0xDB is entry 91 of the high table (0xDB - 0x80), so these checks catch a row that has
  // shifted.
  EXPECT_EQ(AsciiStandIn(0xDB), '#');
  EXPECT_EQ(AsciiStandIn(0xDC), '_');
  EXPECT_EQ(AsciiStandIn(0xDF), '"');
  EXPECT_EQ(AsciiStandIn(0xC4), '-');
  EXPECT_EQ(AsciiStandIn(0xB3), '|');
}

}  // namespace
}  // namespace zelkam
