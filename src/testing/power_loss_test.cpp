// Power loss at every moment of a run: the real stages run over the recording file layer, and for
// every prefix of the operations they issued, every directory a persistence model allows is
// built and checked: the state file is one of its versions, whole; each display file keeps the
// promise of its model; and the next run from there completes and continues the rotation from
// the state it finds. The summary table of docs/reliability.md is this test's result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/exit_status.h"
#include "linux/posix_replacement.h"
#include "run/run_program.h"
#include "testing/crash_states.h"
#include "testing/fake_platform.h"
#include "testing/recording_files.h"

namespace zelkam {
namespace {

using testing::CrashStates;
using testing::DirectoryImage;
using testing::FakeFiles;
using testing::FakePlatform;
using testing::FileOp;
using testing::FileOperation;
using testing::PersistenceModel;
using testing::RecordingFiles;
using testing::Replay;
using MaybeBytes = std::optional<std::string>;

constexpr const char* kTail = "QUOTES.TXT TODAY - NS";
// The state file the exploration under way uses: zelkam.inf, or one that --state names. Each
// test sets it before it explores; the scenarios' faults name it.
struct StateFile {
  std::string option;  // --state's value, empty for none
  std::string state;
  std::string temporary;
};
StateFile state_file{"", "zelkam.inf", "zelkam.tmp"};
constexpr const char* kDisplayFiles[] = {"TODAY.ASC", "TODAY.ANS"};
// Four quotes of different lengths, so that a display file grows on one run and shrinks on
// another; the rotation shows 1, 2, 3, 4, 1, ...
constexpr const char* kQuotes =
    "Alpha beta gamma\r\n!\r\nDelta\r\n!\r\nEpsilon zeta eta theta\r\n!\r\nIota\r\n!\r\n";
constexpr int kQuoteCount = 4;
constexpr PersistenceModel kModels[] = {PersistenceModel::kWeak, PersistenceModel::kExt4Ordered};

int RunOver(Files& files, FakePlatform& fake) {
  Platform platform{files, fake.console, fake.keyboard, fake.clock, fake.tones, fake.report};
  Run run(platform);
  run.command_tail = kTail;
  run.settings.state_name = state_file.option;
  return RunProgram(run);
}

DirectoryImage ImageOf(const FakeFiles& files) {
  DirectoryImage image;
  for (const std::string& name : files.Names()) image[name] = *files.Get(name);
  return image;
}

MaybeBytes At(const DirectoryImage& image, const std::string& name) {
  const auto it = image.find(name);
  if (it == image.end()) return std::nullopt;
  return it->second;
}

// The directory after `runs` completed runs, starting from the quote file alone.
DirectoryImage AfterRuns(int runs) {
  FakePlatform fake;
  fake.files.Put("QUOTES.TXT", kQuotes);
  for (int i = 0; i < runs; ++i) {
    if (RunOver(fake.files, fake) != kExitCompleted) ADD_FAILURE() << "preparing run failed";
  }
  return ImageOf(fake.files);
}

std::string Visible(const MaybeBytes& bytes) {
  if (!bytes) return "(missing)";
  std::string shown = "\"";
  for (const char c : *bytes) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\0') {
      shown += "\\0";
    } else if (c == '\x1b') {
      shown += "\\e";
    } else {
      shown += c;
    }
  }
  return shown + "\"";
}

std::string Show(const DirectoryImage& image) {
  std::string shown;
  for (const auto& [name, bytes] : image) shown += "  " + name + " = " + Visible(bytes) + "\n";
  return shown;
}

// The weak model's promise for a file written without fsync: absent only where it was absent
// before or after the run; otherwise as long as its old or its new version, or empty, and
// every byte the old one, the new one or a zero.
bool IsPieceMix(const MaybeBytes& actual, const MaybeBytes& old_bytes,
                const MaybeBytes& new_bytes) {
  if (!actual) return !old_bytes || !new_bytes;
  const std::size_t size = actual->size();
  if (size != 0 && (!old_bytes || size != old_bytes->size()) &&
      (!new_bytes || size != new_bytes->size())) {
    return false;
  }
  for (std::size_t i = 0; i < size; ++i) {
    const char c = (*actual)[i];
    const bool from_old = old_bytes && i < old_bytes->size() && (*old_bytes)[i] == c;
    const bool from_new = new_bytes && i < new_bytes->size() && (*new_bytes)[i] == c;
    if (!from_old && !from_new && c != '\0') return false;
  }
  return true;
}

