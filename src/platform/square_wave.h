// Square waves as a loudspeaker gives them back: band-limited, so that no harmonic above half
// the sample rate folds back into the audible range as a false tone.
#pragma once

#include <cstddef>
#include <vector>

namespace zelkam {

// `frames` samples at `rate` Hz of a square wave of `hertz`, starting at its rising edge: the
// sum of its odd harmonics below rate / 2, each of (4 / pi) * `amplitude` / k, so that the
// fundamental is that of a true square wave swinging between -amplitude and +amplitude. The
// peak stays within (4 / pi) * amplitude, that of a lone fundamental (13 kHz at 48 kHz); with
// many harmonics it is the Gibbs overshoot, 1.18 * amplitude.
std::vector<short> BandLimitedSquareWave(double hertz, std::size_t frames, unsigned rate,
                                         double amplitude);

}  // namespace zelkam
