// The show as a person hears it: the real program plays through ALSA into the null sink of a
// sound server of the test's own (never the machine's): PulseAudio through ALSA's pulse plugin,
// PipeWire through its own ALSA plugin and through its PulseAudio server, each where it is
// installed. The sink's output is recorded (parec, pw-record) and compared sample by sample with
// the tones as the program renders them, and the runs are timed side by side with runs that
// have no sound device.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "platform/clock.h"
#include "platform/paced_tone_sink.h"
#include "platform/square_wave.h"
#include "sound_servers.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr unsigned kRate = 48000;  // the null sink's, the recording's and the program's
constexpr int kRounds = 3;
constexpr short kSilent = 100;             // below this a sample is silence
constexpr double kLongestSilence = 0.002;  // allowed inside a pattern: less than this
constexpr double kHeardShare = 0.97;       // of all the sound and of every tone, as rendered

// The tones as the program renders them, one pattern after the other, and where each tone ends.
struct Pattern {
  std::vector<short> samples;
  std::vector<std::size_t> ends;
};

std::vector<Pattern> ShowPatterns() {
  std::vector<std::vector<std::pair<double, double>>> tones(2);
  for (int p = 10; p <= 40; ++p) {
    tones[0].emplace_back(p * 40.0, 0.1);
    tones[0].emplace_back(13000.0, 0.2);
  }
  tones[1].assign(5, {7000.0, 0.3});
  std::vector<Pattern> patterns(2);
  double carry = 0;
  for (std::size_t k = 0; k < 2; ++k) {
    for (const auto& [hertz, ticks] : tones[k]) {
      const double exact = ticks * kSecondsPerTick * kRate + carry;
      const auto frames = static_cast<std::size_t>(exact);
      carry = exact - static_cast<double>(frames);
      const auto wave = BandLimitedSquareWave(hertz, frames, kRate, PacedToneSink::kAmplitude);
      patterns[k].samples.insert(patterns[k].samples.end(), wave.begin(), wave.end());
      patterns[k].ends.push_back(patterns[k].samples.size());
    }
  }
  return patterns;
}

// Where in `rec` the pattern lies: the offset, from `from` on, that matches its first 100 ms
// best (a lost start does not move it).
std::size_t Align(const std::vector<short>& rec, const Pattern& pattern, std::size_t from) {
  std::size_t first = from;
  while (first < rec.size() && std::abs(rec[first]) < kSilent) ++first;
  const std::size_t span = std::min<std::size_t>(pattern.samples.size(), kRate / 10);
  std::size_t best = first;
  double best_error = 1e300;
  const std::size_t low = first > kRate / 20 ? first - kRate / 20 : 0;
  for (std::size_t o = low; o <= first + 200 && o + span < rec.size(); ++o) {
    double error = 0;
    for (std::size_t i = 0; i < span && error < best_error; ++i) {
      const double d = rec[o + i] - pattern.samples[i];
      error += d * d;
    }
    if (error < best_error) best_error = error, best = o;
  }
  return best;
}

struct Heard {
  std::size_t at = 0;          // where the pattern starts in the recording
  double least_share = 0;      // the smallest part of any one tone heard as rendered
  double share = 0;            // of all the pattern's samples
  double longest_silence = 0;  // seconds, inside the pattern
  double silence_at = 0;       // where it begins, in seconds from the pattern's start
  std::size_t slipped = 0;     // samples the recording moved by between tones
};

// How many samples of `pattern` from `from` to `to` lie in `rec` as rendered, with the pattern's
// start at `at`.
std::size_t Same(const std::vector<short>& rec, const Pattern& pattern, long at, std::size_t from,
                 std::size_t to) {
  std::size_t same = 0;
  for (std::size_t i = from; i < to; ++i) {
    const long r = at + static_cast<long>(i);
    same += r >= 0 && r < static_cast<long>(rec.size()) &&
                    std::abs(rec[static_cast<std::size_t>(r)] - pattern.samples[i]) <= 64
                ? 1
                : 0;
  }
  return same;
}

