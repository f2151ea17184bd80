/*
 * Derives the names of the display files and builds and writes their one line. The functions keep
 * no state; the caller passes the base name, the extension and the finished line from one to the
 * next.
 */
#include "display/display_files.h"

#include <algorithm>

#include "core/ascii.h"
#include "text/file_names.h"
#include "text/text_file.h"

namespace zelkam {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kDefaultColourSeq = "[1;33m";  // bright yellow
constexpr std::string_view kClosingSeq = "[0;38m";
}  // namespace

void WriteDisplayFile(Files& files, const std::string& name, std::string_view line) {
  WriteTextFile(files, name, Durability::kAtomic,
                [&](TextWriter& writer) { writer.WriteLine(line); });
}

std::string DeriveBaseName(std::string_view in_name) {
  const std::size_t dot = in_name.rfind('.');
  // A dot before the last component belongs to a directory: in "SUB.D/QUOTES" it is at 5 and the
  // component starts at 6, so the name stays whole.
  if (dot == std::string_view::npos || dot < LastComponentStart(in_name)) {
    return std::string(in_name);
  }
  return std::string(in_name.substr(0, dot));
}

std::string TypedDisplayName(std::string_view typed_base, std::string_view extension) {
  const bool lower = std::any_of(typed_base.begin(), typed_base.end(), IsAsciiLower) &&
                     std::none_of(typed_base.begin(), typed_base.end(), IsAsciiUpper);
  std::string name(typed_base);
  for (const char c : extension) name += lower ? AsciiLower(c) : c;
  return name;
}

std::string AnsLine(std::optional<std::string_view> keyword_sequence, std::string_view quote_text) {
  std::string line(1, kEsc);
  // A keyword with an empty sequence still counts as given, so no default colour is added.
  line += keyword_sequence.value_or(kDefaultColourSeq);
  line += quote_text;
  line += kEsc;
  line += kClosingSeq;
  return line;
}

}  // namespace zelkam
