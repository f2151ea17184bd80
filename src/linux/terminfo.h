// What the terminal description database (terminfo) says about a terminal type, read straight
// from its compiled entries: the program links no curses library for the one question it asks.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zelkam {

// The directories searched for `term`'s entry, in the order curses searches them: $TERMINFO,
// ~/.terminfo, each of $TERMINFO_DIRS (an empty element stands for the system directories), then
// the system directories /etc/terminfo, /lib/terminfo and /usr/share/terminfo.
std::vector<std::string> TerminfoDirectories();

// Whether the terminal type `term` can put the cursor at a given cell (its entry has the
// cursor_address capability). nullopt when no readable, well-formed entry is found in `dirs`.
std::optional<bool> TerminalCanPositionCursor(const std::string& term,
                                              const std::vector<std::string>& dirs);

}  // namespace zelkam
