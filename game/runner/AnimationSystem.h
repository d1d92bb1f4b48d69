// AnimationSystem — the runner's keyboard driver: while its animator's current state allows an
// action (TriggerCleaner opens and closes the gate), Space fires "Attack", the up arrow "Jump" and
// the down arrow "Slide". A test runner that passes z = 50 meanwhile is put back to the origin; the
// level's player is not, its course ends at the finish line.
#pragma once

#include "platform/animation/animation.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class Animator;

class AnimationSystem : public Behaviour {
 public:
  Ref<Animator> _animator;   // the animator on this object, found before the first frame
  bool canDoAction = false;  // set by TriggerCleaner; not a content field

  void onFirstFrame() override;
  void onFrame() override;

  static void describe(TypeBuilder<AnimationSystem>& t);
};

}  // namespace rd
