// Whether a run has a screen, and in which glyphs the screen is shown. Decided here once, at
// start-up; everything else asks Console::HasScreen.
#pragma once

#include <string_view>

#include "console/cp437.h"

namespace zelkam {

// Whether what the program draws on `fd` is seen: `fd` is a terminal and $TERM names a terminal
// that can put the cursor at a cell. Without a screen nothing is drawn, no pause waits, no tone
// plays, and the error screen's lines go to standard error.
bool IsScreen(int fd);

// The rule of IsScreen, given whether the descriptor is a terminal and $TERM (nullptr when
// unset): no screen for an unset or empty TERM, for "dumb", and for a type whose terminfo entry
// lacks cursor addressing. A type without an entry counts as able: nearly all terminals are.
bool IsScreen(bool is_terminal, const char* term);

// How glyphs are shown in the character set of the locale's LC_CTYPE, taken from the
// environment (see GlyphEncodingFor).
GlyphEncoding LocaleGlyphEncoding();

// UTF-8 for "UTF-8" and for the C/POSIX locale's ASCII (nearly every terminal speaks UTF-8
// today); CP437 bytes where the character set is IBM437 or CP437; ASCII stand-ins otherwise.
GlyphEncoding GlyphEncodingFor(std::string_view codeset);

}  // namespace zelkam
