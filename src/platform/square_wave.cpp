#include "platform/square_wave.h"

#include <cmath>
#include <numbers>

namespace zelkam {

std::vector<short> BandLimitedSquareWave(double hertz, std::size_t frames, unsigned rate,
                                         double amplitude) {
  std::vector<double> wave(frames, 0.0);
  const double nyquist = rate / 2.0;
  for (int k = 1; k * hertz < nyquist; k += 2) {
    // The harmonic by rotation (a complex number turned by one step a sample): no sine call a
    // sample, and no drift worth speaking of over a tone's few thousand samples.
    const double step = 2 * std::numbers::pi * k * hertz / rate;
    const double weight = 4 / std::numbers::pi * amplitude / k;
    const double turn_cos = std::cos(step);
    const double turn_sin = std::sin(step);
    double c = 1;  // cos and sin of the harmonic's phase at the current sample
    double s = 0;
    for (double& sample : wave) {
      sample += weight * s;
      const double next_c = c * turn_cos - s * turn_sin;
      s = s * turn_cos + c * turn_sin;
      c = next_c;
    }
  }
  std::vector<short> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) samples[i] = static_cast<short>(std::lround(wave[i]));
  return samples;
}

}  // namespace zelkam
