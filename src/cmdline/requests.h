// What the options ask of the program: a run, or a text about it instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cmdline/options.h"
#include "text/charset.h"

namespace zelkam {

enum class Request { kRun, kCheck, kHelp, kVersion, kUsageError };

// kUsageError when an option is unknown or written wrongly, or --encoding names no character
// set that EncodingOf knows, or --check comes without exactly one other argument; otherwise the
// first of --help and
// --version given; kHelp too for "-h" as the only argument besides options (with others, "-h"
// is the quiet switch followed by a dropped byte, as always); kCheck for --check with one
// QUOTEFILE; kRun for anything else.
Request RequestOf(const OptionScan& scan);

// The two lines on standard error for an unknown option, quoted as LogText quotes it.
std::string UsageErrorText(std::string_view unknown);

// What standard error says for a scan that RequestOf finds a usage error: UsageErrorText for an
// unknown option, one line naming the accepted character sets for an unknown --encoding, and
// two lines like UsageErrorText's for --check without one QUOTEFILE.
std::string UsageErrorOf(const OptionScan& scan);

// The character set of --encoding=NAME (its last occurrence); nullopt when it is not given or
// names none.
std::optional<Charset> EncodingOf(const OptionScan& scan);

// The --version text: name and version, then the copyright and the licence.
std::string VersionText();

inline constexpr std::string_view kUsageText =
    "Usage: zelkam [OPTION]... [-] QUOTEFILE [OUTNAME [COLOUR]] [NS] [-]\n"
    "Writes the next quote of QUOTEFILE into OUTNAME.ASC (CP437 text) and OUTNAME.ANS\n"
    "(ANSI-coloured); the rotation is kept in zelkam.inf in the current directory.\n"
    "\n"
    "  OUTNAME  base name of the display files (default: QUOTEFILE without extension)\n"
    "  COLOUR   BGREEN YELLOW BBLUE BMAGENTA BCYAN BWHITE BRED (default: yellow)\n"
    "  NS       no completion message\n"
    "  -        no tones and no start-up pause (first or last)\n"
    "\n"
    "Options (anywhere among the arguments; \"--\" alone is the quiet switch):\n"
    "  -h, --help     show this text and exit (-h only as the whole command line)\n"
    "      --version  show the version and exit\n"
    "      --check    check QUOTEFILE and zelkam.inf, change nothing, and report each\n"
    "                 problem as FILE:LINE: message (exit status 1 with problems)\n"
    "      --encoding=cp437|utf-8\n"
    "                 write the display files in this character set, converting each quote\n"
    "                 from UTF-8 or CP437 (default: the quote's bytes as they are)\n"
    "\n"
    "Quotes are separated by lines that are exactly \"!\" or empty.\n"
    "Exit status: 0 written, 1 error screen, 2 fatal error, 64 usage error,\n"
    "128+N signal N.\n"
    "See zelkam(1).\n";

}  // namespace zelkam
