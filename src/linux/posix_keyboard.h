// The keyboard of the controlling terminal, watched only during a pause.
#pragma once

#include "platform/clock.h"
#include "platform/keyboard.h"

namespace zelkam {

class PosixKeyboard final : public Keyboard {
 public:
  // Opens the controlling terminal at the first pause; without one every pause waits its whole
  // time on `clock`.
  explicit PosixKeyboard(Clock& clock) : clock_(clock) {}
  ~PosixKeyboard() override;
  bool Pause(double seconds) override;

 private:
  bool CanWatch();

  static constexpr int kNotOpened = -2;
  Clock& clock_;
  int tty_ = kNotOpened;  // -1 when there is no controlling terminal
};

}  // namespace zelkam
