/*
 * Moves the camera to one of two mounts; both public moves go through GlideTo, which hangs the
 * camera under the mount and tweens what is left of the way.
 */
#include "game/flow/CameraDisplay.h"

#include "platform/animation/tween.h"
#include "platform/core/reflect.h"

namespace rd {

void CameraDisplay::GoToGameCamPos() { GlideTo(gamePos.get()); }

void CameraDisplay::GoToStartCamPos() { GlideTo(startPos.get()); }

void CameraDisplay::GlideTo(Object* mount) {
  if (!mount) return;
  Object* cam = &object();
  // A glide still under way stops where it is; the new one starts from there.
  killTweens(cam);
  // Once under the mount, a local pose of zero is the mount's own pose.
  cam->setParent(mount, true);
  localMoveTo(cam, {0, 0, 0}, cameraTransitionDelay);
  // From 350 degrees this turns 10 onwards, not 350 back.
  localRotateTo(cam, {0, 0, 0}, cameraTransitionDelay, RotateMode::Shortest);
}

void CameraDisplay::describe(TypeBuilder<CameraDisplay>& t) {
  RD_FIELDS(CameraDisplay, runnerCamPos, mazeCamPos, platformerCamPos, fpsCamPos, cameraTransitionDelay,
            startPos, gamePos)
      .op("GoToGameCamPos", &CameraDisplay::GoToGameCamPos)
      .op("GoToStartCamPos", &CameraDisplay::GoToStartCamPos);
}

RD_COMPONENT(CameraDisplay)

}  // namespace rd
