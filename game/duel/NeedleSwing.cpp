#include "game/duel/NeedleSwing.h"

#include <cmath>

#include "platform/core/math.h"

namespace rd {

// The same steps as a linear clip track sampled at keys 0, half and a whole loop, so that the drawn
// stick and this function agree to the bit.
float needleStickX(float swingSeconds) {
  constexpr float kLoop = 2 * kSwingHalfSeconds;
  float t = std::isfinite(swingSeconds) ? repeat(swingSeconds, kLoop) : 0;
  if (t <= 0) return kSwingLowX;
  if (t <= kSwingHalfSeconds) return lerpUnclamped(kSwingLowX, kSwingHighX, t / kSwingHalfSeconds);
  return lerpUnclamped(kSwingHighX, kSwingLowX, (t - kSwingHalfSeconds) / kSwingHalfSeconds);
}

float needleAngleOfClip(float swingSeconds) {
  // As the stick's transform keeps it: a normalised rotation, read back as Euler angles.
  return Quat::euler({needleStickX(swingSeconds), 0, 0}).normalized().eulerAngles().x - 360.0f;
}

float needleAngle(float secondsSince, float swingSpeed, float swingFrom) {
  return needleAngleOfClip(swingFrom + secondsSince * swingSpeed);
}

}  // namespace rd
