/*
 * Slides the closing message to the right in step with the beeps, redrawing it over itself without
 * clearing between passes.
 */
#include "screens/completion.h"

namespace zelkam {
namespace {

constexpr int kMessageRow = 21;
constexpr int kFirstColumn = 11;
constexpr int kLastColumn = 24;
// Matches the message's three leading blanks, which wipe the letters the previous pass left
// sticking out on the left.
constexpr int kColumnStep = 3;
constexpr int kMessageColour = 13;  // light magenta
constexpr double kBeepHertz = 7000;
constexpr double kBeepTicks = 0.3;

}  // namespace

void ShowCompletion(Platform& platform, CompletionSwitches switches) {
  Console& console = platform.console;
  console.SetTextColour(kDefaultForeground, kDefaultBackground);
  console.ClearScreen();
  // Columns 11, 14, 17, 20 and 23; the next, 26, is past the last.
  for (int x = kFirstColumn; x <= kLastColumn; x += kColumnStep) {
    if (!switches.quiet) PlayTone(platform, kBeepHertz, kBeepTicks);
    if (!switches.no_screen) {
      console.SetTextColour(kMessageColour);
      console.MoveCursor(kMessageRow, x);
      console.PrintText(kCompletionMessage, true);
      console.SetTextColour(kDefaultForeground);
      console.PrintText(" ", true);
    }
  }
  console.Flush();
  platform.tones.Drain();
}

}  // namespace zelkam
