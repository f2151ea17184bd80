// Signals during the start-up pause of a real run on a pseudo-terminal: whatever ends or stops
// the program leaves the terminal as it found it.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "screen_emulator.h"
#include "screens/banner.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kInThePause = 1.2s;  // the hold and the sweep are over by then
constexpr tcflag_t kKeyWatchModes = ICANON | ECHO;

class Signals : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(fs::path(ZELKAM_EXAMPLES) / "QUOTES.TXT", dir.path() / "QUOTES.TXT");
    options.terminal = options.stdout_on_terminal = true;
    options.screen = &chunks;
  }
  // Types `key` on the terminal once the run is in its pause.
  void TypeInThePause(char key) {
    options.watch = [this, key](int, int master, std::chrono::duration<double> since) {
      if (since < kInThePause) return true;
      typed = ::write(master, &key, 1) == 1;
      return false;
    };
  }
  // Sends `signal_number` to the program once the run is in its pause.
  void SignalInThePause(int signal_number) {
    options.watch = [this, signal_number](int pid, int, std::chrono::duration<double> since) {
      if (since < kInThePause) return true;
      typed = ::kill(pid, signal_number) == 0;
      return false;
    };
  }
  TempDir dir;
  Options options;
  std::vector<std::pair<double, std::string>> chunks;
  bool typed = false;
};

TEST_F(Signals, QuitRestoresTheTerminalThenEndsAsSigquitDoes) {
  TypeInThePause('\x1c');  // Ctrl-\ .
  const Outcome r = RunZelkam(dir.path(), {"QUOTES.TXT", "TODAY"}, options);
  ASSERT_TRUE(typed);
  EXPECT_EQ(r.status, 128 + SIGQUIT) << r.err;
  EXPECT_EQ(r.local_modes_after, r.local_modes_before);
  EXPECT_NE(r.local_modes_after & ICANON, 0u);
  EXPECT_FALSE(fs::exists(dir.path() / "zelkam.inf"));  // ended before the rotation
}

class IgnoredSignals : public Signals, public ::testing::WithParamInterface<int> {};

// A signal ignored when the program started (nohup, a background job of a shell without job
// control) stays ignored: sent in the pause, it neither ends the run nor cuts the pause short,
// and a key ends the pause as ever.
TEST_P(IgnoredSignals, StayIgnored) {
  const int signal_number = GetParam();
  options.watch = [&](int pid, int master, std::chrono::duration<double> since) {
    if (since < kInThePause) return true;
    if (!typed) {
      typed = ::kill(pid, signal_number) == 0;
      return true;
    }
    if (since < kInThePause + 0.3s) return true;
    return ::write(master, "k", 1) != 1;
  };
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before;
  ASSERT_EQ(::sigaction(signal_number, &ignore, &before), 0);  // inherited through the exec
  const Outcome r = RunZelkam(dir.path(), {"QUOTES.TXT", "TODAY"}, options);
  ::sigaction(signal_number, &before, nullptr);
  ASSERT_TRUE(typed);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_LT(r.elapsed, kInThePause + 2s) << "the key ended the pause";
  EXPECT_TRUE(fs::exists(dir.path() / "TODAY.ASC"));
}