Heard Listen(const std::vector<short>& rec, const Pattern& pattern, std::size_t from) {
  constexpr long kSlip = 256;  // how far each tone is looked for around where it should be
  Heard h;
  h.at = Align(rec, pattern, from);
  h.least_share = 1;
  // Each tone where it matches best near the end of the one before: a recorder that loses a
  // few samples of its own shifts the rest, and that must not count against the player.
  long at = static_cast<long>(h.at);
  std::size_t begin = 0;
  std::size_t all = 0;
  for (const std::size_t end : pattern.ends) {
    long best_shift = 0;
    std::size_t best = Same(rec, pattern, at, begin, end);
    for (long shift = -kSlip; shift <= kSlip; ++shift) {
      const std::size_t same = Same(rec, pattern, at + shift, begin, end);
      if (same > best) best = same, best_shift = shift;
    }
    at += best_shift;
    h.slipped += static_cast<std::size_t>(std::abs(best_shift));
    h.least_share = std::min(h.least_share, static_cast<double>(best) / (end - begin));
    all += best;
    begin = end;
  }
  h.share = static_cast<double>(all) / pattern.ends.back();
  std::size_t run = 0;
  std::size_t longest = 0;
  const std::size_t last = std::min(rec.size(), static_cast<std::size_t>(at) + pattern.ends.back());
  for (std::size_t r = h.at; r < last; ++r) {
    run = std::abs(rec[r]) < kSilent ? run + 1 : 0;
    if (run > longest) {
      longest = run;
      h.silence_at = static_cast<double>(r + 1 - run - h.at) / kRate;
    }
  }
  h.longest_silence = static_cast<double>(longest) / kRate;
  return h;
}

struct ShowRun {
  double seconds = 0;
  std::vector<double> drawn;  // when each completion pass reached the terminal
  std::vector<short> rec;
  double rec_zero = 0;  // the time of the recording's first sample, from the run's start
};

const char* kArgs[] = {"QUOTES.TXT", "TODAY", "BCYAN"};

