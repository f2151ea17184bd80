// Code page 437 as a screen shows it: a glyph for every byte, the control range included.
#pragma once

#include <string>

#include "core/ascii.h"  // IsAsciiControl

namespace zelkam {

enum class GlyphEncoding {
  kUtf8,   // the terminal speaks UTF-8: every byte becomes its glyph's UTF-8 form
  kRaw,    // a CP437 terminal: bytes 32-126 and 128-255 go out as they are
  kAscii,  // any other character set: every byte becomes its nearest ASCII stand-in
};

// The Unicode code point of the glyph a PC screen shows for `byte` (NUL shows as a blank).
char32_t Cp437Glyph(unsigned char byte);

// Appends what shows `byte` on a terminal of that encoding. Control bytes (0-31, 127) are never
// sent raw: in kRaw they become "?", since a raw control byte would act instead of show; in
// kAscii every byte becomes its ASCII stand-in (console/ascii_stand_ins.h).
void AppendGlyph(std::string& out, unsigned char byte, GlyphEncoding encoding);

}  // namespace zelkam
