// The keyboard, only to notice a key press that ends a pause.
#pragma once

namespace zelkam {

class Keyboard {
 public:
  Keyboard() = default;
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;
  virtual ~Keyboard() = default;

  // Returns after `seconds` or as soon as a key is pressed, whichever is first; true when a key
  // ended it. Keys typed before the pause, and the key that ended it, are used up: they never
  // end a later pause. With no keyboard to watch it waits the whole time.
  virtual bool Pause(double seconds) = 0;
};

}  // namespace zelkam
