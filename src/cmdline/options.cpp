/*
 * Sorts arguments into options and operands in one pass, checking each option against a table of
 * the forms it may take. The scan stops at the first option that does not fit, and the lookups
 * then answer from what was collected.
 */
#include "cmdline/options.h"

#include <algorithm>

#include "core/ascii.h"

namespace zelkam {
namespace {

constexpr std::string_view kOptionLead = "--";

const OptionSpec* Find(std::span<const OptionSpec> table, std::string_view name) {
  const auto it =
      std::find_if(table.begin(), table.end(), [&](const OptionSpec& o) { return o.name == name; });
  return it == table.end() ? nullptr : &*it;
}

}  // namespace

bool OptionScan::Has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(),
                     [&](const Option& o) { return o.name == name; });
}

std::optional<std::string_view> OptionScan::ValueOf(std::string_view name) const {
  // Searches from the back so that a repeated option's last occurrence wins, even when that one
  // has no value and an earlier one had.
  const auto it = std::find_if(options.rbegin(), options.rend(),
                               [&](const Option& o) { return o.name == name; });
  if (it == options.rend() || !it->has_value) return std::nullopt;
  return it->value;
}

bool IsOption(std::string_view argument) {
  // The size test comes first, as it guards the index after the dashes.
  return argument.size() > kOptionLead.size() && argument.starts_with(kOptionLead) &&
         IsAsciiLetter(argument[kOptionLead.size()]);
}

OptionScan ScanOptions(std::span<const char* const> arguments, std::span<const OptionSpec> table) {
  OptionScan scan;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (!IsOption(argument)) {
      scan.operands.push_back(arguments[i]);
      continue;
    }
    const std::string_view body = argument.substr(kOptionLead.size());
    const std::size_t equals = body.find('=');
    const bool joined = equals != std::string_view::npos;
    // Without "=", equals is npos and the whole body is the name.
    const OptionSpec* entry = Find(table, body.substr(0, equals));
    const OptionValue takes = entry != nullptr ? entry->value : OptionValue::kNone;
    if (entry != nullptr && !joined && takes != OptionValue::kJoinedOrNext) {
      scan.options.push_back({entry->name, {}, false});
    } else if (entry != nullptr && joined && takes != OptionValue::kNone) {
      scan.options.push_back({entry->name, body.substr(equals + 1), true});
    } else if (entry != nullptr && !joined && i + 1 < arguments.size()) {
      // Advancing i consumes the value, so "--state --help" gives state the value "--help" and
      // requests no help.
      scan.options.push_back({entry->name, arguments[++i], true});  // kJoinedOrNext
    } else {
      scan.unknown = argument;
      // A known option without "=" gets here only when it needs a value and no argument follows;
      // "--help=x" is joined and leaves this false.
      scan.value_missing = entry != nullptr && !joined;
      break;
    }
  }
  return scan;
}

}  // namespace zelkam
