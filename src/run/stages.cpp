/*
 * Adapts each piece of a run's work to the shared Run record, where a stage finds what earlier
 * ones left and stores its own result. The settings come from the command text, the count and map
 * from the counting pass, and the next index from the count and the stored state. That index and
 * the map then give the text that both display files carry.
 */
#include "run/stages.h"

#include <optional>
#include <string>
#include <string_view>

#include "cmdline/command_line.h"
#include "cmdline/command_text.h"
#include "display/display_files.h"
#include "display/display_text.h"
#include "rotation/quote_extraction.h"
#include "rotation/scan/quote_file_mapping.h"
#include "rotation/state_file.h"
#include "run/run_program.h"
#include "screens/banner.h"
#include "screens/completion.h"
#include "screens/startup_chirp.h"

namespace zelkam::stage {

StateFileNames StateFileNamesOf(const Run& run) {
  return StateFileNamesFor(run.settings.state_name);
}

void ClearScreen(Run& run) { run.platform.console.ClearScreen(); }

void ShowBannerIfWanted(Run& run) {
  if (WantsBanner(run.command_text)) ShowBanner(run.platform);
}

void ParseCommandLine(Run& run) {
  RunSettings parsed = ParseCommandText(run.command_text, TypedCommandText(run.command_tail));
  // The assignment below replaces the whole settings record, so the format and state name set
  // before the parse are carried over first.
  parsed.format = run.settings.format;
  parsed.state_name = std::move(run.settings.state_name);
  run.settings = std::move(parsed);
  run.unknown_colour = FindUnknownColourWord(run.command_text);
}

void PlayStartupChirpUnlessQuiet(Run& run) {
  if (!run.settings.quiet) PlayStartupChirp(run.platform);
}

void CountSeparators(Run& run) {
  // The map keeps the collection's file for ExtractQuote, which closes it.
  run.quote_map = MapQuoteFile(run.platform.files, run.settings.typed_in_name, run.settings.format);
  run.rotation.quote_count = run.quote_map.separators;
}

void LockStateFile(Run& run) {
  // The lock must be held before AdvanceRotation reads the index; otherwise two runs could read
  // the same one and show the same quote.
  run.state_lock = run.platform.files.LockDirectoryOf(StateFileNamesOf(run).state);
}

void AdvanceRotation(Run& run) {
  Files& files = run.platform.files;
  const StateFileNames names = StateFileNamesOf(run);
  // The index wraps against the count just taken, not the stored one: 2 with 5 quotes gives 3,
  // while 7 with 5 quotes gives 1.
  run.rotation.quote_index =
      NextQuoteIndex(ReadStoredIndex(files, names), run.rotation.quote_count);
  WriteTemporaryState(files, names, run.rotation);
}

void ReplaceStateFile(Run& run) {
  RenameTemporaryState(run.platform.files, StateFileNamesOf(run));
  // Released only after the rename, so that the next holder reads the new state.
  run.state_lock.reset();
}

void ExtractQuote(Run& run) {
  run.quote_text = QuoteTextOf(run.platform.files, run.settings.typed_in_name,
                               run.rotation.quote_index, run.quote_map);
  run.quote_map.file.reset();  // the collection is closed once its quote is taken
}

void WriteAscFile(Run& run) {
  RunSettings& settings = run.settings;
  // QUOTES.TXT gives the base QUOTES. Both forms are stored in the settings, and WriteAnsFile
  // relies on that, as it derives nothing itself.
  if (settings.out_name.empty()) {
    settings.out_name = DeriveBaseName(settings.in_name);
    settings.typed_out_name = DeriveBaseName(settings.typed_in_name);
  }
  WriteDisplayFile(run.platform.files, TypedDisplayName(settings.typed_out_name, kAscExtension),
                   DisplayText(run.quote_text, run.encoding));
}

void WriteAnsFile(Run& run) {
  const RunSettings& settings = run.settings;
  // A keyword that matches no colour gets the sequence of no keyword, never a lone ESC.
  const std::optional<std::string_view> keyword_sequence =
      settings.colour_seq.empty() ? std::nullopt
                                  : std::optional<std::string_view>(settings.colour_seq);
  WriteDisplayFile(run.platform.files, TypedDisplayName(settings.typed_out_name, kAnsExtension),
                   AnsLine(keyword_sequence, DisplayText(run.quote_text, run.encoding)));
}

void ShowCompletion(Run& run) {
  zelkam::ShowCompletion(run.platform, {run.settings.quiet, run.settings.no_screen});
}

void RecoverStateFile(Run& run) {
  const StateFileNames names = StateFileNamesOf(run);
  // The fresh state holds index 0, which the resumed AdvanceRotation turns into 1, the first
  // quote.
  WriteFreshTemporaryState(run.platform.files, names);
  run.step = StepNumber::kReplaceStateFile;
  RenameTemporaryState(run.platform.files, names);
  run.step = StepNumber::kReadStateFile;
}

}  // namespace zelkam::stage
