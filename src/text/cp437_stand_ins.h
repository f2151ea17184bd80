// Close stand-ins, in CP437 bytes, for characters that CP437 cannot show as themselves: the
// typographic punctuation of today's editors, accented Latin letters CP437 lacks, and the glyphs
// of the control bytes that must stay controls (charset.h, IsActingControl).
//
// The table, by groups (README and zelkam(1) list it for users):
//   ‘ ’ ‚ ‛ ′ → '        “ ” „ ‟ ″ → "        ‹ › → < >        ‐ ‑ ‒ – — ― − → -
//   … → ...   ‥ → ..   ․ → .   • → ∙ (0xF9)   no-break and other spaces → blank
//   zero-width characters, soft hyphen, combining accents, variation selectors → nothing
//   € → EUR   © → (c)   ® → (R)   ™ → TM   ¾ → 3/4   ¹ ³ → 1 3   × → x   ¦ → |   ´ → '
//   accented Latin letters (U+00C0-U+017F, Ș ș Ț ț) → the base letter; Œ œ Ĳ ĳ Þ þ → OE oe IJ ij
//   Th th   ʼ → '   ˆ → ^   ˜ → ~
//   β → ß (0xE1)   μ → µ (0xE6)   Ω (ohm) → Ω (0xEA)   ★ ☆ → *
//   the glyphs of acting controls: ◘ ◙ → █ (0xDB)   ○ → o   ☼ → *   ◄ → <   ‼ → !!
//   ↑ → ^   → → ->   ← → <-
// Anything else has no stand-in (the caller writes "?").
#pragma once

#include <optional>
#include <string_view>

namespace zelkam {

// The stand-in for `code_point`, possibly empty, or nullopt when it has none. Never holds a
// control-range byte.
std::optional<std::string_view> Cp437StandIn(char32_t code_point);

}  // namespace zelkam