struct Scenario {
  const char* name;
  DirectoryImage (*before)();   // on the medium when the run starts
  void (*arrange)(FakeFiles&);  // the failure injected, if any
  bool completes;
};

DirectoryImage QuoteFileOnly() { return AfterRuns(0); }
DirectoryImage AfterOneRun() { return AfterRuns(1); }    // the next quote is shorter
DirectoryImage AfterTwoRuns() { return AfterRuns(2); }   // the next quote is longer
DirectoryImage AfterFourRuns() { return AfterRuns(4); }  // the rotation starts again
DirectoryImage WithoutDisplayFiles() {                   // as when the display files get a new name
  DirectoryImage image = AfterRuns(1);
  for (const char* name : kDisplayFiles) image.erase(name);
  return image;
}
DirectoryImage WithLeftover() {
  DirectoryImage image = AfterRuns(2);
  image[state_file.temporary] = " 7 \r\n";  // from a run cut short
  return image;
}
void NoFault(FakeFiles&) {}

const Scenario kScenarios[] = {
    {"normal run, shorter quote", AfterOneRun, NoFault, true},
    {"normal run, longer quote", AfterTwoRuns, NoFault, true},
    {"normal run over a leftover temporary file", WithLeftover, NoFault, true},
    {"normal run, the rotation starts again", AfterFourRuns, NoFault, true},
    {"normal run, no display files yet", WithoutDisplayFiles, NoFault, true},
    {"first run, no state file", QuoteFileOnly, NoFault, true},
    {"first run, recovery cannot write", QuoteFileOnly,
     [](FakeFiles& f) { f.FailNext(FileOp::kOpenForWriting, EACCES, state_file.temporary); },
     false},
    {"fails at 500, counting", AfterOneRun,
     [](FakeFiles& f) { f.FailNext(FileOp::kRead, EIO, "QUOTES.TXT"); }, false},
    {"fails at 520, lock", AfterOneRun, [](FakeFiles& f) { f.FailNext(FileOp::kLock, EACCES); },
     false},
    {"fails at 521, state file unreadable", AfterOneRun,
     [](FakeFiles& f) { f.FailNext(FileOp::kOpenForReading, EACCES, state_file.state); }, false},
    {"fails at 521, temporary file refused", AfterOneRun,
     [](FakeFiles& f) { f.FailNext(FileOp::kOpenForWriting, EROFS, state_file.temporary); }, false},
    {"fails at 521, disk full writing the state", AfterOneRun,
     [](FakeFiles& f) { f.FailNext(FileOp::kClose, ENOSPC, state_file.temporary); }, false},
    {"fails at 550, rename", AfterOneRun, [](FakeFiles& f) { f.FailNext(FileOp::kRename, EXDEV); },
     false},
    {"fails at 100, extraction", AfterOneRun,
     // The count reads the collection in two reads; the extraction reads the same open file.
     [](FakeFiles& f) { f.FailNext(FileOp::kRead, EIO, "QUOTES.TXT", true, 2); }, false},
    {"fails at 110, .ASC refused", AfterOneRun,
     [](FakeFiles& f) { f.FailNext(FileOp::kOpenForWriting, EACCES, "TODAY.ASC"); }, false},
    {"fails at 110, disk full writing .ASC", AfterOneRun,
     [](FakeFiles& f) { f.FailNext(FileOp::kClose, ENOSPC, "TODAY.ASC"); }, false},
    {"fails at 112, disk full writing .ANS", AfterOneRun,
     [](FakeFiles& f) { f.FailNext(FileOp::kClose, ENOSPC, "TODAY.ANS"); }, false},
};

// What one run issued, and the versions its files went through.
struct RecordedRun {
  DirectoryImage before;
  DirectoryImage after;
  std::vector<FileOperation> journal;
  std::set<MaybeBytes> state_versions;  // every content the state file had, whole
  bool completed = false;
};

RecordedRun Record(const Scenario& scenario) {
  RecordedRun recorded;
  recorded.before = scenario.before();
  FakePlatform fake;
  for (const auto& [name, bytes] : recorded.before) fake.files.Put(name, bytes);
  scenario.arrange(fake.files);
  RecordingFiles files(fake.files);
  const int status = RunOver(files, fake);
  recorded.completed = status == kExitCompleted;
  EXPECT_EQ(recorded.completed, scenario.completes) << "exit status " << status;
  recorded.journal = files.journal();
  recorded.after = ImageOf(fake.files);
  // The journal says what the fake did: played out whole, it gives the fake's directory.
  EXPECT_EQ(Replay(recorded.before, recorded.journal), recorded.after);
  for (std::size_t k = 0; k <= recorded.journal.size(); ++k) {
    const auto prefix = std::span(recorded.journal).first(k);
    recorded.state_versions.insert(At(Replay(recorded.before, prefix), state_file.state));
  }
  return recorded;
}

