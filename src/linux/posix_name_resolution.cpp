#include "linux/posix_name_resolution.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "core/ascii.h"
#include "linux/posix_descriptor.h"
#include "linux/posix_directory.h"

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

}  // namespace

std::optional<std::string> EntryIgnoringCase(int at, const char* directory,
                                             std::string_view component) {
  const int fd = ::openat(at, directory, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const Descriptor listing(fd);
  std::optional<std::string> found;
  ForEachEntry(fd, [&](std::string_view entry_name) {
    if (EqualIgnoringAsciiCase(entry_name, component) && (!found || entry_name < *found)) {
      found = std::string(entry_name);
    }
  });
  return found;
}

namespace {

// Calls take(component, last) for each component of `name` that is not empty, in order, with
// `path` first set to the root the name starts from: "/" for an absolute name, "" for the
// current directory.
template <typename Take>
void ForEachComponent(std::string_view name, std::string& path, Take take) {
  std::size_t pos = 0;
  path.clear();
  if (!name.empty() && (name.front() == '/' || name.front() == '\\')) {
    path = "/";
    pos = 1;
  }
  while (pos <= name.size()) {
    std::size_t end = name.find_first_of("/\\", pos);
    if (end == std::string_view::npos) end = name.size();
    if (end > pos) take(name.substr(pos, end - pos), end == name.size());
    pos = end + 1;
  }
}

}  // namespace

std::string SpelledPath(std::string_view name) {
  std::string path;
  ForEachComponent(name, path, [&](std::string_view component, bool last) {
    path += component;
    if (!last) path += '/';
  });
  return path;
}

std::string ResolveName(std::string_view name) {
  // The common case costs one look and no directory read: the name exists as spelled.
  const std::string spelled = SpelledPath(name);
  if (Exists(spelled)) return spelled;
  std::string path;        // resolved so far
  bool as_spelled = true;  // every component so far is as spelled
  bool matching = true;    // once a component is missing, the rest cannot exist either
  ForEachComponent(name, path, [&](std::string_view component, bool last) {
    std::string candidate = path + std::string(component);
    // The whole name as spelled is known to be missing: no need to look at it again.
    const bool missing = (last && as_spelled) || !Exists(candidate);
    if (matching && component != "." && component != ".." && missing) {
      if (auto entry = EntryIgnoringCase(AT_FDCWD, path.empty() ? "." : path.c_str(), component)) {
        candidate = path + *entry;
        as_spelled = false;
      } else {
        matching = false;
      }
    }
    path = std::move(candidate);
    if (!last) path += '/';
  });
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
