/*
 * Hands each tone of the sweep to PlayTone, which flushes the console before sounding it; the
 * closing Pause lets queued sound play out before its wait begins.
 */
#include "screens/startup_chirp.h"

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

void PlayStartupChirp(Platform& platform) {
  for (int p = kFirstStep; p <= kLastStep; ++p) {
    PlayTone(platform, p * kStepHertz, kStepTicks);
    PlayTone(platform, kClickHertz, kClickTicks);
  }
  Pause(platform, kPauseSeconds);
}

}  // namespace zelkam
