/*
 * Samples a quadratic curve between two markers and shows it through a line renderer and a pool of
 * dots. The dots are made inactive before the first frame; after that SetLine only moves and
 * activates them, and HideLine deactivates them for the next use. The samples in pointList serve
 * both the line and the dots.
 */
#include "game/duel/AimLineManager.h"

#include <algorithm>

#include "game/flow/Singleton.h"
#include "platform/core/content.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace rd {

void AimLineManager::onCreate() { live_ = claimInstance(*this); }

void AimLineManager::onFirstFrame() {
  if (!live_) return;
  for (int i = 0; float(i) < vertexCount; ++i) {
    Object* dot = instantiate(spherePrefab);
    // A failed spawn ends the loop with a shorter pool, which SetLine allows for by also stopping
    // at sphereList's size.
    if (!dot) break;
    dot->setActive(false);
    sphereList.push_back(dot);
  }
}

void AimLineManager::SetLine() {
  pointList.clear();
  if (!startPoint || !peakPoint || !endPoint) return;
  Vec3 s = startPoint->position(), e = endPoint->position();
  // The curve passes below this point, not through it: with both ends at height 1 and
  // point2YPosition 3, the middle sample lies at height 2.
  peakPoint->setPosition({(s.x + e.x) / 2, point2YPosition, (s.z + e.z) / 2});
  Vec3 p = peakPoint->position();
  // A step of 1 / vertexCount; anything not above zero (which would never reach the end) samples
  // the start point alone.
  float step = vertexCount > 0 ? 1 / vertexCount : 2;
  // With vertexCount 4 the step is 0.25 and t takes 0, 0.25, 0.5, 0.75 and 1. That is five points
  // for four dots, so the end itself gets no dot.
  for (float t = 0; t <= 1; t += step) pointList.push_back(lerp(lerp(s, p, t), lerp(p, e, t), t));
  if (_lineRenderer) _lineRenderer->setPositions(pointList);
  for (size_t i = 0; float(i) < vertexCount && i < sphereList.size() && i < pointList.size(); ++i)
    if (Object* dot = sphereList[i].get()) {
      dot->setActive(true);
      dot->setPosition(pointList[i]);
    }
}

void AimLineManager::HideLine() {
  for (const Ref<Object>& dot : sphereList)
    if (dot) dot->setActive(false);
  if (_lineRenderer) _lineRenderer->setPositionCount(0);
}

void AimLineManager::ResetEndPoint() {}

void AimLineManager::describe(TypeBuilder<AimLineManager>& t) {
  RD_FIELDS(AimLineManager, startPoint, peakPoint, endPoint, target, _lineRenderer, vertexCount,
            point2YPosition, pointList, spherePrefab, sphereList, gravity, flightTime, height,
            initialVelocity, _rigidBody)
      .range("vertexCount", 0, 200)  // dots made at the first frame, and points sampled per SetLine
      .op("SetLine", &AimLineManager::SetLine)
      .op("HideLine", &AimLineManager::HideLine)
      .op("ResetEndPoint", &AimLineManager::ResetEndPoint);
}

RD_COMPONENT(AimLineManager)

}  // namespace rd
