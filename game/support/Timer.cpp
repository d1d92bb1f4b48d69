/*
 * Adds up frame time while the game runs and rewrites the label only when the whole second
 * changes.
 */
#include "game/support/Timer.h"

#include <string>

#include "game/flow/GameManager.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace rd {

// `time` is a described field, so a value loaded from content is dropped here.
void Timer::onFirstFrame() { time = 0; }

void Timer::onFrame() {
  bool running = GameManager::running(runtime());
  if (display && display->activeSelf() != running) display->setActive(running);
  if (!running) return;
  // Qualified because the field `time` hides the inherited function.
  time += Behaviour::time().deltaTime;
  // The label changes once a second: its text is not formatted anew in every frame.
  int seconds = int(time);
  // shownSeconds_ starts at -1, so second 0 is written too. It stays unchanged without a label, so
  // one assigned later is filled at once.
  if (!timerText || seconds == shownSeconds_) return;
  timerText->text = textFor(seconds);
  shownSeconds_ = seconds;
}

std::string Timer::textFor(int seconds) const {
  if (!clock) return std::to_string(seconds);
  // Pads to two digits: 65 seconds reads "1:05".
  std::string s = std::to_string(seconds % 60);
  return std::to_string(seconds / 60) + (s.size() < 2 ? ":0" : ":") + s;
}

void Timer::describe(TypeBuilder<Timer>& t) {
  RD_FIELDS(Timer, timerText, time, clock, display).pictureOnly(kFrameCallback);
}

RD_COMPONENT(Timer)

}  // namespace rd
