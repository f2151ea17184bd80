// The recording file layer that the power-loss exploration runs over must issue what the real
// program issues: the same creates, writes, fsyncs, renames, unlinks and cuts, with the same
// arguments, in the same order. Both run the same runs here; the real one under strace.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/exit_status.h"
#include "harness.h"
#include "run/run_program.h"
#include "testing/fake_platform.h"
#include "testing/recording_files.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;
using testing::FakeFiles;
using testing::FileOp;

constexpr const char* kQuotes =
    "Alpha beta gamma\r\n!\r\nDelta\r\n!\r\nEpsilon zeta eta theta\r\n!\r\nIota\r\n!\r\n";
const std::vector<std::string> kArgs{"QUOTES.TXT", "TODAY", "-", "NS"};
constexpr bool kSanitizedBinary = ZELKAM_SANITIZED_BINARY;

// One run of both, with the same failure made for each, or none.
struct RunCase {
  const char* what;
  const char* inject;         // the strace injection that fails the real run, or ""
  void (*fault)(FakeFiles&);  // the same failure for the fake file layer
  int status;                 // the exit status of both
};

// The file operations of one real run in `dir`, in the words of testing::Describe (the leak
// checker of a sanitizer build cannot work under ptrace, so it is left off). Only what
// changes the directory or a file in it counts, and only calls that succeeded (an unlink also
// when there was nothing to remove, so that one the program makes needlessly shows); reads, the
// lock and the terminal do not, nor the marker of the display files' writers (".zelkam-writing",
// which only tells a later run whether to look for leftovers: no file's state rests on it).
std::vector<std::string> TracedRun(const fs::path& dir, const RunCase& run) {
  const fs::path trace = dir.parent_path() / (dir.filename().string() + ".trace");
  std::string command = "cd '" + dir.string() +
                        "' && ASAN_OPTIONS=detect_leaks=0 strace -f -y -qq -o '" + trace.string() +
                        "' -e trace=openat,write,fsync,fdatasync,rename,renameat,renameat2,"
                        "unlink,unlinkat,ftruncate,truncate ";
  if (*run.inject != '\0') command += std::string("-e '") + run.inject + "' ";
  command += "'" ZELKAM_BINARY "'";
  for (const std::string& arg : kArgs) command += " '" + arg + "'";
  const int status = std::system((command + " > /dev/null 2>&1").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == run.status) << command;

  const std::string root = fs::canonical(dir).string();
  const std::regex call(R"(^(?:\d+ +)?(\w+)\((.*)\) += (-?\d+)(?:<([^>]*)>)?)");
  const std::regex fd_path(R"(^\d+<([^>]*)>)");
  std::map<std::string, std::uint64_t> offsets;  // of the files open for writing
  std::vector<std::string> ops;
  std::istringstream lines(ReadFile(trace));
  fs::remove(trace);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, call)) continue;
    const std::string name = m[1];
    const std::string args = m[2];
    if (std::stoll(m[3]) < 0 && name.rfind("unlink", 0) != 0) continue;
    std::smatch fd;
    std::string file;  // the file a descriptor argument names, relative to the directory
    bool in_dir = false;
    if (std::regex_search(args, fd, fd_path)) {
      const std::string path = fd[1];
      in_dir = path == root || path.rfind(root + "/", 0) == 0;
      file = path == root ? "" : path.substr(std::min(path.size(), root.size() + 1));
    }
    const auto quoted = [&](int which) {
      std::vector<std::string> names;
      const std::regex q("\"([^\"]*)\"");
      for (auto it = std::sregex_iterator(args.begin(), args.end(), q);
           it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[1]);
      }
      return which < static_cast<int>(names.size()) ? names[which] : std::string();
    };
    if (args.find(".zelkam-writing") != std::string::npos || file == ".zelkam-writing") continue;
    if (name == "openat" && args.find("O_CREAT") != std::string::npos) {
      const std::string opened = quoted(0);
      offsets[opened] = 0;
      ops.push_back((args.find("O_EXCL") != std::string::npos ? "create-excl " : "open-create ") +
                    opened);
    } else if (name == "write" && in_dir && !file.empty()) {
      const std::uint64_t size = std::stoull(m[3]);
      ops.push_back("write " + file + " " + std::to_string(offsets[file]) + " " +
                    std::to_string(size));
      offsets[file] += size;
    } else if ((name == "fsync" || name == "fdatasync") && in_dir) {
      ops.push_back(file.empty() ? "fsync-dir" : "fsync " + file);
    } else if (name == "ftruncate" && in_dir) {
      ops.push_back("ftruncate " + file + " " + args.substr(args.rfind(' ') + 1));
    } else if (name.rfind("rename", 0) == 0) {
      ops.push_back("rename " + quoted(0) + " " + quoted(1));
    } else if (name.rfind("unlink", 0) == 0) {
      ops.push_back("unlink " + quoted(0));
    }
  }
  return ops;
}

