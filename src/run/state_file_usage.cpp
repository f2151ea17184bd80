#include "run/state_file_usage.h"

#include <optional>

#include "cmdline/command_line.h"
#include "cmdline/command_text.h"
#include "cmdline/requests.h"
#include "core/failure.h"
#include "display/display_files.h"
#include "rotation/state_file.h"
#include "run/failure_lines.h"
#include "text/log_text.h"

namespace zelkam {
namespace {

constexpr std::string_view kNameAnother = "; give it a name of its own with --state";

// The settings of the command text as typed, with the names as typed beside the upper-cased ones.
std::optional<RunSettings> SettingsOf(std::string_view typed_text) {
  try {
    RunSettings settings = ParseCommandText(RawCommandText(typed_text), typed_text);
    if (settings.out_name.empty()) {
      settings.out_name = DeriveBaseName(settings.in_name);
      settings.typed_out_name = DeriveBaseName(settings.typed_in_name);
    }
    return settings;
  } catch (const Failure&) {
    return std::nullopt;  // the run fails at the command line and reports it
  }
}

std::string Shown(const std::string& state) { return "the state file '" + LogText(state) + "'"; }

// The usage error of a state file named as its own temporary, or that is the collection
// `collection` (as typed; empty when it is not known); empty when it is neither.
std::string OwnOrCollectionError(const std::string& state, std::string_view collection,
                                 const SameFileTest& same_file) {
  if (IsTemporaryStateName(state)) {
    return UsageErrorLines(Shown(state) + " would be its own temporary file" +
                           std::string(kNameAnother));
  }
  // The names as the run looks them up: as typed first, so that no directory is read for them.
  if (!collection.empty() && same_file(state, collection)) {
    return UsageErrorLines(Shown(state) + " is the collection" + std::string(kNameAnother));
  }
  return {};
}

}  // namespace

std::string CheckedStateFileUsageError(std::string_view state_name, std::string_view checked,
                                       const SameFileTest& same_file) {
  return FitLinesToTerminal(
      OwnOrCollectionError(StateFileNamesFor(state_name).state, checked, same_file));
}

namespace {

std::string RunStateFileUsageError(std::string_view state_name, std::string_view command_text,
                                   const SameFileTest& same_file) {
  const std::string state = StateFileNamesFor(state_name).state;
  const std::string shown = Shown(state);
  const std::optional<RunSettings> settings = SettingsOf(command_text);
  const std::string_view collection = settings ? settings->typed_in_name : std::string_view();
  if (std::string error = OwnOrCollectionError(state, collection, same_file); !error.empty()) {
    return error;
  }
  if (!settings.has_value()) return {};
  for (const std::string_view extension : {kAscExtension, kAnsExtension}) {
    const std::string display = settings->out_name + std::string(extension);
    if (same_file(state, TypedDisplayName(settings->typed_out_name, extension))) {
      return UsageErrorLines(shown + " is the display file '" + LogText(display) + "'" +
                             std::string(kNameAnother));
    }
  }
  return {};
}

}  // namespace

std::string StateFileUsageError(std::string_view state_name, std::string_view command_text,
                                const SameFileTest& same_file) {
  return FitLinesToTerminal(RunStateFileUsageError(state_name, command_text, same_file));
}

}  // namespace zelkam
