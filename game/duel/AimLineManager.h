// AimLineManager — draws a throwing arc as a line and a row of dots: the quadratic curve from
// startPoint over a control point raised to point2YPosition (midway between the ends) to endPoint.
// SetLine places and shows it, HideLine hides it; the dots are made once, before the first frame.
// One aim line per scene: a second destroys its own object.
//
// The arc is a drawing, not a flight: target, gravity, flightTime, height, initialVelocity and
// _rigidBody are held for content and read by nothing.
#pragma once

#include <vector>

#include "game/flow/Singleton.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class LineRenderer;
class RigidBody;

class AimLineManager : public Behaviour {
 public:
  Ref<Object> startPoint;
  Ref<Object> peakPoint;  // the curve's control point; SetLine moves it
  Ref<Object> endPoint;
  Ref<Object> target;
  Ref<LineRenderer> _lineRenderer;
  float vertexCount = 0;      // sample steps along the arc, and the number of dots; at least 1
  float point2YPosition = 0;  // world height of the control point
  std::vector<Vec3> pointList;
  Template spherePrefab;  // one dot
  std::vector<Ref<Object>> sphereList;
  float gravity = 0;
  float flightTime = 0;
  float height = 0;
  Vec3 initialVelocity;
  Ref<RigidBody> _rigidBody;

  void onCreate() override;
  void onFirstFrame() override;

  void SetLine();
  void HideLine();
  void ResetEndPoint();

  static void describe(TypeBuilder<AimLineManager>& t);

 private:
  bool live_ = false;  // this is the instance (a duplicate does nothing more)
};

}  // namespace rd
