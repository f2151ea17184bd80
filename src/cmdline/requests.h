// What the options ask of the program: a run, or a text about it instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cmdline/options.h"
#include "text/charset.h"
#include "text/collection_format.h"

namespace zelkam {

enum class Request { kRun, kCheck, kHelp, kVersion, kUsageError };

// kUsageError when an option is unknown or written wrongly, --encoding names no character set
// that EncodingOf knows, --format no format that FormatOf knows, --state no name, or --check
// comes without exactly one QUOTEFILE (its operand, or --check=QUOTEFILE with none); otherwise
// the first of --help and --version given; kHelp too for "-h" as the only argument besides
// options (with others, "-h" is the quiet switch followed by a dropped byte, as always); kCheck
// for --check with one QUOTEFILE; kRun for anything else.
Request RequestOf(const OptionScan& scan);

// The two lines on standard error for an unknown option, quoted as LogText quotes it.
std::string UsageErrorText(std::string_view unknown);

// The two lines on standard error for a usage error that `first_line` tells (without its line
// end): that line, then the pointer to --help.
std::string UsageErrorLines(std::string_view first_line);

// What standard error says for a scan that RequestOf finds a usage error: UsageErrorText for an
// unknown option, one line naming the accepted values for an unknown --encoding or --format,
// and two lines like UsageErrorText's for an option without its value, --state without a name
// and --check without one QUOTEFILE.
std::string UsageErrorOf(const OptionScan& scan);

// The character set of --encoding=NAME (its last occurrence); nullopt when it is not given or
// names none.
std::optional<Charset> EncodingOf(const OptionScan& scan);

// The format of --format=NAME (its last occurrence; "zelkam" or "fortune", in any letter case);
// kZelkam when it is not given, nullopt when it names none.
std::optional<CollectionFormat> FormatOf(const OptionScan& scan);

// The state file --state names (its last occurrence), as typed; empty when it is not given.
std::string_view StateNameOf(const OptionScan& scan);

// The QUOTEFILE of a kCheck request: --check's value, or the one operand.
std::string_view CheckedFileOf(const OptionScan& scan);

// The --version text: name and version, then the copyright and the licence.
std::string VersionText();

inline constexpr std::string_view kUsageText =
    "Usage: zelkam [OPTION]... [-] QUOTEFILE [OUTNAME [COLOUR]] [NS] [-]\n"
    "  or:  zelkam --check [OPTION]... QUOTEFILE\n"
    "Writes the next quote of QUOTEFILE into OUTNAME.ASC (CP437 text) and\n"
    "OUTNAME.ANS (ANSI-coloured); the rotation is kept in zelkam.inf in the current\n"
    "directory.\n"
    "\n"
    "  OUTNAME  base name of the display files (default: QUOTEFILE, no extension)\n"
    "  COLOUR   BGREEN YELLOW BBLUE BMAGENTA BCYAN BWHITE BRED (default: yellow)\n"
    "  NS       no completion message\n"
    "  -        no tones and no start-up pause (first or last)\n"
    "\n"
    "Options (anywhere among the arguments; \"--\" alone is the quiet switch; a value\n"
    "follows as --name=VALUE or as the next argument, --name VALUE):\n"
    "  -h, --help     show this text and exit (-h only as the whole command line)\n"
    "      --version  show the version and exit\n"
    "      --check    check QUOTEFILE and the state file, change nothing, and\n"
    "                 report each problem as FILE:LINE: error: or warning: (exit\n"
    "                 status 1 with errors); also --check=QUOTEFILE\n"
    "      --encoding=cp437|utf-8\n"
    "                 write the display files in this character set, converting\n"
    "                 each quote from UTF-8 or CP437 (default: bytes as they are)\n"
    "      --format=zelkam|fortune\n"
    "                 how QUOTEFILE ends its quotes (default: zelkam); fortune:\n"
    "                 a fortune database, whose lines of only \"%\" end its fortunes\n"
    "      --state=FILE\n"
    "                 keep the rotation in FILE (default: zelkam.inf in the current\n"
    "                 directory), so that each collection has its own\n"
    "\n"
    "Quotes are separated by lines that are exactly \"!\" or empty.\n"
    "A fortune database with a rotation of its own, into TAO.ASC and TAO.ANS:\n"
    "  zelkam --format=fortune --state=tao.inf /usr/share/games/fortunes/tao TAO\n"
    "Exit status: 0 written, 1 error screen, 2 fatal error, 64 usage error,\n"
    "128+N signal N.\n"
    "See zelkam(1).\n";

}  // namespace zelkam
