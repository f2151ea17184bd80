// The keyboard of the controlling terminal, watched only during a pause.
#pragma once

#include <functional>

#include "platform/clock.h"
#include "platform/keyboard.h"

namespace zelkam {

class PosixKeyboard final : public Keyboard {
 public:
  // Opens the controlling terminal at the first pause; without one every pause waits its whole
  // time on `clock`. `on_continue` runs when the program is continued after a stop in the middle
  // of a pause (the screen is drawn again there).
  PosixKeyboard(Clock& clock, std::function<void()> on_continue)
      : clock_(clock), on_continue_(std::move(on_continue)) {}
  ~PosixKeyboard() override;
  // A stop (Ctrl-Z) does not count against the pause: after `fg` it goes on with the time it
  // had left, and a key still ends it.
  bool Pause(double seconds) override;

 private:
  bool CanWatch();
  bool WatchUntil(double deadline);

  static constexpr int kNotOpened = -2;
  Clock& clock_;
  std::function<void()> on_continue_;
  int tty_ = kNotOpened;  // -1 when there is no controlling terminal
};

}  // namespace zelkam
