#include "linux/alsa_tone_sink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

#include "linux/posix_clock.h"
#include "platform/clock.h"
#include "platform/square_wave.h"

namespace zelkam {
namespace {

namespace fs = std::filesystem;

constexpr double kRate = AlsaPcm::kSampleRate;

// Plays `tones` (hertz, ticks) into a raw file through ALSA's file plugin, with no sound card,
// and returns the samples the device received.
std::vector<short> Record(const std::vector<std::pair<double, double>>& tones) {
  const fs::path out = fs::temp_directory_path() / ("zelkam-alsa-" + std::to_string(::getpid()));
  const std::string config = "pcm.capture { type file slave.pcm { type null } file \"" +
                             out.string() + "\" format \"raw\" }\n";
  {
    PosixClock clock;
    auto sink = OpenAlsaToneSink(clock, "capture", config);
    if (!sink) return {};
    std::vector<Tone> pattern;
    for (const auto& [hertz, ticks] : tones) pattern.push_back({hertz, ticks});
    std::size_t heard = 0;
    sink->PlayPattern(pattern, [&](std::size_t i) { heard += i == heard ? 1 : 0; });
    if (heard != pattern.size()) return {};
  }
  std::ifstream in(out, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  fs::remove(out);
  std::vector<short> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  // Each stream has its lead-in and its tail of silence around the tones.
  const auto lead_in = static_cast<std::size_t>(PacedToneSink::kLeadInSeconds * kRate);
  const auto tail = static_cast<std::size_t>(PacedToneSink::kTailSeconds * kRate);
  if (samples.size() < lead_in + tail) return {};
  for (std::size_t i = 0; i < lead_in; ++i) {
    if (samples[i] != 0 || samples[samples.size() - 1 - i % tail] != 0) return {};
  }
  samples.erase(samples.end() - static_cast<long>(tail), samples.end());
  samples.erase(samples.begin(), samples.begin() + static_cast<long>(lead_in));
  return samples;
}

// The frequency of a square wave from the mean distance between its rising edges.
double EdgeFrequency(const std::vector<short>& s, std::size_t begin, std::size_t end) {
  std::vector<std::size_t> edges;
  for (std::size_t i = begin + 1; i < end; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) edges.push_back(i);
  }
  if (edges.size() < 2) return 0;
  const double spacing =
      static_cast<double>(edges.back() - edges.front()) / static_cast<double>(edges.size() - 1);
  return kRate / spacing;
}

TEST(AlsaToneSink, SweepReachesTheDeviceAsOneStreamOfTheRightTones) {
  std::vector<std::pair<double, double>> sweep;
  for (int p = 10; p <= 40; ++p) {
    sweep.emplace_back(p * 40.0, 0.1);
    sweep.emplace_back(13000, 0.2);
  }
  const std::vector<short> samples = Record(sweep);
  ASSERT_FALSE(samples.empty());
  const double total_seconds = 31 * 0.3 * kSecondsPerTick;
  EXPECT_NEAR(static_cast<double>(samples.size()), total_seconds * kRate, 1.0);

  // Where each tone starts, as the durations add up.
  const auto at = [&](double ticks) {
    return static_cast<std::size_t>(ticks * kSecondsPerTick * kRate);
  };
  EXPECT_NEAR(EdgeFrequency(samples, at(0.0), at(0.1)), 400, 400 * 0.03);
  EXPECT_NEAR(EdgeFrequency(samples, at(0.1) + 2, at(0.3) - 2), 13000, 13000 * 0.03);
  EXPECT_NEAR(EdgeFrequency(samples, at(30 * 0.3) + 2, at(30 * 0.3 + 0.1) - 2), 1600, 1600 * 0.03);
  // The stream is the tones one after the other, as rendered, and nothing else.
  std::vector<short> expected;
  double carry = 0;
  for (const auto& [hertz, ticks] : sweep) {
    const double exact = ticks * kSecondsPerTick * kRate + carry;
    const auto frames = static_cast<std::size_t>(std::floor(exact));
    carry = exact - static_cast<double>(frames);
    const auto tone =
        BandLimitedSquareWave(hertz, frames, AlsaPcm::kSampleRate, PacedToneSink::kAmplitude);
    expected.insert(expected.end(), tone.begin(), tone.end());
  }
  EXPECT_EQ(samples, expected);
}

// The discrete Fourier transform, by splitting off the smallest prime factor of the length at
// each level (12000 = 2^5 * 3 * 5^3 takes a few hundred thousand steps).
std::vector<std::complex<double>> Dft(const std::vector<std::complex<double>>& x) {
  const std::size_t n = x.size();
  std::size_t p = 2;
  while (n % p != 0) ++p;
  const std::size_t m = n / p;
  std::vector<std::vector<std::complex<double>>> parts(p);
  for (std::size_t r = 0; r < p; ++r) {
    std::vector<std::complex<double>> part(m);
    for (std::size_t i = 0; i < m; ++i) part[i] = x[i * p + r];
    parts[r] = m == 1 ? part : Dft(part);
  }
  std::vector<std::complex<double>> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t r = 0; r < p; ++r) {
      const double angle = -2 * std::numbers::pi * static_cast<double>(r * k % n) / n;
      out[k] += std::polar(1.0, angle) * parts[r][k % m];
    }
  }
  return out;
}

