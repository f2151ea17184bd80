#include "linux/terminfo.h"

#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "linux/posix_descriptor.h"
#include "linux/posix_io.h"

namespace zelkam {
namespace {

// The compiled entry: a header of six little-endian 16-bit numbers, the names, one byte per
// boolean, a pad byte to an even offset, the numbers (16 or 32 bits each), then the 16-bit
// offsets of the strings (negative for an absent string) and the string table.
constexpr int kLegacyMagic = 0432;     // numbers of 16 bits
constexpr int kExtendedMagic = 01036;  // numbers of 32 bits
constexpr std::size_t kHeaderBytes = 12;
constexpr std::size_t kCursorAddress = 10;  // "cup": the index of the string capability
constexpr std::size_t kLongestEntry = 1 << 16;

int Short(const std::string& bytes, std::size_t at) {
  const auto low = static_cast<unsigned char>(bytes[at]);
  const auto high = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

std::optional<bool> HasCursorAddress(const std::string& entry) {
  if (entry.size() < kHeaderBytes) return std::nullopt;
  const int magic = Short(entry, 0);
  if (magic != kLegacyMagic && magic != kExtendedMagic) return std::nullopt;
  const int names = Short(entry, 2);
  const int booleans = Short(entry, 4);
  const int numbers = Short(entry, 6);
  const int strings = Short(entry, 8);
  if (names < 0 || booleans < 0 || numbers < 0 || strings < 0) return std::nullopt;
  std::size_t at = kHeaderBytes + static_cast<std::size_t>(names + booleans);
  at += at % 2;  // numbers start at an even offset
  at += static_cast<std::size_t>(numbers) * (magic == kExtendedMagic ? 4 : 2);
  if (static_cast<std::size_t>(strings) <= kCursorAddress) return false;
  at += kCursorAddress * 2;
  if (at + 2 > entry.size()) return std::nullopt;
  return Short(entry, at) >= 0;
}

// Read with the descriptor calls every reader shares rather than an ifstream: the program then
// binds none of the stream library's symbols at its start, a cost every run paid for a file
// that only a run on a terminal reads.
std::optional<std::string> ReadEntry(const std::string& path) {
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  std::string bytes(kLongestEntry, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    std::size_t got = 0;
    if (ReadSome(fd.get(), bytes.data() + filled, bytes.size() - filled, got) != 0 || got == 0) {
      break;  // as a stream read: what came before an error or the end is the entry
    }
    filled += got;
  }
  bytes.resize(filled);
  return bytes;
}

void AddSystemDirectories(std::vector<std::string>& dirs) {
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    dirs.emplace_back(dir);
  }
}

}  // namespace

std::vector<std::string> TerminfoDirectories() {
  std::vector<std::string> dirs;
  if (const char* own = std::getenv("TERMINFO"); own != nullptr && *own != '\0') {
    dirs.emplace_back(own);
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    dirs.push_back(std::string(home) + "/.terminfo");
  }
  if (const char* list = std::getenv("TERMINFO_DIRS"); list != nullptr) {
    const std::string text = list;
    std::size_t start = 0;
    for (;;) {
      const std::size_t colon = text.find(':', start);
      const std::string dir = text.substr(start, colon - start);
      if (dir.empty()) {
        AddSystemDirectories(dirs);
      } else {
        dirs.push_back(dir);
      }
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  AddSystemDirectories(dirs);
  return dirs;
}

std::optional<bool> TerminalCanPositionCursor(const std::string& term,
                                              const std::vector<std::string>& dirs) {
  if (term.empty() || term.find('/') != std::string::npos) return std::nullopt;
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  for (const std::string& dir : dirs) {
    // Entries stand under their first letter, or under its hexadecimal code on some systems.
    for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
      if (const auto entry = ReadEntry(dir + "/" + sub + "/" + term)) {
        if (const auto answer = HasCursorAddress(*entry)) return answer;
      }
    }
  }
  return std::nullopt;
}

}  // namespace zelkam
