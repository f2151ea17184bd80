#include "text/cp437_stand_ins.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "console/cp437.h"

namespace zelkam {
namespace {

struct StandIn {
  char32_t first;
  char32_t last;  // the entry covers first..last
  std::string_view text;
};

// Sorted by code point, without overlaps. The characters CP437 has are found before this table
// is asked, so an entry for one of them would never be used.
constexpr StandIn kStandIns[] = {
    {0x00A0, 0x00A0, " "},    // no-break space (0xFF would be a telnet command byte)
    {0x00A6, 0x00A6, "|"},    // broken bar
    {0x00A8, 0x00A8, "\""},   // diaeresis
    {0x00A9, 0x00A9, "(c)"},  // copyright
    {0x00AD, 0x00AD, ""},     // soft hyphen: shown only where a line breaks
    {0x00AE, 0x00AE, "(R)"},  {0x00AF, 0x00AF, "-"},  // macron
    {0x00B3, 0x00B3, "3"},    {0x00B4, 0x00B4, "'"},  // acute accent
    {0x00B8, 0x00B8, ","},                            // cedilla
    {0x00B9, 0x00B9, "1"},    {0x00BE, 0x00BE, "3/4"},
    {0x00DE, 0x00DE, "Th"},   {0x00FE, 0x00FE, "th"},
    {0x0132, 0x0132, "IJ"},   {0x0133, 0x0133, "ij"},
    {0x0149, 0x0149, "'n"},   {0x0152, 0x0152, "OE"},
    {0x0153, 0x0153, "oe"},   {0x0218, 0x0218, "S"},  // S, s, T, t with a comma below (Romanian)
    {0x0219, 0x0219, "s"},    {0x021A, 0x021A, "T"},
    {0x021B, 0x021B, "t"},    {0x02BC, 0x02BC, "'"},  // modifier letter apostrophe
    {0x02C6, 0x02C6, "^"},    {0x02DC, 0x02DC, "~"},
    {0x0300, 0x036F, ""},      // combining accents: the base letter before them stays
    {0x03B2, 0x03B2, "\xE1"},  // beta as the German sharp s, as PC screens showed it
    {0x03BC, 0x03BC, "\xE6"},  // Greek mu as the micro sign
    {0x2000, 0x200A, " "},     // en quad to hair space
    {0x200B, 0x200D, ""},      // zero-width space, non-joiner, joiner
    {0x2010, 0x2015, "-"},     // hyphen, non-breaking hyphen, figure, en and em dash, bar
    {0x2016, 0x2016, "||"},    // double vertical line
    {0x2018, 0x201B, "'"},     // single quotation marks
    {0x201C, 0x201F, "\""},    // double quotation marks
    {0x2020, 0x2021, "+"},     // daggers
    {0x2022, 0x2022, "\xF9"},  // bullet (byte 7 is BEL) as the bullet operator
    {0x2024, 0x2024, "."},     // one-dot leader
    {0x2025, 0x2025, ".."},    // two-dot leader
    {0x2026, 0x2026, "..."},   // ellipsis
    {0x202F, 0x202F, " "},     // narrow no-break space
    {0x2032, 0x2032, "'"},     // prime
    {0x2033, 0x2033, "\""},    // double prime
    {0x2039, 0x2039, "<"},     // single angle quotation marks
    {0x203A, 0x203A, ">"},     //
    {0x203C, 0x203C, "!!"},    // double exclamation mark (byte 19 is DC3)
    {0x2044, 0x2044, "/"},     // fraction slash
    {0x205F, 0x205F, " "},     // medium mathematical space
    {0x2060, 0x2060, ""},      // word joiner
    {0x20AC, 0x20AC, "EUR"},   // euro sign
    {0x2122, 0x2122, "TM"},    // trade mark sign
    {0x2126, 0x2126, "\xEA"},  // ohm sign as omega
    {0x2190, 0x2190, "<-"},    // byte 27 is ESC
    {0x2191, 0x2191, "^"},     // byte 24 is CAN
    {0x2192, 0x2192, "->"},    // byte 26 ends a file
    {0x2212, 0x2212, "-"},     // minus sign
    {0x2215, 0x2215, "/"},     // division slash
    {0x2217, 0x2217, "*"},     // asterisk operator
    {0x25C4, 0x25C4, "<"},     // byte 17 is DC1
    {0x25CB, 0x25CB, "o"},     // byte 9 is TAB
    {0x25D8, 0x25D9, "\xDB"},  // bytes 8 and 10 (BS, LF) as a full block
    {0x2605, 0x2606, "*"},     // stars
    {0x263C, 0x263C, "*"},     // byte 15 is SI
    {0xFE00, 0xFE0F, ""},      // variation selectors
    {0xFEFF, 0xFEFF, ""},      // zero-width no-break space (a byte-order mark inside a text)
    {0xFF01, 0xFF01, "!"},     // fullwidth forms of the commonest marks
    {0xFF02, 0xFF02, "\""},    //
    {0xFF08, 0xFF08, "("},     //
    {0xFF09, 0xFF09, ")"},     //
    {0xFF0C, 0xFF0C, ","},     //
    {0xFF0E, 0xFF0E, "."},     //
    {0xFF1A, 0xFF1A, ":"},     //
    {0xFF1B, 0xFF1B, ";"},     //
    {0xFF1F, 0xFF1F, "?"},     //
    {0xFFFC, 0xFFFC, ""},      // object replacement character: nothing to show
    {0xFFFD, 0xFFFD, "?"},     // replacement character
};

constexpr bool IsOrderedWithoutOverlaps() {
  for (std::size_t i = 0; i < std::size(kStandIns); ++i) {
    if (kStandIns[i].last < kStandIns[i].first) return false;
    if (i > 0 && kStandIns[i].first <= kStandIns[i - 1].last) return false;
  }
  return true;
}
static_assert(IsOrderedWithoutOverlaps(), "the lookup is a binary search");

constexpr bool HoldsNoControlByte(std::string_view text) {
  for (const char c : text) {
    if (IsAsciiControl(static_cast<unsigned char>(c))) return false;
  }
  return true;
}
constexpr bool NoStandInHoldsAControlByte() {
  for (const StandIn& stand_in : kStandIns) {
    if (!HoldsNoControlByte(stand_in.text)) return false;
  }
  return true;
}
static_assert(NoStandInHoldsAControlByte());

// The base letter of each accented Latin letter from U+00C0 to U+017F, for those that neither
// CP437 has nor the table above stands in for otherwise.
constexpr char32_t kBaseLettersFirst = 0x00C0;
constexpr std::string_view kBaseLetters =
    "AAAAAAACEEEEIIII"   // U+00C0
    "DNOOOOOxOUUUUYTs"   // U+00D0 (the multiplication sign as x)
    "aaaaaaaceeeeiiii"   // U+00E0
    "dnooooo/ouuuuyty"   // U+00F0
    "AaAaAaCcCcCcCcDd"   // U+0100
    "DdEeEeEeEeEeGgGg"   // U+0110
    "GgGgHhHhIiIiIiIi"   // U+0120
    "IiIiJjKkkLlLlLlL"   // U+0130
    "lLlNnNnNnnNnOoOo"   // U+0140
    "OoOoRrRrRrSsSsSs"   // U+0150
    "SsTtTtTtUuUuUuUu"   // U+0160
    "UuUuWwYyYZzZzZzs";  // U+0170
static_assert(kBaseLetters.size() == 0x0180 - kBaseLettersFirst);
static_assert(HoldsNoControlByte(kBaseLetters));

}  // namespace

std::optional<std::string_view> Cp437StandIn(char32_t code_point) {
  const auto entry =
      std::lower_bound(std::begin(kStandIns), std::end(kStandIns), code_point,
                       [](const StandIn& stand_in, char32_t cp) { return stand_in.last < cp; });
  if (entry != std::end(kStandIns) && entry->first <= code_point) return entry->text;
  if (code_point >= kBaseLettersFirst && code_point - kBaseLettersFirst < kBaseLetters.size()) {
    return kBaseLetters.substr(code_point - kBaseLettersFirst, 1);
  }
  return std::nullopt;
}

}  // namespace zelkam