// The temporary files of display files have random names: one word stands for them all.
std::vector<std::string> WithTemporariesNamed(std::vector<std::string> ops) {
  const std::regex temporary(R"(\.zelkam-[0-9a-f]{16}\.tmp)");
  for (std::string& op : ops) op = std::regex_replace(op, temporary, "TEMPORARY");
  return ops;
}

std::vector<std::string> RecordedRun(testing::FakePlatform& fake, const RunCase& c) {
  c.fault(fake.files);
  testing::RecordingFiles files(fake.files);
  Platform platform{files, fake.console, fake.keyboard, fake.clock, fake.tones, fake.report};
  Run run(platform);
  for (const std::string& arg : kArgs) {
    run.command_tail += (run.command_tail.empty() ? "" : " ") + arg;
  }
  EXPECT_EQ(RunProgram(run), c.status);
  std::vector<std::string> ops;
  for (const auto& op : files.journal()) ops.push_back(testing::Describe(op));
  return ops;
}

void NoFault(FakeFiles&) {}

// In this order, in one directory: each run finds what the one before left.
const RunCase kRuns[] = {
    {"first run: no state file, the recovery; new display files", "", NoFault, kExitCompleted},
    {"a longer quote over the display files", "", NoFault, kExitCompleted},
    {"a shorter quote", "", NoFault, kExitCompleted},
    {"disk full writing the state (the first write)", "inject=write:error=ENOSPC:when=1",
     [](FakeFiles& f) { f.FailNext(FileOp::kClose, ENOSPC, "zelkam.tmp"); }, kExitErrorScreen},
    {"the rename of the state refused", "inject=renameat:error=EXDEV:when=1",
     [](FakeFiles& f) { f.FailNext(FileOp::kRename, EXDEV, "zelkam.tmp"); }, kExitErrorScreen},
    {"over the temporary state file that run left", "", NoFault, kExitCompleted},
    // The state file, then for each display file the marker of its writers and the file.
    {"disk full writing .ANS (the fifth write)", "inject=write:error=ENOSPC:when=5",
     [](FakeFiles& f) { f.FailNext(FileOp::kClose, ENOSPC, "TODAY.ANS"); }, kExitErrorScreen},
};

TEST(SystemCalls, TheRecordingLayerIssuesWhatTheRealOneDoes) {
  if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs strace";
  TempDir dir;
  testing::FakePlatform fake;
  WriteFile(dir.path() / "QUOTES.TXT", kQuotes);
  fake.files.Put("QUOTES.TXT", kQuotes);
  for (const RunCase& run : kRuns) {
    SCOPED_TRACE(run.what);
    // A sanitizer build writes to a pipe of its own now and then, so that "the third write" is
    // not the program's: the failing runs are left to the plain build, on both sides alike.
    if (kSanitizedBinary && *run.inject != '\0') continue;
    const std::vector<std::string> traced = TracedRun(dir.path(), run);
    EXPECT_EQ(WithTemporariesNamed(RecordedRun(fake, run)), WithTemporariesNamed(traced));
    EXPECT_GE(traced.size(), 2u);  // the trace saw the run
  }
  // Both sides end alike.
  for (const char* name : {"zelkam.inf", "TODAY.ASC", "TODAY.ANS"}) {
    EXPECT_EQ(fake.files.Get(name), ReadFile(dir.path() / name)) << name;
  }
  EXPECT_FALSE(fake.files.Has("zelkam.tmp"));
  EXPECT_FALSE(fs::exists(dir.path() / "zelkam.tmp"));
}

}  // namespace
}  // namespace zelkam::e2e
