#include "game/support/Timer.h"

#include <string>

#include "game/flow/GameManager.h"
#include "platform/ui/ui.h"

namespace rd {

void Timer::onFirstFrame() { time = 0; }

void Timer::onFrame() {
  if (!GameManager::running(runtime())) return;
  time += Behaviour::time().deltaTime;
  if (timerText) timerText->text = std::to_string(int(time));
}

void Timer::describe(TypeBuilder<Timer>& t) { RD_FIELDS(Timer, timerText, time); }

RD_COMPONENT(Timer)

}  // namespace rd
