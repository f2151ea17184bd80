#include "linux/posix_name_resolution.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "core/ascii.h"

namespace zelkam {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

// The entry of `directory` whose name matches `component` but for letter case.
std::optional<std::string> FindEntryIgnoringCase(const std::string& directory,
                                                 std::string_view component) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entry_name = entry->d_name;
    if (EqualIgnoringAsciiCase(entry_name, component) && (!found || entry_name < *found)) {
      found = std::string(entry_name);
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string ResolveName(std::string_view name) {
  std::string path;  // resolved so far, "" for the current directory
  std::size_t pos = 0;
  if (!name.empty() && (name.front() == '/' || name.front() == '\\')) {
    path = "/";
    pos = 1;
  }
  bool matching = true;  // once a component is missing, the rest cannot exist either
  while (pos <= name.size()) {
    std::size_t end = name.find_first_of("/\\", pos);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view component = name.substr(pos, end - pos);
    const bool last = end == name.size();
    if (!component.empty()) {
      std::string candidate = path + std::string(component);
      if (matching && component != "." && component != ".." && !Exists(candidate)) {
        if (auto entry = FindEntryIgnoringCase(path, component)) {
          candidate = path + *entry;
        } else {
          matching = false;
        }
      }
      path = std::move(candidate);
      if (!last) path += '/';
    }
    pos = end + 1;
  }
  return path;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool ParentDirectoryExists(const std::string& path) {
  struct stat st;
  return ::stat(DirectoryOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace zelkam
