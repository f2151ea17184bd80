/*
 * Resolves both names with FindEntry, then compares device and inode: of the files if either
 * exists, else of the directories that would hold them.
 */
#include "linux/posix_same_file.h"

#include <sys/stat.h>

#include <string>

#include "core/ascii.h"
#include "core/failure.h"
#include "linux/posix_name_resolution.h"

namespace zelkam {
namespace {

bool SameInode(const struct stat& a, const struct stat& b) {
  // Inode numbers are unique only within one file system, so the device must match too.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool NamesSameFile(std::string_view a, std::string_view b) {
  try {
    const FoundEntry found_a = FindEntry(a, LastComponent::kFollow);
    const FoundEntry found_b = FindEntry(b, LastComponent::kFollow);
    if (found_a.existing || found_b.existing) {
      // With only one found, this is false before the empty one is dereferenced.
      return found_a.existing && found_b.existing &&
             SameInode(*found_a.existing, *found_b.existing);
    }
    if (!EqualsIgnoringAsciiCase(found_a.base, found_b.base)) return false;
    struct stat dir_a {};
    struct stat dir_b {};
    // A failed fstat yields false, so two zeroed structs never compare equal.
    return ::fstat(found_a.directory.get(), &dir_a) == 0 &&
           ::fstat(found_b.directory.get(), &dir_b) == 0 && SameInode(dir_a, dir_b);
  } catch (const Failure&) {
    return a == b;  // no directory to be made in (or a link not to be followed): as spelled
  }
}

}  // namespace zelkam
