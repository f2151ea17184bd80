/*
 * Measures on a fake clock how long PlayTone holds its caller: once while the queue plays down to
 * the allowance, once with a device whose answer never changes.
 */
#include "platform/paced_tone_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "testing/fake_platform.h"

namespace zelkam {
namespace {

using testing::FakeClock;
using testing::FakeSampleDevice;

TEST(PacedToneSink, AToneReturnsWhenAtMostFiveMillisecondsOfItAreLeftToHear) {
  testing::PacedFakePlatform f;
  f.tones.PlayTone(7000, 0.3);
  // Rounded down as in PlayTone, which carries the fraction over to the next tone.
  const double frames = std::floor(0.3 * kSecondsPerTick * FakeSampleDevice::kRate);
  EXPECT_EQ(f.device->written().size(), frames);
  const double left = frames / FakeSampleDevice::kRate - f.fake.clock.now();
  EXPECT_LE(left, PacedToneSink::kHeardSeconds + 1e-9);
  EXPECT_GT(left, 0);  // and the next tone can follow without a gap
}

// Devices that cannot tell their position, or whose position stops, never hold a run.
class Silent final : public SampleDevice {
 public:
  explicit Silent(std::optional<long> queued) : queued_(queued) {}
  unsigned Rate() const override { return 48000; }
  void Write(const std::vector<short>&) override {}
  std::optional<long> FramesQueued() override { return queued_; }
  void Drain() override {}

 private:
  std::optional<long> queued_;
};

TEST(PacedToneSink, ADeviceThatCannotTellOrStallsDoesNotHoldTheRun) {
  for (const std::optional<long> queued : {std::optional<long>{}, std::optional<long>{48000}}) {
    FakeClock clock;
    PacedToneSink sink(std::make_unique<Silent>(queued), clock);
    sink.PlayTone(7000, 0.3);
    // No answer means no sleep at all. With 48000 frames stuck, the first sleep is (48000 - 240) /
    // 48000 = 0.995 s, already past the tone plus 0.25 s, so the loop gives up before a second
    // one.
    EXPECT_LT(clock.now(), queued ? 1.5 : 1e-9);
  }
}

}  // namespace
}  // namespace zelkam
