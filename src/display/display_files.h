// The program's product: the selected quote as a plain screen file NAME.ASC and an
// ANSI-coloured copy NAME.ANS, both CP437 with CR LF line ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace zelkam {

// The base name derived from the quote file's name: everything before the last "." of its last
// component, or the whole name when that component has no ".".
std::string DeriveBaseName(std::string_view in_name);

inline constexpr std::string_view kAscExtension = ".ASC";
inline constexpr std::string_view kAnsExtension = ".ANS";

// A display file's name as the user typed its base: the extension in lower case when the base
// has lower-case letters and no upper-case ones ("today" gives "today.asc"), else as it stands.
// Upper-cased, it is the name the command text spells, which a new file is made with.
std::string TypedDisplayName(std::string_view typed_base, std::string_view extension);

// The one line of the .ANS file: ESC, the colour (bright yellow without a keyword, the keyword's
// sequence, possibly empty, with one), the quote text, ESC "[0;38m". The .ASC file's one line is
// the quote text itself; both files end the line with CR LF.
std::string AnsLine(std::optional<std::string_view> keyword_sequence, std::string_view quote_text);

// Replaces the display file `name` with `line` and a CR LF, in one atomic step where the file
// layer can (Durability::kAtomic): a board reading it at any moment gets the old quote or the
// new one, whole, and a failure leaves the old file as it was. Raises the file layer's errors.
void WriteDisplayFile(Files& files, const std::string& name, std::string_view line);

}  // namespace zelkam
