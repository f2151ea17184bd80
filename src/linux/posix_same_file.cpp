#include "linux/posix_same_file.h"

#include <sys/stat.h>

#include <string>

#include "core/ascii.h"
#include "linux/posix_name_resolution.h"

namespace zelkam {
namespace {

bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string_view LastComponent(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool NamesSameFile(std::string_view a, std::string_view b) {
  const std::string path_a = ResolveName(a);
  const std::string path_b = ResolveName(b);
  struct stat st_a {};
  struct stat st_b {};
  const bool exists_a = ::stat(path_a.c_str(), &st_a) == 0;
  const bool exists_b = ::stat(path_b.c_str(), &st_b) == 0;
  if (exists_a || exists_b) return exists_a && exists_b && SameInode(st_a, st_b);
  if (!EqualsIgnoringAsciiCase(LastComponent(path_a), LastComponent(path_b))) return false;
  struct stat dir_a {};
  struct stat dir_b {};
  if (::stat(DirectoryOf(path_a).c_str(), &dir_a) != 0 ||
      ::stat(DirectoryOf(path_b).c_str(), &dir_b) != 0) {
    return path_a == path_b;  // no directory to be made in: as spelled
  }
  return SameInode(dir_a, dir_b);
}

}  // namespace zelkam