INSTANTIATE_TEST_SUITE_P(Each, IgnoredSignals, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

class CrashSignals : public Signals, public ::testing::WithParamInterface<int> {};

// A crash restores the terminal, then takes its own course: the default action (the status of
// the signal, a core dump where enabled), or a sanitizer's report in a sanitizer build.
TEST_P(CrashSignals, RestoreTheTerminalAndKeepTheirOwnEnd) {
  SignalInThePause(GetParam());
  const Outcome r = RunZelkam(dir.path(), {"QUOTES.TXT", "TODAY"}, options);
  ASSERT_TRUE(typed);
  if (r.err.find("Sanitizer") != std::string::npos) {
    EXPECT_NE(r.status, 0);
  } else {
    EXPECT_EQ(r.status, 128 + GetParam()) << r.err;
  }
  EXPECT_EQ(r.local_modes_after, r.local_modes_before);
}

INSTANTIATE_TEST_SUITE_P(Each, CrashSignals,
                         ::testing::Values(SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Ctrl-Z in the pause, then `fg` 1.5 s later: the terminal was the shell's while stopped, and
// the pause goes on afterwards with the time it had left, on a screen drawn whole again.
class StopAndContinue : public Signals, public ::testing::WithParamInterface<bool> {};

TEST_P(StopAndContinue, ThePauseGoesOnWhereItStopped) {
  const bool key_after_fg = GetParam();
  options.job_control = true;
  options.stopped_seconds = 1.5;
  const auto checked_at = kInThePause + 1.5s + 0.5s;
  bool in_key_watch_after_fg = false;
  options.watch = [&](int, int master, std::chrono::duration<double> since) {
    if (!typed && since >= kInThePause) typed = ::write(master, "\x1a", 1) == 1;  // Ctrl-Z
    if (since < checked_at) return true;
    termios modes;
    in_key_watch_after_fg =
        ::tcgetattr(master, &modes) == 0 && (modes.c_lflag & kKeyWatchModes) == 0;
    if (key_after_fg) [[maybe_unused]]
      ssize_t w = ::write(master, "k", 1);
    return false;
  };
  const Outcome r = RunZelkam(dir.path(), {"QUOTES.TXT", "TODAY"}, options);
  ASSERT_TRUE(typed);
  EXPECT_EQ(r.status, 0) << r.err;
  // Stopped, the terminal was as the run found it.
  EXPECT_EQ(r.err, "stopped with local modes " + std::to_string(r.local_modes_before) + "\n");
  EXPECT_TRUE(in_key_watch_after_fg);
  if (key_after_fg) {
    EXPECT_LT(r.elapsed, checked_at + 0.8s);
  } else {  // 0.7 s of hold and sweep, 3 s of pause, 1.5 s stopped
    EXPECT_GE(r.elapsed, 5.1s);
  }
  // After fg the logo is whole again and the shell's lines are gone.
  ScreenEmulator screen;
  for (const auto& [at, bytes] : chunks) {
    if (at > checked_at.count()) break;
    screen.Feed(bytes);
  }
  const auto& logo = LogoRows();
  for (int i = 0; i < kLogoRows; ++i) EXPECT_EQ(screen.RowText(4 + i), Utf8Glyphs(logo[i])) << i;
  for (int row = 11; row <= 25; ++row) EXPECT_EQ(screen.RowText(row), std::string(80, ' '));
  EXPECT_EQ(screen.CursorRow(), 11);
}

INSTANTIATE_TEST_SUITE_P(KeyAfterFg, StopAndContinue, ::testing::Bool());

// Keys typed during the show, outside a pause, are not echoed over the screen: from the first
// drawing on, echo is off (and only echo: the line mode stays), on a terminal that echoes as a
// terminal does; every way out gives the terminal back as the run found it, and a stop does too.
struct EchoCase {
  const char* what;
  int signal_number;  // sent once echo is off; 0: none, the run ends as usual
  int status;
};

void PrintTo(const EchoCase& c, std::ostream* os) { *os << c.what; }

class EchoDuringTheShow : public Signals, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(EchoDuringTheShow, IsOffOutsideThePausesAndBackOnEveryWayOut) {
  const EchoCase& c = GetParam();
  options.echo = true;
  options.job_control = c.signal_number == SIGTSTP;
  options.stopped_seconds = 1;
  bool echo_went_off = false;
  bool line_mode_kept = false;
  bool signalled = false;
  bool key_in_pause = false;
  bool looked_after_fg = false;
  bool echo_off_after_fg = false;
  std::chrono::duration<double> resumed{};
  options.watch = [&](int pid, int master, std::chrono::duration<double> since) {
    termios modes;
    if (!echo_went_off) {
      if (since > 1s) return false;  // the show has long been drawn
      if (::tcgetattr(master, &modes) != 0 || (modes.c_lflag & ECHO) != 0) return true;
      echo_went_off = true;
      line_mode_kept = (modes.c_lflag & ICANON) != 0;
      [[maybe_unused]] const ssize_t typed = ::write(master, "abc", 3);  // under the logo
      return true;
    }
    if (c.signal_number != 0 && !signalled) {
      signalled = c.signal_number == SIGTSTP ? ::write(master, "\x1a", 1) == 1  // Ctrl-Z
                                             : ::kill(pid, c.signal_number) == 0;
      resumed = since + 1.5s;
      return c.signal_number == SIGTSTP;
    }
    if (since < resumed) return true;
    if (!looked_after_fg && ::tcgetattr(master, &modes) == 0) {
      echo_off_after_fg = (modes.c_lflag & ECHO) == 0;
      looked_after_fg = true;
    }
    if (since < resumed + kInThePause) return true;
    key_in_pause = ::write(master, "k", 1) == 1;  // ends the pause
    return false;
  };
  const Outcome r = RunZelkam(dir.path(), {"QUOTES.TXT", "TODAY"}, options);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_TRUE(echo_went_off);
  EXPECT_TRUE(line_mode_kept);
  std::string shown;
  for (const auto& [at, bytes] : chunks) shown += bytes;
  EXPECT_EQ(shown.find("abc"), std::string::npos) << "the typed keys were echoed";
  EXPECT_EQ(r.local_modes_after, r.local_modes_before);
  EXPECT_NE(r.local_modes_before & ECHO, 0u);
  if (c.signal_number == SIGTSTP) {
    EXPECT_EQ(r.err, "stopped with local modes " + std::to_string(r.local_modes_before) + "\n");
    EXPECT_TRUE(key_in_pause);
    EXPECT_TRUE(echo_off_after_fg) << "after fg, the show's mode again";
  }
}

INSTANTIATE_TEST_SUITE_P(WaysOut, EchoDuringTheShow,
                         ::testing::Values(EchoCase{"end", 0, 0},
                                           EchoCase{"SIGINT", SIGINT, 128 + SIGINT},
                                           EchoCase{"SIGTERM", SIGTERM, 128 + SIGTERM},
                                           EchoCase{"SIGHUP", SIGHUP, 128 + SIGHUP},
                                           EchoCase{"stop", SIGTSTP, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace zelkam::e2e
