/*
 * Goes through the text one UTF-8 character at a time, copying it or writing each of its bytes as
 * an escape.
 */
#include "text/log_text.h"

#include "text/charset.h"

namespace zelkam {
namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

void AppendEscape(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0xF];
}

}  // namespace

std::string LogText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::optional<Utf8Char> c = DecodeUtf8(text, pos);
    // A failed decode moves on by one byte, so a valid character right after a bad byte is still
    // recognised.
    const std::size_t size = c ? c->size : 1;
    if (!c || IsControlCharacter(c->code_point)) {
      for (std::size_t i = pos; i < pos + size; ++i) {
        AppendEscape(out, static_cast<unsigned char>(text[i]));
      }
    } else {
      out.append(text, pos, size);
    }
    pos += size;
  }
  return out;
}

}  // namespace zelkam
