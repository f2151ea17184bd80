#include "screens/startup_chirp.h"

#include <vector>

namespace zelkam {
namespace {

constexpr int kFirstStep = 10;
constexpr int kLastStep = 40;
constexpr double kStepHertz = 40;
constexpr double kStepTicks = 0.1;
constexpr double kClickHertz = 13000;
constexpr double kClickTicks = 0.2;
constexpr double kPauseSeconds = 3;

}  // namespace

// The sweep is one pattern, so that it reaches the speaker as one unbroken stream.
void PlayStartupChirp(Platform& platform) {
  std::vector<Tone> sweep;
  for (int p = kFirstStep; p <= kLastStep; ++p) {
    sweep.push_back({p * kStepHertz, kStepTicks});
    sweep.push_back({kClickHertz, kClickTicks});
  }
  PlayTones(platform, sweep, {});
  Pause(platform, kPauseSeconds);
}

}  // namespace zelkam