// Each kind of tone, 0.25 s of it in a Hann window: what lies more than 50 Hz away from every
// odd harmonic below the Nyquist frequency (a false tone folded back from above it) is at least
// 60 dB under the fundamental, and the fundamental is a square wave's of the old amplitude.
TEST(AlsaToneSink, TonesCarryNoFalseTonesAndTheFundamentalOfTheirSquareWave) {
  constexpr std::size_t kFrames = 12000;  // 0.25 s: bins of 4 Hz, on which every tone falls
  constexpr double kNear = 50;
  for (const double hertz : {400.0, 1000.0, 1600.0, 7000.0, 13000.0}) {
    const std::vector<short> samples = Record({{hertz, 0.25 * kTicksPerSecond + 1e-9}});
    ASSERT_GE(samples.size(), kFrames) << hertz;
    std::vector<std::complex<double>> x(kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) {  // the periodic Hann window
      const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kFrames);
      x[i] = samples[i] * hann;
    }
    x = Dft(x);
    double fundamental = 0;
    double stray = 0;
    for (std::size_t k = 0; k <= kFrames / 2; ++k) {
      const double f = k * kRate / kFrames;
      const double energy = std::norm(x[k]);
      bool near_harmonic = false;
      for (double h = hertz; h < kRate / 2; h += 2 * hertz) {
        near_harmonic = near_harmonic || std::abs(f - h) <= kNear;
      }
      if (std::abs(f - hertz) <= kNear) fundamental += energy;
      if (!near_harmonic) stray += energy;
    }
    EXPECT_LT(10 * std::log10(stray / fundamental), -60) << hertz << " Hz";
    // The fundamental's amplitude, projected over whole periods (0.25 s holds whole periods).
    double in_phase = 0;
    double quadrature = 0;
    for (std::size_t i = 0; i < kFrames; ++i) {
      const double phase = 2 * std::numbers::pi * hertz * i / kRate;
      in_phase += samples[i] * std::sin(phase);
      quadrature += samples[i] * std::cos(phase);
    }
    const double amplitude = 2 * std::hypot(in_phase, quadrature) / kFrames;
    EXPECT_NEAR(amplitude, 4 / std::numbers::pi * PacedToneSink::kAmplitude, 0.005 * amplitude)
        << hertz << " Hz";
    for (const short s : samples) {
      ASSERT_LE(std::abs(s), 4 / std::numbers::pi * PacedToneSink::kAmplitude + 1);
    }
  }
}

TEST(AlsaToneSink, ADeviceThatDoesNotExistGivesNoSink) {
  PosixClock clock;
  EXPECT_EQ(OpenAlsaToneSink(clock, "no_such_device_here", "pcm.other { type null }\n"), nullptr);
}

}  // namespace
}  // namespace zelkam
