// Whether the state file a run is given can serve it: a state file that is also a file the run
// reads or writes would be overwritten by the rotation, or overwrite it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zelkam {

// Tells whether two names lead to one file.
using SameFileTest = std::function<bool(std::string_view, std::string_view)>;

// Why the state file `state_name` (as --state gives it; empty for zelkam.inf) cannot serve a run
// of `command_text` (as typed: TypedCommandText): a usage error's lines when its name is its
// temporary's, or when it is the collection or a display file (their names as the run derives
// them); empty when it can. A command text the run cannot parse is left for the run to report.
std::string StateFileUsageError(std::string_view state_name, std::string_view command_text,
                                const SameFileTest& same_file);

// The same for zelkam --check of the collection `checked` (its name as given): a usage error's
// lines when the state file is its temporary's name or the collection; empty when it can serve.
std::string CheckedStateFileUsageError(std::string_view state_name, std::string_view checked,
                                       const SameFileTest& same_file);

}  // namespace zelkam
