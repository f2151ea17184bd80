#include "console/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace zelkam {
namespace {

// glibc's own CP437 table agrees with ours on every printable byte.
TEST(Cp437, PrintableBytesMatchTheSystemTable) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int b = 32; b < 256; ++b) {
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

}  // namespace
}  // namespace zelkam
