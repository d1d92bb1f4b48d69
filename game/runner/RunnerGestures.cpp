/*
 * Turns a vertical swipe into a jump or a slide. A press stores the start point and arms the
 * touch, and the first accepted swipe disarms it until the next press.
 */
#include "game/runner/RunnerGestures.h"

#include <cmath>

#include "game/flow/GameManager.h"
#include "game/runner/AnimationSystem.h"
#include "game/runner/AnimatorDisplay.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

void RunnerGestures::onFrame() {
  if (!GameManager::running(runtime())) return;
  const Input& in = input();
  if (in.pointerPressed()) {
    downAt_ = in.pointerPressPosition();
    used_ = false;
  }
  // A quick flick may be down, across and up within one slow frame: its release frame counts too.
  if (used_ || !(in.pointerHeld() || in.pointerReleased())) return;
  Vec2 d = in.pointerPosition() - downAt_;
  // On a screen 2000 high with a fraction of 0.05, 100 is needed: a drag of (60, 120) counts,
  // (130, 120) is too sideways.
  if (std::fabs(d.y) < swipeFraction * runtime().screenSize().y || std::fabs(d.y) <= std::fabs(d.x)) return;
  AnimationSystem* gate = object().get<AnimationSystem>();
  AnimatorDisplay* display = object().get<AnimatorDisplay>();
  // Returning before used_ is set keeps the swipe pending, so a held finger fires once the gate
  // opens.
  if ((gate && !gate->canDoAction) || !display) return;
  used_ = true;
  if (d.y > 0)
    display->StartJump(0);
  else
    display->StartSlide(0);
}

void RunnerGestures::describe(TypeBuilder<RunnerGestures>& t) { RD_FIELDS(RunnerGestures, swipeFraction); }

RD_COMPONENT(RunnerGestures)

}  // namespace rd
