#include "screens/completion.h"

#include <vector>

namespace zelkam {
namespace {

constexpr int kMessageRow = 21;
constexpr int kFirstColumn = 11;
constexpr int kLastColumn = 24;
constexpr int kColumnStep = 3;
// x = 11, 14, ... while x is at most 24: five passes.
constexpr std::size_t kPasses = (kLastColumn - kFirstColumn) / kColumnStep + 1;
constexpr int kMessageColour = 13;  // light magenta
constexpr double kBeepHertz = 7000;
constexpr double kBeepTicks = 0.3;

}  // namespace

// The five beeps are one pattern; each pass is drawn as its beep has been heard, so that the
// message slides with the sound.
void ShowCompletion(Platform& platform, CompletionSwitches switches) {
  Console& console = platform.console;
  console.SetTextColour(kDefaultForeground, kDefaultBackground);
  console.ClearScreen();
  const auto draw_pass = [&](std::size_t pass) {
    if (switches.no_screen) return;
    console.SetTextColour(kMessageColour);
    console.MoveCursor(kMessageRow, kFirstColumn + static_cast<int>(pass) * kColumnStep);
    console.PrintText(kCompletionMessage, true);
    console.SetTextColour(kDefaultForeground);
    console.PrintText(" ", true);
    console.Flush();
  };
  if (switches.quiet) {
    for (std::size_t pass = 0; pass < kPasses; ++pass) draw_pass(pass);
  } else {
    const std::vector<Tone> beeps(kPasses, Tone{kBeepHertz, kBeepTicks});
    PlayTones(platform, beeps, draw_pass);
  }
  console.Flush();
}

}  // namespace zelkam
