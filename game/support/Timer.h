// Timer — the play time in whole seconds on a HUD label. It counts only while the game runs and
// is never reset after its first frame, so across levels of one scene the count goes on.
// With `clock` set the label reads as time ("0:42", "12:05") rather than a bare count; with
// `display` set, that object (the label with its icon) shows only while a level runs. All of it is
// picture (the display catches no taps): a run that draws nothing neither counts nor shows.
#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class UiText;

class Timer : public Behaviour {
 public:
  Ref<UiText> timerText;  // shows the whole seconds: "0", "1", "2", ...
  float time = 0;         // seconds of play counted so far
  bool clock = false;     // minutes and seconds: "0:00", "0:01", ... "1:00"
  Ref<Object> display;    // shown exactly while the game runs; empty: left as it is

  // The label's text for a number of whole seconds.
  std::string textFor(int seconds) const;

  void onFirstFrame() override;
  void onFrame() override;

  static void describe(TypeBuilder<Timer>& t);

 private:
  int shownSeconds_ = -1;  // the whole seconds the label was last given; -1: none yet
};

}  // namespace rd