// The index the next run shows from a state file's content: one further, back to 1 past the
// last quote; a missing state file starts the rotation afresh.
int NextIndexFrom(const MaybeBytes& state) {
  const int stored = state ? std::stoi(*state) : 0;
  return stored + 1 >= 1 && stored + 1 <= kQuoteCount ? stored + 1 : 1;
}

DirectoryImage WithoutTemporaries(DirectoryImage image) {
  std::erase_if(image, [](const auto& entry) { return IsTemporaryDisplayName(entry.first); });
  return image;
}

// The checks for one directory a power loss left; returns what is wrong, empty when nothing.
std::string CheckState(const RecordedRun& run, const DirectoryImage& state, bool& whole_display,
                       bool& piece_mix_display) {
  std::string wrong;
  const MaybeBytes stored = At(state, state_file.state);
  if (run.state_versions.count(stored) == 0) {
    return "the state file is none of its versions: " + Visible(stored) + "\n";
  }
  for (const char* name : kDisplayFiles) {
    const MaybeBytes actual = At(state, name);
    const MaybeBytes old_bytes = At(run.before, name);
    const MaybeBytes new_bytes = At(run.after, name);
    if (actual != old_bytes && actual != new_bytes) whole_display = false;
    if (!IsPieceMix(actual, old_bytes, new_bytes)) piece_mix_display = false;
  }

  for (const auto& [name, bytes] : state) {
    if (!run.before.contains(name) && !run.after.contains(name) && name != state_file.temporary &&
        !IsTemporaryDisplayName(name)) {
      wrong += "a file no run leaves: " + name + "\n";
    }
  }

  FakePlatform next;
  for (const auto& [name, bytes] : state) next.files.Put(name, bytes);
  if (const int status = RunOver(next.files, next); status != kExitCompleted) {
    return "the next run ends with status " + std::to_string(status) + "\n";
  }
  const int index = NextIndexFrom(stored);
  const std::string expected_state =
      " " + std::to_string(index) + " \r\n " + std::to_string(kQuoteCount) + " \r\n";
  if (next.files.Get(state_file.state) != expected_state) {
    wrong += "the next run leaves the state " + Visible(next.files.Get(state_file.state)) +
             ", not " + Visible(expected_state) + "\n";
  }
  // From a clean directory holding only the quote file and that state file, the next run
  // writes the same files: nothing a crash left changes what it writes. The temporary files of
  // display files it may have left are the real layer's to sweep (the fake keeps them).
  FakePlatform clean;
  clean.files.Put("QUOTES.TXT", kQuotes);
  if (stored) clean.files.Put(state_file.state, *stored);
  RunOver(clean.files, clean);
  if (WithoutTemporaries(ImageOf(next.files)) != ImageOf(clean.files)) {
    wrong +=
        "the next run leaves\n" + Show(ImageOf(next.files)) + "not\n" + Show(ImageOf(clean.files));
  }
  return wrong;
}

struct Outcome {
  std::size_t states = 0;        // distinct directories over all crash points
  std::size_t combinations = 0;  // combinations of persisted operations looked at
  bool whole_display = true;     // every display file a whole version, old or new
  bool piece_mix_display = true;
};

Outcome Explore(const RecordedRun& run, PersistenceModel model) {
  std::set<DirectoryImage> states;
  Outcome outcome;
  for (std::size_t k = 0; k <= run.journal.size(); ++k) {
    const auto prefix = std::span(run.journal).first(k);
    for (const DirectoryImage& state :
         CrashStates(run.before, prefix, model, &outcome.combinations)) {
      // Once a run has completed, its new state is on the medium: the directory was forced.
      if (k == run.journal.size() && run.completed) {
        EXPECT_EQ(At(state, state_file.state), At(run.after, state_file.state))
            << "the new state can be lost";
      }
      if (!states.insert(state).second) continue;
      const std::string wrong =
          CheckState(run, state, outcome.whole_display, outcome.piece_mix_display);
      EXPECT_EQ(wrong, "") << "power loss after " << k << " operations, leaving\n" << Show(state);
    }
  }
  outcome.states = states.size();
  return outcome;
}

