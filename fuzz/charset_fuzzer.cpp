// Any bytes: the conversions keep every byte that acts where it was and never make another, the
// UTF-8 they write is well-formed, and CP437 written as UTF-8 comes back byte for byte; the
// collection check reads any file as such, and its report is plain ASCII lines that never echo
// the file's own bytes to a terminal. The same bytes also give the check a name, a zelkam.inf
// and a collection: whatever they hold, the report and the error are well-formed UTF-8 lines
// without a C0 or C1 control but the line end.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// The check's report, each line ended by LF, and its outcome.
std::pair<std::string, zelkam::CheckOutcome> Checked(zelkam::Files& files, const std::string& name,
                                                     const zelkam::CheckSettings& settings) {
  std::string report;
  const zelkam::CheckOutcome outcome =
      zelkam::CheckCollection(files, name, name, settings, [&](std::string_view line) {
        report += line;
        report += '\n';
      });
  return {report, outcome};
}

void CheckReport(const std::string& bytes, const zelkam::CheckSettings& settings) {
  zelkam::testing::FakeFiles files;
  files.Put("Q.TXT", bytes);
  const auto [report, outcome] = Checked(files, "Q.TXT", settings);
  // The summary is the last line.
  const std::size_t last = report.rfind('\n', report.size() - 2);
  if (!outcome.error.empty() || outcome.status > 1 ||
      report.compare(last == std::string::npos ? 0 : last + 1, 7, "Q.TXT: ") != 0) {
    std::abort();
  }
  for (const char c : report) {
    if (c != '\n' && (c < 0x20 || c > 0x7E)) std::abort();
  }
}

// Well-formed UTF-8 lines, each ended by LF, without another control character.
bool IsQuietLines(const std::string& text) {
  if (!text.empty() && !text.ends_with('\n')) return false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::optional<zelkam::Utf8Char> c = zelkam::DecodeUtf8(text, pos);
    if (!c || (c->code_point != '\n' && zelkam::IsControlCharacter(c->code_point))) return false;
    pos += c->size;
  }
  return true;
}

// The bytes after a two-byte header: the name (up to 31 bytes, as the first byte's low bits
// say), zelkam.inf (as long as the second byte says), the collection (the rest). The first
// byte's high bits leave out zelkam.inf (0x80) or the collection (0x40).
void CheckOutsideText(const std::string& bytes) {
  if (bytes.size() < 2) return;
  const auto header = static_cast<unsigned char>(bytes[0]);
  std::string_view rest = std::string_view(bytes).substr(2);
  const std::string name(rest.substr(0, header & 0x1F));
  rest.remove_prefix(name.size());
  const std::string state(rest.substr(0, static_cast<unsigned char>(bytes[1])));
  rest.remove_prefix(state.size());
  zelkam::testing::FakeFiles files;
  if ((header & 0x40) == 0) files.Put(name, std::string(rest));
  if ((header & 0x80) == 0) files.Put("zelkam.inf", state);
  const auto [report, outcome] = Checked(files, name, {});
  if (outcome.status > 2 || !IsQuietLines(report) || !IsQuietLines(outcome.error)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckConversions(bytes);
  CheckReport(bytes, {});
  if (size < 4096) {
    zelkam::CheckSettings settings;
    settings.format = zelkam::CollectionFormat::kFortune;
    CheckReport(bytes, settings);
    settings.format = zelkam::CollectionFormat::kZelkam;
    settings.encoding = zelkam::Charset::kUtf8;
    CheckReport(bytes, settings);
  }
  CheckOutsideText(bytes);
  return 0;
}
