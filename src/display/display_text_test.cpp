#include "display/display_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/failure.h"
#include "core/text_limit.h"

namespace zelkam {
namespace {

const std::string kUtf8Quote =
    "\r\nCaf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve \xE2\x80\x9Cquote\xE2\x80\x9D";
const std::string kCp437Quote = "\r\nCaf\x82 - na\x8Bve \xC9\xCD\xBB";

TEST(DisplayText, WithoutAnEncodingEveryByteStays) {
  for (const std::string& text : {kUtf8Quote, kCp437Quote,
                                  "\r\n\xEF\xBB\xBF"
                                  "A" +
                                      kUtf8Quote,
                                  std::string("\r\n\x01\x1b[0m")}) {
    EXPECT_EQ(DisplayText(text, std::nullopt), text);
  }
}

TEST(DisplayText, ConvertsEachQuoteByWhatItIs) {
  EXPECT_EQ(DisplayText(kUtf8Quote, Charset::kCp437), "\r\nCaf\x82 - na\x8Bve \"quote\"");
  EXPECT_EQ(DisplayText(kCp437Quote, Charset::kCp437), kCp437Quote);
  EXPECT_EQ(DisplayText(kUtf8Quote, Charset::kUtf8), kUtf8Quote);
  EXPECT_EQ(DisplayText(kCp437Quote, Charset::kUtf8),
            "\r\nCaf\xC3\xA9 - na\xC3\xAFve \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");
}

// The collection's mark stands right after the first line end of a text gathered from its first
// line; a later quote starts with its separator's line end, so a mark there is the text's own.
TEST(DisplayText, DropsTheCollectionsByteOrderMarkInEitherEncoding) {
  const std::string first =
      "\r\n\xEF\xBB\xBF"
      "Caf\xC3\xA9\r\nline two";
  EXPECT_EQ(DisplayText(first, Charset::kCp437), "\r\nCaf\x82\r\nline two");
  EXPECT_EQ(DisplayText(first, Charset::kUtf8), "\r\nCaf\xC3\xA9\r\nline two");
  const std::string cp437_after_mark =
      "\r\n\xEF\xBB\xBF"
      "Caf\x82";
  EXPECT_EQ(DisplayText(cp437_after_mark, Charset::kCp437), "\r\nCaf\x82");
  const std::string later = "\r\n\r\n\xEF\xBB\xBFZ";
  EXPECT_EQ(DisplayText(later, Charset::kUtf8), later);
  EXPECT_EQ(DisplayText(later, Charset::kCp437), "\r\n\r\nZ");  // U+FEFF stands in as nothing
}

// The limit holds for the converted text: a box-drawing byte is three bytes of UTF-8, and the
// copyright sign's two bytes stand in as three.
TEST(DisplayText, TheLimitAppliesAfterConversion) {
  const std::size_t blocks = (kMaxTextLength - 4) / 3;  // 2 for the CR LF, 2 for "xy"
  const std::string at_limit = "\r\n" + std::string(blocks, '\xDB') + "xy";
  EXPECT_EQ(DisplayText(at_limit, Charset::kUtf8).size(), kMaxTextLength);
  const std::string over = at_limit + "z";
  EXPECT_EQ(DisplayText(over, std::nullopt), over);  // as it is, it fits
  const std::string copyright = std::string(kMaxTextLength - 2, ' ') + "\xC2\xA9";
  EXPECT_EQ(DisplayText(copyright, std::nullopt), copyright);
  for (const auto& [text, encoding] :
       {std::pair{over, Charset::kUtf8}, std::pair{copyright, Charset::kCp437}}) {
    try {
      DisplayText(text, encoding);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.error(), ErrorNumber::kIllegalFunctionCall);
    }
  }
}

}  // namespace
}  // namespace zelkam
