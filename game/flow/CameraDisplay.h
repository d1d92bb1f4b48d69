// CameraDisplay — glides the camera between two mounts: the start mount (menu, end of a level) and
// the game mount (play). A move kills the running glide where it stands, makes the camera a child of
// the mount keeping its world pose, and tweens its local position and rotation (the shorter way
// round) to zero over cameraTransitionDelay seconds. Nothing waits for it.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class CameraDisplay : public Behaviour {
 public:
  Ref<Object> runnerCamPos;  // mounts for other kinds of level; held, read by nothing
  Ref<Object> mazeCamPos;
  Ref<Object> platformerCamPos;
  Ref<Object> fpsCamPos;
  float cameraTransitionDelay = 0;  // seconds of both tweens of a move
  Ref<Object> startPos;
  Ref<Object> gamePos;

  void GoToGameCamPos();
  void GoToStartCamPos();

  static void describe(TypeBuilder<CameraDisplay>& t);

 private:
  void GlideTo(Object* mount);
};

}  // namespace rd
