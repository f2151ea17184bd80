#include "console/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cctype>
#include <clocale>
#include <string>

#include "console/ascii_stand_ins.h"

namespace zelkam {
namespace {

// glibc's own CP437 table agrees with ours on every printable byte.
TEST(Cp437, PrintableBytesMatchTheSystemTable) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int b = 32; b < 256; ++b) {
    // Left out because iconv passes 127 through as the DEL control, whereas the screen table gives
    // it a visible glyph, U+2302.
    if (b == 127) continue;
    char in = static_cast<char>(b);
    char out[8] = {};
    char* in_ptr = &in;
    char* out_ptr = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    ASSERT_NE(iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left), static_cast<std::size_t>(-1));
    std::string ours;
    AppendGlyph(ours, static_cast<unsigned char>(b), GlyphEncoding::kUtf8);
    // iconv moves out_ptr past the last byte it wrote, so the range from out to out_ptr is exactly
    // the converted glyph.
    EXPECT_EQ(ours, std::string(out, out_ptr)) << "byte " << b;
  }
  iconv_close(cd);
}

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
          // Where char is signed, bytes from 0x80 up are negative and would count as below 32
          // without this cast.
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
  EXPECT_EQ(AsciiStandIn(0xDB), '#');
  EXPECT_EQ(AsciiStandIn(0xDC), '_');
  EXPECT_EQ(AsciiStandIn(0xDF), '"');
  EXPECT_EQ(AsciiStandIn(0xC4), '-');
  EXPECT_EQ(AsciiStandIn(0xB3), '|');
}

// Where glibc's transliteration turns a glyph into one letter, the stand-in is that letter.
TEST(AsciiStandIns, LettersAgreeWithTheSystemsTransliteration) {
  // Copied into a string because a later setlocale call may overwrite the buffer the returned
  // pointer refers to.
  const std::string old_locale = std::setlocale(LC_CTYPE, nullptr);
  // glibc's transliteration depends on LC_CTYPE, so the locale is fixed for the test and put back
  // at the end.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  iconv_t cd = iconv_open("ASCII//TRANSLIT", "UTF-8");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int letters = 0;
  for (int b = 128; b < 256; ++b) {
    std::string glyph;
    AppendGlyph(glyph, static_cast<unsigned char>(b), GlyphEncoding::kUtf8);
    char out[8] = {};
    char* in_ptr = glyph.data();
    char* out_ptr = out;
    std::size_t in_left = glyph.size();
    std::size_t out_left = sizeof out;
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) continue;
    if (out_ptr - out == 1 && std::isalpha(static_cast<unsigned char>(out[0]))) {
      EXPECT_EQ(AsciiStandIn(static_cast<unsigned char>(b)), out[0]) << "byte " << b;
      ++letters;
    }
  }
  iconv_close(cd);
  std::setlocale(LC_CTYPE, old_locale.c_str());
  // Keeps the test from passing emptily if the system transliterates hardly anything.
  EXPECT_GT(letters, 30);  // the accented letters at least
}

}  // namespace
}  // namespace zelkam
