// RunnerLevelMode — what a runner level changes in the game scene while it lives, and puts back
// when it goes: the HUD's level progress bar shows (the duel's glass-progress panel hides), the
// tutorial hint tells the runner's gestures, the scene's bar backdrop makes way for the course
// under the level's own sky colour, and the confetti burst moves to the finish; the finish card's
// cheer speaks of running. A runner level retried or followed by another lives beside it for a
// frame: the scene's own state is then handed from the one going to the one coming, so it is put
// back once, as the scene had it.
#pragma once

#include <string>

#include "game/flow/FinishCardNote.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class RunnerLevelMode : public Behaviour, public FinishCardNote {
 public:
  std::string hint;          // the tutorial hint on this level; empty keeps the scene's
  std::string backdrop;      // path of a scene object hidden while the level lives; empty: none
  Color sky{0, 0, 0, 0};     // the main camera's background meanwhile; alpha 0 keeps the scene's
  Ref<Object> confettiSpot;  // where the completion confetti bursts; empty: where the scene has it

  void onEnable() override;
  void onDisable() override;
  std::string onFinishCard(bool) override { return {}; }
  std::string cheerLine(bool isSuccess) const override;

  static void describe(TypeBuilder<RunnerLevelMode>& t);

 private:
  // The other live runner level's mode, if any.
  RunnerLevelMode* other() const;
  void apply();
  void restore();

  struct Scene {
    std::string hint;
    Ref<Object> hidden;
    Color sky;
    Vec3 confetti;
  } scene_;
};

}  // namespace rd
