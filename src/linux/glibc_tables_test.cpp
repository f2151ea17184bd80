// The program's own character tables held to glibc's, which they follow except where a PC
// screen or a board needs otherwise (the control range, the no-break space): glibc's iconv is a
// system library, so the comparison lives with the rest of the Linux side.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cctype>
#include <clocale>
#include <string>
#include <vector>

#include "console/ascii_stand_ins.h"
#include "console/cp437.h"
#include "text/charset.h"

namespace zelkam {
namespace {

// What glibc's iconv makes of `in`; empty when it refuses it, which fails the test unless it
// `may_refuse`.
std::string Iconv(const char* to, const char* from, const std::string& in,
                  bool may_refuse = false) {
  iconv_t cd = iconv_open(to, from);
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from << " to " << to;
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string source = in;
  char out[16] = {};
  char* in_ptr = source.data();
  char* out_ptr = out;
  std::size_t in_left = source.size();
  std::size_t out_left = sizeof out;
  const std::size_t done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) {
    EXPECT_TRUE(may_refuse) << from << " to " << to << " refused";
    return {};
  }
  return std::string(out, out_ptr);
}

std::vector<int> PrintableAndUpperBytes() {
  std::vector<int> bytes;
  for (int b = 0x20; b <= 0x7E; ++b) bytes.push_back(b);
  for (int b = 0x80; b <= 0xFF; ++b) bytes.push_back(b);
  return bytes;
}

TEST(Charset, Cp437ToUtf8AgreesWithGlibcOnPrintableAndUpperBytes) {
  for (const int b : PrintableAndUpperBytes()) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(TextToUtf8(byte), Iconv("UTF-8", "CP437", byte)) << "byte " << b;
  }
}

// Both ways: glibc's UTF-8 form of each byte comes back as that byte, as glibc's own
// UTF-8-to-CP437 conversion has it. The one exception is deliberate: U+00A0 becomes a blank,
// because 0xFF is telnet's command byte.
TEST(Charset, Utf8ToCp437AgreesWithGlibcOnPrintableAndUpperBytes) {
  for (const int b : PrintableAndUpperBytes()) {
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = Iconv("UTF-8", "CP437", byte);
    ASSERT_FALSE(utf8.empty()) << "byte " << b;
    const std::string glibc = Iconv("CP437", "UTF-8", utf8);
    EXPECT_EQ(glibc, byte) << "byte " << b;
    EXPECT_EQ(TextToCp437(utf8), b == 0xFF ? " " : glibc) << "byte " << b;
  }
}

// glibc's own CP437 table agrees with the screen's on every printable byte.
TEST(Cp437, PrintableBytesMatchTheSystemTable) {
  for (int b = 32; b < 256; ++b) {
    if (b == 127) continue;
    std::string ours;
    AppendGlyph(ours, static_cast<unsigned char>(b), GlyphEncoding::kUtf8);
    EXPECT_EQ(ours, Iconv("UTF-8", "CP437", std::string(1, static_cast<char>(b)))) << "byte " << b;
  }
}

// Where glibc's transliteration turns a glyph into one letter, the stand-in is that letter.
TEST(AsciiStandIns, LettersAgreeWithTheSystemsTransliteration) {
  const std::string old_locale = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  int letters = 0;
  for (int b = 128; b < 256; ++b) {
    std::string glyph;
    AppendGlyph(glyph, static_cast<unsigned char>(b), GlyphEncoding::kUtf8);
    const std::string out = Iconv("ASCII//TRANSLIT", "UTF-8", glyph, /*may_refuse=*/true);
    if (out.size() == 1 && std::isalpha(static_cast<unsigned char>(out[0]))) {
      EXPECT_EQ(AsciiStandIn(static_cast<unsigned char>(b)), out[0]) << "byte " << b;
      ++letters;
    }
  }
  std::setlocale(LC_CTYPE, old_locale.c_str());
  EXPECT_GT(letters, 30);  // the accented letters at least
}

}  // namespace
}  // namespace zelkam
