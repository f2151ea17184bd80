#include "rotation/quote_extraction.h"

#include <gtest/gtest.h>

#include "core/failure.h"
#include "testing/fake_files.h"

namespace zelkam {
namespace {

std::string Extract(const std::string& bytes, std::int32_t index) {
  testing::FakeFiles files;
  files.Put("Q", bytes);
  return QuoteTextOf(files, "Q", index);
}

TEST(QuoteExtraction, BuildsTheSelectedQuotesLayout) {
  const std::string abc = "A\r\nB\r\n!\r\nC\r\n!\r\n";
  const std::string bang_bang = "!\r\n!\r\nX\r\n!\r\n";
  const struct {
    std::string bytes;
    std::int32_t index;
    std::string text;
  } cases[] = {
      {abc, 1, "\r\nA\r\nB"},
      {abc, 2, "\r\n\r\nC"},
      {"A\r\nB\r\n", 1, "\r\nA\r\nB"},  // no separator at all
      {bang_bang, 2, "\r\n"},           // an empty quote after the first
      {bang_bang, 1, ""},               // an empty first quote
      {bang_bang, 3, "\r\n\r\nX"},
      {abc, -4, "\r\n"},  // no separator -4: what follows the last one
      {abc, 3, "\r\n"},
      {"A\r\n\r\nB\r\n\r\n", 2, "\r\n\r\nB"},  // an empty line is a separator
      {"A\nB\n!\nC\n", 2, "\r\n\r\nC"},        // written with CR LF whatever was read
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Extract(c.bytes, c.index), c.text) << c.bytes << " #" << c.index;
  }
}

void ExpectTooLong(const std::string& bytes, std::int32_t index) {
  try {
    Extract(bytes, index);
    ADD_FAILURE() << "no failure for quote " << index;
  } catch (const Failure& f) {
    EXPECT_EQ(f.error(), ErrorNumber::kIllegalFunctionCall);
  }
}

TEST(QuoteExtraction, QuoteTextKeepsTheTextLimitEvenWhenPassedOver) {
  // Two lines whose quote text (CR LF before each) is 1 byte over the limit.
  const std::string half(16382, 'x');
  const std::string big = half + "\r\n" + half + "\r\n";  // 2 + 16382 + 2 + 16382 bytes
  ExpectTooLong(big + "!\r\nsmall\r\n!\r\n", 1);
  ExpectTooLong(big + "!\r\nsmall\r\n!\r\n", 2);  // quote 1 is only passed over
  // Exactly at the limit is fine.
  const std::string fits = half.substr(1) + "\r\n" + half + "\r\n!\r\n";
  EXPECT_EQ(Extract(fits, 1).size(), 32767u);
}

}  // namespace
}  // namespace zelkam
