// The keyboard of the controlling terminal, watched only during a pause.
#pragma once

#include "services/clock.h"
#include "services/keyboard.h"

namespace zelkam {

class PosixKeyboard final : public Keyboard {
 public:
  // Opens the controlling terminal; without one every pause waits its whole time on `clock`.
  explicit PosixKeyboard(Clock& clock);
  ~PosixKeyboard() override;
  bool Pause(double seconds) override;

 private:
  bool CanWatch() const;

  Clock& clock_;
  int tty_ = -1;
};

}  // namespace zelkam
