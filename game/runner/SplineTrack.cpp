/*
 * Turns each pair of neighbouring spline points into one stretched clone, in a single pass at
 * creation. The count `laid` serves both as the name index and as the mark that the track exists.
 */
#include "game/runner/SplineTrack.h"

#include <cmath>
#include <numbers>
#include <string>

#include "platform/animation/spline.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

void SplineTrack::onCreate() {
  const Spline* spline = object().get<Spline>();
  if (laid > 0 || !spline || !prefab) return;
  const std::vector<Vec3>& p = spline->points.points;
  for (size_t i = 1; i < p.size(); ++i) {
    Vec3 along = p[i] - p[i - 1];
    float length = along.length();
    // Coincident points give no direction, and the position below divides by this length.
    if (length <= 0) continue;
    Object* copy = instantiate(prefab, &object());
    if (!copy) return;
    copy->name += std::to_string(laid++);
    // The first also covers overlap/2 behind the start: its middle moves back by half of that.
    float back = i == 1 ? overlap / 2 : 0;
    // With points at z 0 and 10 and overlap 2, back is 1: the middle lands at 4.5 and the length
    // is 13, so a unit-long centred prefab covers z -2 to 11.
    copy->setLocalPosition((p[i - 1] + p[i]) * 0.5f - along * (back / 2 / length));
    copy->setLocalEulerAngles({0, std::atan2(along.x, along.z) * 180 / std::numbers::pi_v<float>, 0});
    copy->setLocalScale({width, height, length + overlap + back});
  }
}

void SplineTrack::describe(TypeBuilder<SplineTrack>& t) {
  RD_FIELDS(SplineTrack, prefab, width, height, overlap, laid);
}

RD_COMPONENT(SplineTrack)

}  // namespace rd
