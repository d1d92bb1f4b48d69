// RunnerCamera — on a runner level, carries the scene's two camera mounts along with the runner:
// the game mount behind and above it, the start mount (menu and finish) higher and to the side.
// The camera glides between the mounts as in a duel (CameraDisplay); it just finds them moving.
// It follows `target`, or the level's player when that is empty. When the level goes, the mounts
// go back where the scene put them (handed on to the next runner level when one comes at once).
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class RunnerCamera : public Behaviour {
 public:
  Vec3 gameOffset{0.9f, 3.3f, -5.2f};  // from the runner (its x scaled by followX)
  Vec3 gameRotation{22, -8, 0};        // Euler degrees
  Vec3 startOffset{5.5f, 5.5f, 6.5f};
  Vec3 startRotation{28, -140, 0};
  float followX = 0.5f;     // how much of the runner's sideways travel from this object's x the view follows
  bool followTurn = false;  // the offsets turn with the runner's heading (winding courses)
  Ref<Object> target;       // empty: LevelManager's player

  void onEnable() override;
  void onDisable() override;
  void onLateFrame() override;

  static void describe(TypeBuilder<RunnerCamera>& t);

 private:
  struct Saved {
    Ref<Object> mount;
    Vec3 position;
    Quat rotation;
  };
  RunnerCamera* other() const;
  Saved game_, start_;
};

}  // namespace rd
