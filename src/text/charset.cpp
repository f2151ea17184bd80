#include "text/charset.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "console/cp437.h"
#include "core/ascii.h"
#include "text/cp437_stand_ins.h"

namespace zelkam {
namespace {

constexpr char32_t kFirstNonAscii = 0x80;
constexpr char kUnknownStandIn = '?';
// U+00A0 is never written as 0xFF: telnet takes 0xFF as its command byte (IAC), and programs
// that read a file into a signed char take it for the end of the file. It becomes a blank.
constexpr unsigned char kNoBreakSpaceByte = 0xFF;

// Bit n is set when byte n (below 32) acts: NUL, ENQ, BEL, BS, TAB, LF, VT, FF, CR, SO, SI,
// DC1, DC3, CAN, SUB, ESC.
constexpr std::uint32_t kActingBelow32 =
    1u << 0 | 1u << 5 | 1u << 7 | 1u << 8 | 1u << 9 | 1u << 10 | 1u << 11 | 1u << 12 | 1u << 13 |
    1u << 14 | 1u << 15 | 1u << 17 | 1u << 19 | 1u << 24 | 1u << 26 | 1u << 27;

struct GlyphByte {
  char32_t glyph;
  unsigned char byte;
};

// The glyph table read backwards: every glyph outside ASCII that CP437 shows, with its byte,
// sorted by glyph. The bytes that must stay controls are left out, so their glyphs get
// stand-ins.
const std::vector<GlyphByte>& GlyphBytes() {
  static const std::vector<GlyphByte> table = [] {
    std::vector<GlyphByte> bytes;
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<unsigned char>(b);
      const char32_t glyph = Cp437Glyph(byte);
      if (glyph < kFirstNonAscii || IsActingControl(byte) || byte == kNoBreakSpaceByte) continue;
      bytes.push_back({glyph, byte});
    }
    std::sort(bytes.begin(), bytes.end(),
              [](const GlyphByte& a, const GlyphByte& b) { return a.glyph < b.glyph; });
    return bytes;
  }();
  return table;
}

std::optional<unsigned char> Cp437ByteOf(char32_t code_point) {
  const std::vector<GlyphByte>& table = GlyphBytes();
  const auto found =
      std::lower_bound(table.begin(), table.end(), code_point,
                       [](const GlyphByte& entry, char32_t cp) { return entry.glyph < cp; });
  if (found == table.end() || found->glyph != code_point) return std::nullopt;
  return found->byte;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// The shape of a UTF-8 sequence, told by its first byte.
struct Lead {
  std::size_t size;
  char32_t bits;      // the value bits the first byte carries
  char32_t smallest;  // a smaller value in this many bytes is an overlong form
};

std::optional<Lead> LeadOf(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return Lead{2, byte & 0x1Fu, 0x80};  // 0xC0, 0xC1: overlong
  if (byte >= 0xE0 && byte <= 0xEF) return Lead{3, byte & 0x0Fu, 0x800};
  if (byte >= 0xF0 && byte <= 0xF4) return Lead{4, byte & 0x07u, 0x10000};  // above: > U+10FFFF
  return std::nullopt;  // a continuation byte, or one no sequence starts with
}

constexpr bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }  // 10xxxxxx
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

}  // namespace

std::optional<Charset> CharsetNamed(std::string_view name) {
  if (EqualsIgnoringCase(name, "cp437")) return Charset::kCp437;
  if (EqualsIgnoringCase(name, "utf-8") || EqualsIgnoringCase(name, "utf8")) {
    return Charset::kUtf8;
  }
  return std::nullopt;
}

std::optional<Utf8Char> DecodeUtf8(std::string_view text, std::size_t pos) {
  const auto first = static_cast<unsigned char>(text[pos]);
  if (first < kFirstNonAscii) return Utf8Char{first, 1};
  const std::optional<Lead> lead = LeadOf(first);
  if (!lead.has_value() || text.size() - pos < lead->size) return std::nullopt;
  char32_t code_point = lead->bits;
  for (std::size_t i = 1; i < lead->size; ++i) {
    const auto byte = static_cast<unsigned char>(text[pos + i]);
    if (!IsContinuation(byte)) return std::nullopt;
    code_point = code_point << 6 | (byte & 0x3Fu);  // six value bits a continuation byte
  }
  if (code_point < lead->smallest || code_point > kLastCodePoint ||
      (code_point >= kFirstSurrogate && code_point <= kLastSurrogate)) {
    return std::nullopt;
  }
  return Utf8Char{code_point, lead->size};
}

bool IsUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::optional<Utf8Char> c = DecodeUtf8(text, pos);
    if (!c.has_value()) return false;
    pos += c->size;
  }
  return true;
}

bool IsActingControl(unsigned char byte) {
  return byte == kDelete || (byte < 32 && (kActingBelow32 >> byte & 1u) != 0);
}

void AppendCp437(std::string& out, char32_t code_point) {
  if (code_point < kFirstNonAscii) {
    out += static_cast<char>(code_point);
  } else if (const std::optional<unsigned char> byte = Cp437ByteOf(code_point)) {
    out += static_cast<char>(*byte);
  } else if (const std::optional<std::string_view> stand_in = Cp437StandIn(code_point)) {
    out += *stand_in;
  } else {
    out += kUnknownStandIn;
  }
}

void AppendUtf8FromCp437(std::string& out, unsigned char byte) {
  if (IsActingControl(byte)) {
    out += static_cast<char>(byte);
  } else {
    AppendGlyph(out, byte, GlyphEncoding::kUtf8);
  }
}

std::string TextToCp437(std::string_view text) {
  if (!IsUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char c = *DecodeUtf8(text, pos);
    AppendCp437(out, c.code_point);
    pos += c.size;
  }
  return out;
}

std::string TextToUtf8(std::string_view text) {
  const bool utf8 = IsUtf8(text);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (utf8 && byte >= kFirstNonAscii) {
      out += c;  // a byte of a UTF-8 character, kept
    } else {
      AppendUtf8FromCp437(out, byte);
    }
  }
  return out;
}

}  // namespace zelkam
