// The two command lines that ask about the program instead of running it.
#pragma once

#include <span>
#include <string_view>

namespace zelkam {

enum class Request { kRun, kHelp, kVersion };

// "--help" or "--version" as the whole command line, spelled exactly so; anything else runs.
Request RequestOf(std::span<const char* const> arguments);

inline constexpr std::string_view kVersionText = "zelkam 2.0\n";
inline constexpr std::string_view kUsageText =
    "Usage: zelkam [-] QUOTEFILE [OUTNAME [COLOUR]] [NS] [-]\n"
    "Writes the next quote of QUOTEFILE into OUTNAME.ASC (CP437 text) and OUTNAME.ANS\n"
    "(ANSI-coloured); the rotation is kept in zelkam.inf in the current directory.\n"
    "\n"
    "  OUTNAME  base name of the display files (default: QUOTEFILE without extension)\n"
    "  COLOUR   BGREEN YELLOW BBLUE BMAGENTA BCYAN BWHITE BRED (default: yellow)\n"
    "  NS       no completion message\n"
    "  -        no tones and no start-up pause (first or last)\n"
    "\n"
    "Quotes are separated by lines that are exactly \"!\" or empty.\n"
    "Exit status: 0 written, 1 error screen, 2 fatal error, 128+N signal N.\n"
    "  zelkam --help      this text\n"
    "  zelkam --version   the version\n"
    "See zelkam(1).\n";

}  // namespace zelkam
