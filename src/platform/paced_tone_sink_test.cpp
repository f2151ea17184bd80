#include "platform/paced_tone_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "testing/fake_platform.h"

namespace zelkam {
namespace {

using testing::FakeSampleDevice;

constexpr double kRate = FakeSampleDevice::kRate;

// Twenty tones of 0.3 tick: about 330 ms, more than three buffers.
std::vector<Tone> LongPattern() { return std::vector<Tone>(20, Tone{1000, 0.3}); }

TEST(PacedToneSink, EachToneIsReportedAsTheDevicesClockPassesItsEnd) {
  for (const std::size_t count : {std::size_t{3}, std::size_t{20}}) {
    testing::PacedFakePlatform f;
    const std::vector<Tone> tones(count, Tone{1000, 0.3});
    std::vector<double> reported;
    std::vector<long> heard_then;  // frames heard at each report, by the device
    f.tones.PlayPattern(tones, [&](std::size_t i) {
      EXPECT_EQ(i, reported.size());
      reported.push_back(f.fake.clock.now());
      heard_then.push_back(static_cast<long>(f.device->written().size()) -
                           *f.device->FramesQueued());
    });
    ASSERT_EQ(reported.size(), count);
    const double start = f.device->start_times().at(0);
    double exact = std::floor(PacedToneSink::kLeadInSeconds * kRate);
    for (std::size_t i = 0; i < count; ++i) {
      exact += 0.3 * kSecondsPerTick * kRate;
      const double end = std::floor(exact + 1e-9);
      EXPECT_GE(heard_then[i], end) << i;  // never before the device has played it
      EXPECT_LE(reported[i] - start, end / kRate + 0.0011) << i;  // and at most 1 ms after
    }
    // Ended only once the stream has settled: some of the tail has been heard too.
    EXPECT_GE(f.fake.clock.now() - start,
              std::floor(exact + 1e-9) / kRate + PacedToneSink::kSettleSeconds - 1e-9);
    // One stream that started full (or whole) and never ran dry, then was ended.
    EXPECT_EQ(f.device->streams(), 1);
    EXPECT_EQ(f.device->start_fills()[0],
              std::min(f.device->written().size(), FakeSampleDevice::kBufferFrames));
    EXPECT_EQ(f.device->gaps(), 0);
    EXPECT_EQ(f.device->ended(), 1);
    EXPECT_FALSE(f.tones.GivenUp());
  }
}

// A server stopped before, at the start of, or during a pattern: the pattern ends at most
// kGiveUpAfter (to within a tick and the longest wait) after its own length, every tone is still
// reported, and the next pattern is timed silence that never touches the device.
TEST(PacedToneSink, ADeviceThatStallsIsGivenUpWithinTheAllowance) {
  for (const double stall : {0.0, 0.05, 0.2, 0.32}) {
    testing::PacedFakePlatform f;
    f.device->StallAt(stall);
    const std::vector<Tone> tones = LongPattern();
    const double length =
        PacedToneSink::kLeadInSeconds + 20 * std::floor(0.3 * kSecondsPerTick * kRate) / kRate;
    std::size_t reported = 0;
    f.tones.PlayPattern(tones, [&](std::size_t) { ++reported; });
    EXPECT_EQ(reported, tones.size()) << stall;
    EXPECT_LE(f.fake.clock.now(),
              length + PacedToneSink::kGiveUpAfter + kSecondsPerTick + PacedToneSink::kLongestWait)
        << stall;
    // and not before: a slow start is not taken for a stall.
    EXPECT_GE(f.fake.clock.now(), length + PacedToneSink::kGiveUpAfter - kSecondsPerTick) << stall;
    EXPECT_TRUE(f.tones.GivenUp()) << stall;
    EXPECT_TRUE(f.device->abandoned()) << stall;
    EXPECT_EQ(f.device->ended(), 0) << stall;

    const std::size_t written = f.device->written().size();
    const int streams = f.device->streams();
    const double before = f.fake.clock.now();
    std::vector<double> silent;
    f.tones.PlayPattern(tones, [&](std::size_t) { silent.push_back(f.fake.clock.now() - before); });
    ASSERT_EQ(silent.size(), tones.size()) << stall;
    EXPECT_NEAR(silent.back(), 20 * 0.3 * kSecondsPerTick, 1e-9) << stall;
    EXPECT_EQ(f.device->written().size(), written) << stall;
    EXPECT_EQ(f.device->streams(), streams) << stall;
  }
}

// Patterns follow each other as streams of their own, each one starting full, and the samples
// of all of them add up to the tones' exact lengths.
TEST(PacedToneSink, PatternsAreStreamsOfTheirOwnAndLengthsAddUp) {
  testing::PacedFakePlatform f;
  for (int round = 0; round < 3; ++round) f.tones.PlayPattern(LongPattern(), {});
  EXPECT_EQ(f.device->streams(), 3);
  EXPECT_EQ(f.device->ended(), 3);
  EXPECT_EQ(f.device->gaps(), 0);
  for (const std::size_t fill : f.device->start_fills()) {
    EXPECT_EQ(fill, FakeSampleDevice::kBufferFrames);
  }
  EXPECT_NEAR(static_cast<double>(f.device->written().size()),
              (3 * (PacedToneSink::kLeadInSeconds + PacedToneSink::kTailSeconds) +
               60 * 0.3 * kSecondsPerTick) *
                  kRate,
              1.0);
}

}  // namespace
}  // namespace zelkam
