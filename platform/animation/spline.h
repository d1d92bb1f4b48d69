// spline.h — a smooth path through control points, and a follower that carries an object along it.
//
// A Spline passes through its control points (local to its object, so moving the object moves
// the path) on a Catmull-Rom curve. It is measured by arc length: distance d is d world units
// along the path, so a follower with speed s moves s units a second on straights and bends alike.
// A SplineFollower on another object moves that object `speed` units of scaled time a second
// along the spline while `follow` is on, from `start`, and turns it along the tangent. Its
// `motionOffset` displaces the object from the point reached, in the spline's frame: x to the
// path's right, y up. At the end of the path it stops there.
//
//   {"name": "Course", "components": [{"type": "Spline", "points": [[0, 0, 0], [0, 0, 20], [6, 0, 40]]}]}
//   {"name": "Runner", "components": [{"type": "SplineFollower", "spline": {"ref": "Course"},
//     "speed": 6, "follow": false}]}
//   follower->follow = true;                       // off it goes
//   follower->motionOffset = {1.5f, 0};            // 1.5 units right of the path
//
// The path's frame: the tangent is forward; right is the horizontal direction at right angles to
// it (world up crossed with the tangent), up is the tangent crossed with right. A vertical
// tangent has no horizontal right; the path is expected to run mostly level, as courses do.
//
// Not here: closed loops, rolls (banking), speed curves; the steering that sets motionOffset
// (game/runner/). Errors: a Spline with fewer than two points, two points in a row less than 0.01
// apart, or a point outside the content's coordinates, is a content error naming its field, as is
// a follower's speed outside 0.01..1000; a follower without a spline stays where it is.
#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

// The control points of a spline, checked when read from content.
struct SplinePoints {
  std::vector<Vec3> points;
};
template <>
struct Codec<SplinePoints> {
  static void read(const Json& j, SplinePoints& v, ReadContext& ctx);
  static Json write(const SplinePoints& v, WriteContext& ctx);
};
RD_DECLARE_FIELD_CODEC(SplinePoints)

class Spline : public Component {
 public:
  SplinePoints points;  // field "points"; local to this object

  // Length of the whole path in world units (the object's scale included).
  float length() const;
  // World position and unit tangent at distance d along the path, d clamped to [0, length()].
  Vec3 positionAt(float d) const;
  Vec3 tangentAt(float d) const;
  // The path's frame at d: tangent, right and up (see the header).
  void frameAt(float d, Vec3& tangent, Vec3& right, Vec3& up) const;

  static void describe(TypeBuilder<Spline>& t);

 private:
  // A polyline of the curve in the object's space, with the arc length at each sample; rebuilt
  // when the points change (the object's pose is applied on each query).
  void ensureTable() const;
  int sampleBefore(float localDistance) const;
  float worldScale() const;
  mutable std::vector<Vec3> built_;
  mutable std::vector<Vec3> samples_;
  mutable std::vector<float> lengths_;
};

class SplineFollower : public Behaviour {
 public:
  Ref<Spline> spline;
  float speed = 0;     // world units per second of scaled time
  float start = 0;     // where along the path it starts, in world units
  bool follow = true;  // moving along the path; off: it holds its place (offset still applies)
  Vec2 motionOffset;   // x: right of the path, y: up from it, world units

  float distance() const { return distance_; }  // how far along the path it stands
  // Puts the follower at distance d (clamped to the path) and places its object there.
  void setDistance(float d);

  void onFirstFrame() override;
  void onFrame() override;

  static void describe(TypeBuilder<SplineFollower>& t);

 private:
  void place();
  float distance_ = 0;
};

}  // namespace rd
