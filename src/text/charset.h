// The character sets of the display files: UTF-8 read with its validity, Unicode written as CP437
// (with a close stand-in for what CP437 lacks), and CP437 written as UTF-8.
//
// The tables are the program's own (the glyphs of console/cp437.h and the stand-ins of
// cp437_stand_ins.h), not iconv's: iconv's transliteration depends on the locale, and iconv maps
// the control range to controls where a PC screen shows glyphs. The same text therefore always
// converts to the same bytes, whatever the locale.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/ascii.h"

namespace zelkam {

enum class Charset { kCp437, kUtf8 };

// "cp437", "utf-8" or "utf8", in any letter case; nullopt for any other name.
std::optional<Charset> CharsetNamed(std::string_view name);
// The accepted names, as a usage message lists them.
inline constexpr std::string_view kCharsetNames = "cp437, utf-8 (or utf8)";

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

struct Utf8Char {
  char32_t code_point;
  std::size_t size;  // 1 to 4 bytes
};

// The character whose UTF-8 form starts at text[pos] (pos < text.size()), or nullopt when the
// bytes there are no well-formed UTF-8: a lone continuation byte, a sequence cut short, an
// overlong form, a surrogate, a value past U+10FFFF, or a byte that never starts one.
std::optional<Utf8Char> DecodeUtf8(std::string_view text, std::size_t pos);

inline constexpr char32_t kLastC1Control = 0x9F;  // U+0080-U+009F: the C1 controls

// Unicode's control characters (general category Cc): ASCII's controls and the C1 controls. A
// terminal acts on them instead of showing them, the C1 ones as UTF-8 and, in an 8-bit character
// set, as single bytes (0x9B is CSI).
constexpr bool IsControlCharacter(char32_t code_point) {
  return code_point < 0x80 ? IsAsciiControl(static_cast<unsigned char>(code_point))
                           : code_point <= kLastC1Control;
}

// True when the whole of `text` is well-formed UTF-8 (an empty or all-ASCII text is).
bool IsUtf8(std::string_view text);

// The control-range bytes that a terminal or a line acts on, or that a reader takes for the end
// of a file: NUL, ENQ, BEL, BS, TAB, LF, VT, FF, CR, SO, SI, DC1, DC3, CAN, SUB (26), ESC and
// DEL. Converted text keeps these as they are and never makes one from a glyph.
bool IsActingControl(unsigned char byte);

// Appends `code_point` as CP437 bytes:
// - below U+0080: its own byte, controls included (a quote's ESC sequences keep working);
// - a character that CP437 shows (the upper 128 glyphs, the glyphs of the control range such as
//   U+263A for byte 1): that byte, unless it is an acting control;
// - otherwise its stand-in (U+015B as "s", U+2014 as "-", U+20AC as "EUR", U+0301 as nothing),
//   or "?" when it has none (C1 controls, scripts CP437 does not have).
// No stand-in holds a control-range byte.
void AppendCp437(std::string& out, char32_t code_point);

// Appends the CP437 byte as UTF-8: printable ASCII and the acting controls as they are, the other
// control-range bytes and the upper 128 as the UTF-8 form of their glyphs (byte 1 as U+263A,
// 0x82 as U+00E9).
void AppendUtf8FromCp437(std::string& out, unsigned char byte);

// A quote's text as CP437: read as UTF-8 when it is well-formed UTF-8, each character through
// AppendCp437; otherwise it is CP437 already and comes back unchanged.
std::string TextToCp437(std::string_view text);

// A quote's text as UTF-8: when it is well-formed UTF-8 its characters from U+0080 up stay;
// otherwise it is read as CP437 and every byte goes through AppendUtf8FromCp437. The ASCII
// bytes go through AppendUtf8FromCp437 either way, so a control-range byte that is no acting
// control (a smiley, byte 1) shows as its glyph in both cases.
std::string TextToUtf8(std::string_view text);

}  // namespace zelkam
