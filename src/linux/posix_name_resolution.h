// From a name as the command line gives it to a path on Linux.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelkam {

// "\" separates directories as "/" does. Each component that does not exist as spelled matches
// an existing entry of its directory that differs only in the letter case of a-z (the first in
// byte order when several do); a component with no such entry stays as spelled, so a file that
// does not exist yet is created with the name as it stands.
// A name that exists as spelled costs one look and no read of a directory.
std::string ResolveName(std::string_view name);

// The entry of `directory` (a path relative to the directory open as `at`, or AT_FDCWD) whose
// name is `component` but for the letter case of a-z, the first in byte order when several are;
// nullopt when there is none or the directory cannot be read. The directory is opened afresh
// for its listing, so `at` may be open for looking only.
std::optional<std::string> EntryIgnoringCase(int at, const char* directory,
                                             std::string_view component);

// The name with "\" read as "/", without looking at the file system: where a name that exists as
// spelled would resolve to.
std::string SpelledPath(std::string_view name);

// The directory that holds `path`: "." for a bare name, "/" for one at the root.
std::string DirectoryOf(const std::string& path);

// True when the directory that would hold `path` exists.
bool ParentDirectoryExists(const std::string& path);

}  // namespace zelkam