// One run on a terminal, without a key: the whole show. With `server`, its tones play there
// and are recorded; with `stop_after`, the server is stopped that long into the run.
ShowRun Show(const fs::path& work, const SoundServer* server, double stop_after = 0) {
  ShowRun run;
  Options options;
  options.terminal = options.stdout_on_terminal = true;
  std::vector<std::pair<double, std::string>> screen;
  options.screen = &screen;
  const fs::path rec = work / "rec.raw";
  pid_t recorder = -1;
  std::vector<std::pair<double, double>> sizes;  // (time, recorded bytes)
  bool stopped = false;
  if (server != nullptr) {
    options.env = server->ClientEnv();
    recorder = Spawn(server->Recorder(), EnvStrings(server->ClientEnv()), rec);
    WaitUntil([&] { return fs::exists(rec) && fs::file_size(rec) > kRate / 5; });
    options.watch = [&](int, int, std::chrono::duration<double> since) {
      struct stat st {};
      if (!stopped && ::stat(rec.c_str(), &st) == 0) {
        sizes.emplace_back(since.count(), static_cast<double>(st.st_size));
      }
      if (stop_after > 0 && !stopped && since.count() >= stop_after) {
        ::kill(server->Heart(), SIGSTOP);
        stopped = true;
      }
      return true;
    };
  }
  const std::vector<std::string> args(std::begin(kArgs), std::end(kArgs));
  const Outcome outcome = RunZelkam(work, args, options);
  run.seconds = outcome.elapsed.count();
  if (server != nullptr) {
    ::kill(server->Heart(), SIGCONT);
    Stop(recorder);
    const std::string bytes = ReadFile(rec);
    run.rec.resize(bytes.size() / 2);
    std::memcpy(run.rec.data(), bytes.data(), run.rec.size() * 2);
    // Each look at the file bounds when its first sample was taken: the tightest bound holds.
    run.rec_zero = 1e300;
    for (const auto& [t, n] : sizes) run.rec_zero = std::min(run.rec_zero, t - n / 2 / kRate);
  }
  std::string all;
  std::vector<std::pair<std::size_t, double>> starts;
  for (const auto& [t, piece] : screen) starts.emplace_back(all.size(), t), all += piece;
  for (std::size_t at = all.find("Generation"); at != std::string::npos;
       at = all.find("Generation", at + 1)) {
    auto chunk = std::upper_bound(starts.begin(), starts.end(), std::make_pair(at, 1e300));
    run.drawn.push_back(std::prev(chunk)->second);
  }
  return run;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void CheckTheShow(const SoundServer& server) {
  ASSERT_TRUE(server.Running()) << "the private " << server.Name() << " server did not start";
  TempDir work;
  WriteFile(work.path() / "QUOTES.TXT", "A quote.\r\n!\r\nAnother.\r\n!\r\n");
  const std::vector<Pattern> patterns = ShowPatterns();
  const double sweep_seconds = static_cast<double>(patterns[0].samples.size()) / kRate;

  std::vector<double> with_sound;
  std::vector<double> without;
  std::printf("%-10s %8s %10s %10s %10s  %s\n", "run", "seconds", "heard", "least tone", "silence",
              "each pass drawn after its beep was heard (ms)");
  for (int round = 0; round < kRounds; ++round) {
    const ShowRun none = Show(work.path(), nullptr);
    without.push_back(none.seconds);
    std::printf("%-10s %8.3f\n", "no device", none.seconds);
    const ShowRun run = Show(work.path(), &server);
    with_sound.push_back(run.seconds);
    const Heard sweep = Listen(run.rec, patterns[0], 0);
    const Heard beeps = Listen(run.rec, patterns[1], sweep.at + patterns[0].samples.size() + kRate);
    const double heard =
        (sweep.share * patterns[0].samples.size() + beeps.share * patterns[1].samples.size()) /
        (patterns[0].samples.size() + patterns[1].samples.size());
    std::string passes;
    ASSERT_EQ(run.drawn.size(), 5u);
    // The recording shows what the sink renders, some way ahead of what it reports heard (the
    // sink's latency), and its clock is only bounded from the file's growth: so each pass comes
    // at or after its beep's end in the recording, all five by the same offset.
    double earliest = 1e300;
    double latest = -1e300;
    for (std::size_t k = 0; k < 5; ++k) {
      const double heard_at = run.rec_zero + (beeps.at + patterns[1].ends[k]) / double{kRate};
      const double late = run.drawn[k] - heard_at;
      earliest = std::min(earliest, late);
      latest = std::max(latest, late);
      passes += std::to_string(static_cast<int>(std::lround(late * 1000))) + " ";
    }
    std::printf("%-10s %8.3f %9.1f%% %9.1f%% %8.1fms  %s(sweep's silence %.1f ms at %.1f ms)\n",
                server.Name(), run.seconds, 100 * heard,
                100 * std::min(sweep.least_share, beeps.least_share),
                1000 * std::max(sweep.longest_silence, beeps.longest_silence), passes.c_str(),
                1000 * sweep.longest_silence, 1000 * sweep.silence_at);
    if (sweep.slipped + beeps.slipped > 0) {
      std::printf("%-10s the recording slipped %zu samples between tones\n", "",
                  sweep.slipped + beeps.slipped);
    }
    EXPECT_LT(sweep.longest_silence, kLongestSilence) << "round " << round;
    EXPECT_LT(beeps.longest_silence, kLongestSilence) << "round " << round;
    EXPECT_GE(heard, kHeardShare) << "round " << round;
    // Tone by tone where the recorder lost nothing of its own (it does, now and then, on a
    // loaded machine: a graph cycle's samples missing, with no silence in their place).
    if (sweep.slipped + beeps.slipped == 0) {
      EXPECT_GE(sweep.least_share, kHeardShare) << "round " << round;
      EXPECT_GE(beeps.least_share, kHeardShare) << "round " << round;
    }
    EXPECT_GE(earliest, -0.005) << "round " << round << ": a pass drawn before its beep";
    // (PipeWire tells the position a graph cycle, about 21 ms, at a time.)
    EXPECT_LE(latest - earliest, 0.025) << "round " << round << ": passes not with their beeps";
  }
  const double ratio = Median(with_sound) / Median(without);
  std::printf("median run time: %.3f s with the server, %.3f s without a device (%.3fx)\n",
              Median(with_sound), Median(without), ratio);
  EXPECT_LE(ratio, 1.05);

  // A server that stops answering in the middle of the sweep (about 0.3 s into it).
  const ShowRun stalled = Show(work.path(), &server, 0.55);
  std::printf("server stopped during the sweep: %.3f s (%.3f s longer than without a device)\n",
              stalled.seconds, stalled.seconds - Median(without));
  EXPECT_LE(stalled.seconds, Median(without) + 0.5);
  EXPECT_GT(stalled.seconds, sweep_seconds);
}

TEST(Sound, OnPulseAudioTheShowIsHeardWholeAndOnTime) {
  if (!PulseAudioServer::Installed()) {
    GTEST_SKIP() << "needs pulseaudio, parec and ALSA's pulse plugin "
                    "(apt-get install pulseaudio pulseaudio-utils libasound2-plugins)";
  }
  PulseAudioServer server;
  CheckTheShow(server);
}

TEST(Sound, OnPipeWireTheShowIsHeardWholeAndOnTime) {
  if (!PipeWireServer::Installed(false)) {
    GTEST_SKIP() << "needs pipewire, wireplumber, pw-cli, pw-record, dbus-daemon and PipeWire's "
                    "ALSA plugin (apt-get install pipewire pipewire-alsa wireplumber dbus)";
  }
  PipeWireServer server(false);
  CheckTheShow(server);
}

TEST(Sound, OnPipeWiresPulseAudioServerTheShowIsHeardWholeAndOnTime) {
  if (!PipeWireServer::Installed(true)) {
    GTEST_SKIP() << "needs pipewire, pipewire-pulse, wireplumber, pw-cli, pw-record, dbus-daemon "
                    "and ALSA's pulse plugin (apt-get install pipewire pipewire-pulse wireplumber "
                    "dbus libasound2-plugins)";
  }
  PipeWireServer server(true);
  CheckTheShow(server);
}

}  // namespace
}  // namespace zelkam::e2e
