// Options in the GNU long form. Every argument that begins with "--" and a letter is an option,
// wherever it stands; options are taken out of the arguments before the rest is joined into the
// command line. A bare "--", or "--" followed by anything but a letter, is no option and stays an
// argument ("zelkam -- -Q.TXT OUT" is the quiet switch followed by the file "-Q.TXT").
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zelkam {

// How an option takes its value, as GNU programs take them.
enum class OptionValue {
  kNone,          // "--name" only
  kNoneOrJoined,  // "--name", or "--name=VALUE"
  kJoinedOrNext,  // "--name=VALUE", or "--name VALUE" with the next argument, whatever it is
};

struct OptionSpec {
  std::string_view name;  // without the leading "--"; matched exactly, letter case included
  OptionValue value;
};

// Every option the program knows. A new option is a row here, read back through OptionScan.
inline constexpr std::array kOptionTable{
    OptionSpec{"help", OptionValue::kNone},
    OptionSpec{"version", OptionValue::kNone},
    OptionSpec{"encoding", OptionValue::kJoinedOrNext},
    OptionSpec{"format", OptionValue::kJoinedOrNext},
    OptionSpec{"state", OptionValue::kJoinedOrNext},
    OptionSpec{"check", OptionValue::kNoneOrJoined},  // a switch, or --check=QUOTEFILE
};

struct Option {
  std::string_view name;   // the table's name
  std::string_view value;  // the value as given; empty when none was
  bool has_value = false;  // a value was given ("--check=" has an empty one)
};

struct OptionScan {
  std::vector<Option> options;        // the options given, in order
  std::vector<const char*> operands;  // every other argument, in order
  // The first option argument that the table does not know, or knows in another form
  // ("--hlep", "--help=x", "--encoding" as the last argument); empty when every one is right.
  // Scanning stops there, so `options` and `operands` are then incomplete.
  std::string_view unknown;
  // True when `unknown` is a known option that needs a value and is the last argument.
  bool value_missing = false;

  bool Has(std::string_view name) const;
  // The value of the option's last occurrence; nullopt when it is not given, or given without
  // a value.
  std::optional<std::string_view> ValueOf(std::string_view name) const;
};

// Whether the argument is an option: "--" followed by a letter a to z or A to Z.
bool IsOption(std::string_view argument);

// Splits the arguments after the program name into options and operands. The views point into
// `arguments`, which must outlive the result.
OptionScan ScanOptions(std::span<const char* const> arguments,
                       std::span<const OptionSpec> table = kOptionTable);

}  // namespace zelkam
