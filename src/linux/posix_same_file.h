// Whether two names a run is given lead to one file.
#pragma once

#include <string_view>

namespace zelkam {

// True when `a` and `b`, each found as the file layer finds names (FindEntry), lead to
// one file: both exist and are the same file (whatever links or spellings lead there), or
// neither exists yet and both would be made as one entry of one directory (the same directory,
// names that differ at most in the letter case of a-z, which later runs would match as one).
// Never raises.
bool NamesSameFile(std::string_view a, std::string_view b);

}  // namespace zelkam
