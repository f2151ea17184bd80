/*
 * Builds the one-line warning for a word that stood in the colour keyword's place and names no
 * colour, fitting its advice to how the word got there and whether display files were written.
 */
#include "run/run_warnings.h"

#include "display/display_files.h"

namespace zelkam {

std::string ColourWarningLine(const UnknownColourWord& unknown,
                              const std::optional<std::string>& written_base) {
  const std::string& word = unknown.word;
  std::string line = "zelkam: warning: ";
  line += unknown.after_two_blanks
              ? word + ", after two blanks, was read as the colour keyword and is none"
              : word + " is no colour keyword";
  line += " (" + ColourKeywordList() + ")";
  // With no base name there are no files to name, so only the two-blank case gets a hint.
  if (!written_base) {
    if (unknown.after_two_blanks)
      line += "; with one blank before it, " + word + " names the files";
    return line;
  }
  const std::string asc = *written_base + std::string(kAscExtension);
  const std::string ans = *written_base + std::string(kAnsExtension);
  if (unknown.after_two_blanks) {
    return line + "; the files written are " + asc + " and " + ans + " (yellow): with one blank " +
           "before it, " + word + " names them";
  }
  return line + "; " + ans + " is yellow, as without one";
}

}  // namespace zelkam