std::string DescribeJournal(const std::vector<FileOperation>& journal) {
  std::string text;
  for (const FileOperation& op : journal) text += "  " + testing::Describe(op) + "\n";
  return text;
}

// The state that showed the fault: before a display file new at its name was forced ahead of its
// rename, ext4 could commit the create and the rename before the delayed blocks were written,
// and a power loss in the first run left zelkam.inf = " 1 \r\n 4 \r\n" beside an empty TODAY.ASC.
TEST(PowerLoss, AFirstRunNeverLeavesAnEmptyDisplayFile) {
  const auto first = std::find_if(std::begin(kScenarios), std::end(kScenarios), [](const auto& s) {
    return std::string_view(s.name) == "first run, no state file";
  });
  ASSERT_NE(first, std::end(kScenarios));
  const RecordedRun run = Record(*first);
  for (const PersistenceModel model : kModels) {
    for (std::size_t k = 0; k <= run.journal.size(); ++k) {
      for (const DirectoryImage& state :
           CrashStates(run.before, std::span(run.journal).first(k), model)) {
        for (const char* name : kDisplayFiles) {
          EXPECT_NE(At(state, name), "")
              << testing::ModelName(model) << ", after " << k << " operations:\n"
              << Show(state);
        }
      }
    }
  }
}

// The summary table as docs/reliability.md holds it, between these two lines.
constexpr std::string_view kTableBegin = "<!-- power-loss table begin -->";
constexpr std::string_view kTableEnd = "<!-- power-loss table end -->";
constexpr const char* kTableHead =
    "| run | operations | weak: states (combinations) | weak: display files | "
    "ext4 ordered: states (combinations) | ext4 ordered: display files |\n"
    "|---|---|---|---|---|---|\n";

std::string DocumentedTable() {
  std::ifstream doc(ZELKAM_SOURCE_DIR "/docs/reliability.md");
  std::string table;
  bool inside = false;
  for (std::string line; std::getline(doc, line);) {
    if (line == kTableEnd) break;
    if (inside) table += line + "\n";
    if (line == kTableBegin) inside = true;
  }
  return table;
}

std::string DisplayVerdict(const Outcome& outcome) {
  return outcome.whole_display ? "whole or as they were" : "can be torn";
}

TEST(PowerLoss, EveryCrashStateKeepsTheStateAndLetsTheNextRunContinue) {
  state_file = {"", "zelkam.inf", "zelkam.tmp"};
  std::string table = kTableHead;
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.name);
    const RecordedRun run = Record(scenario);
    SCOPED_TRACE(std::string("operations of the run:\n") + DescribeJournal(run.journal));
    table += std::string("| ") + scenario.name + " | " + std::to_string(run.journal.size());
    for (const PersistenceModel model : kModels) {
      SCOPED_TRACE(std::string(testing::ModelName(model)));
      const Outcome outcome = Explore(run, model);
      // Written without fsync, a display file may be torn, but only ever into pieces of its
      // old and new versions (what docs/reliability.md promises for the weak model).
      EXPECT_TRUE(outcome.piece_mix_display) << "a display file holds bytes of no version";
      table += " | " + std::to_string(outcome.states) + " (" +
               std::to_string(outcome.combinations) + ") | " + DisplayVerdict(outcome);
    }
    table += " |\n";
  }
  std::cout << table;
  EXPECT_EQ(DocumentedTable(), table)
      << "docs/reliability.md must show what the exploration found; the table is:\n"
      << table;
}

// The same promises for a state file that --state names in another directory: its temporary
// beside it, the same states and the same next runs.
TEST(PowerLoss, AStateFileOfAnotherNameKeepsEveryPromise) {
  state_file = {"rotation/Quotes.inf", "rotation/Quotes.inf", "rotation/zelkam.tmp"};
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.name);
    const RecordedRun run = Record(scenario);
    EXPECT_FALSE(run.after.contains("zelkam.inf"));
    for (const PersistenceModel model : kModels) {
      SCOPED_TRACE(std::string(testing::ModelName(model)));
      EXPECT_TRUE(Explore(run, model).piece_mix_display);
    }
  }
  state_file = {"", "zelkam.inf", "zelkam.tmp"};
}

}  // namespace
}  // namespace zelkam
