// Any bytes: the conversions keep every byte that acts where it was and never make another, the
// UTF-8 they write is well-formed, and CP437 written as UTF-8 comes back byte for byte; the
// collection check reads any file as such, and its report is plain ASCII lines that never echo
// the file's own bytes to a terminal.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "check/collection_check.h"
#include "testing/fake_files.h"
#include "text/charset.h"

namespace {

std::string ActingBytes(const std::string& text) {
  std::string acting;
  for (const char c : text) {
    if (zelkam::IsActingControl(static_cast<unsigned char>(c))) acting += c;
  }
  return acting;
}

void CheckConversions(const std::string& text) {
  const std::string utf8 = zelkam::TextToUtf8(text);
  const std::string cp437 = zelkam::TextToCp437(text);
  if (!zelkam::IsUtf8(utf8)) std::abort();
  if (ActingBytes(utf8) != ActingBytes(text) || ActingBytes(cp437) != ActingBytes(text)) {
    std::abort();
  }
  // CP437 comes back from its UTF-8 form, but for 0xFF, whose no-break space comes back blank.
  std::string expected = cp437;
  if (!zelkam::IsUtf8(text)) {
    if (cp437 != text) std::abort();
    for (char& c : expected) {
      if (c == '\xFF') c = ' ';
    }
  }
  if (zelkam::TextToCp437(utf8) != expected) std::abort();
}

void CheckReport(const std::string& bytes, std::optional<zelkam::Charset> encoding) {
  zelkam::testing::FakeFiles files;
  files.Put("Q.TXT", bytes);
  const zelkam::CheckOutcome outcome = zelkam::CheckCollection(files, "Q.TXT", "Q.TXT", encoding);
  if (!outcome.error.empty() || outcome.status > 1 || !outcome.report.starts_with("Q.TXT: ")) {
    std::abort();
  }
  for (const char c : outcome.report) {
    if (c != '\n' && (c < 0x20 || c > 0x7E)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckConversions(bytes);
  CheckReport(bytes, std::nullopt);
  if (size < 4096) CheckReport(bytes, zelkam::Charset::kUtf8);
  return 0;
}
