// The nearest plain ASCII character for each CP437 glyph, for a terminal whose character set
// is neither UTF-8 nor CP437 (a Latin-1 locale, say): a screen of letters and symbols it can show.
#pragma once

namespace zelkam {

// A printable ASCII character (32-126) that stands in for the glyph of `byte`: the byte itself
// for 32-126, the base letter for an accented one, '+', '-', '|' for box lines, '#' and the like
// for blocks and shades.
char AsciiStandIn(unsigned char byte);

}  // namespace zelkam
