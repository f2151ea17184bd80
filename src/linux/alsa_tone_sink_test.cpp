#include "linux/alsa_tone_sink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/clock.h"

namespace zelkam {
namespace {

namespace fs = std::filesystem;

// The frequency of a square wave from the mean distance between its rising edges.
double EdgeFrequency(const std::vector<short>& s, std::size_t begin, std::size_t end) {
  std::vector<std::size_t> edges;
  for (std::size_t i = begin + 1; i < end; ++i) {
    if (s[i - 1] < 0 && s[i] > 0) edges.push_back(i);
  }
  if (edges.size() < 2) return 0;
  const double spacing =
      static_cast<double>(edges.back() - edges.front()) / static_cast<double>(edges.size() - 1);
  return AlsaToneSink::kSampleRate / spacing;
}

// Plays the start-up sweep into a raw file through ALSA's file plugin: no sound card needed.
TEST(AlsaToneSink, SweepReachesTheDeviceAsOneStreamOfTheRightTones) {
  const fs::path out = fs::temp_directory_path() / ("zelkam-alsa-" + std::to_string(::getpid()));
  const std::string config = "pcm.capture { type file slave.pcm { type null } file \"" +
                             out.string() + "\" format \"raw\" }\n";
  {
    auto sink = AlsaToneSink::Open("capture", config);
    ASSERT_NE(sink, nullptr);
    for (int p = 10; p <= 40; ++p) {
      sink->PlayTone(p * 40.0, 0.1);
      sink->PlayTone(13000, 0.2);
    }
    sink->Drain();
  }
  std::ifstream in(out, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  fs::remove(out);
  std::vector<short> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);

  const double rate = AlsaToneSink::kSampleRate;
  const double total_seconds = 31 * 0.3 * kSecondsPerTick;
  EXPECT_NEAR(static_cast<double>(samples.size()), total_seconds * rate, 1.0);

  // Where each tone starts, as the durations add up.
  const auto at = [&](double ticks) {
    return static_cast<std::size_t>(ticks * kSecondsPerTick * rate);
  };
  const double first_step = EdgeFrequency(samples, at(0.0), at(0.1));
  const double first_click = EdgeFrequency(samples, at(0.1) + 2, at(0.3) - 2);
  const double last_step = EdgeFrequency(samples, at(30 * 0.3) + 2, at(30 * 0.3 + 0.1) - 2);
  EXPECT_NEAR(first_step, 400, 400 * 0.03);
  EXPECT_NEAR(first_click, 13000, 13000 * 0.03);
  EXPECT_NEAR(last_step, 1600, 1600 * 0.03);
  for (const short s : samples) ASSERT_EQ(std::abs(s), AlsaToneSink::kAmplitude);
}

TEST(AlsaToneSink, ADeviceThatDoesNotExistGivesNoSink) {
  EXPECT_EQ(AlsaToneSink::Open("no_such_device_here", "pcm.other { type null }\n"), nullptr);
}

}  // namespace
}  // namespace zelkam
