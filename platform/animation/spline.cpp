/*
 * Checks control points read from content, samples the curve through them into a polyline with
 * running lengths, and answers distance queries from that table. A query first calls ensureTable,
 * then divides the world distance by the object's scale, finds the segment and applies the
 * object's current pose. SplineFollower advances its distance each frame, clamps it to the path
 * and places its object in the frame found there. The table is filled from const methods, so
 * queries on one spline must not run on several threads at once.
 */
#include "platform/animation/spline.h"

#include <algorithm>

#include "platform/core/codec.h"
#include "platform/core/content.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

namespace {

// Polyline samples per span between two control points: a bend of a course reads as smooth and
// the arc length is within a fraction of a percent.
constexpr int kSamplesPerSpan = 32;
// Points closer than this make spans too short to measure; a follower slower than kMinSpeed would
// take days over a course.
constexpr float kMinPointGap = 0.01f;
constexpr double kMinSpeed = 0.01, kMaxSpeed = 1000;

// Runs from p1 at t = 0 to p2 at t = 1; p0 and p3 only shape the bend. The slope at p1 is (p2 -
// p0) / 2, which neighbouring spans share, so they join without a kink.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
  float t2 = t * t, t3 = t2 * t;
  return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
         0.5f;
}

}  // namespace

void Codec<SplinePoints>::read(const Json& j, SplinePoints& v, ReadContext& ctx) {
  // Read into a local, so that v keeps its old points when a check below fails.
  SplinePoints read;
  Codec<std::vector<Vec3>>::read(j, read.points, ctx);
  if (!j.is_array()) return;
  if (read.points.size() < 2)
    return ctx.error("a spline needs at least two points, found " + std::to_string(read.points.size()));
  // Only neighbours are compared; a path may pass through an earlier point again.
  for (size_t i = 1; i < read.points.size(); ++i)
    if (distance(read.points[i], read.points[i - 1]) < kMinPointGap)
      return ctx.error("points " + std::to_string(i - 1) + " and " + std::to_string(i) +
                       " are less than 0.01 apart");
  v = std::move(read);
}

Json Codec<SplinePoints>::write(const SplinePoints& v, WriteContext& ctx) {
  return Codec<std::vector<Vec3>>::write(v.points, ctx);
}

void Spline::ensureTable() const {
  const std::vector<Vec3>& p = points.points;
  // Comparing by value catches direct edits to the public points, at the cost of one pass over
  // them per query.
  if (built_ == p) return;
  built_ = p;
  samples_.clear();
  lengths_.clear();
  if (p.empty()) return;
  samples_.push_back(p[0]);
  lengths_.push_back(0);
  size_t n = p.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    // The ends continue straight on, so the path leaves its first point towards the second.
    Vec3 before = i > 0 ? p[i - 1] : p[0] * 2.0f - p[1];
    // For points at z 0 and 10 the added neighbours lie at -10 and 20, which gives a straight,
    // evenly sampled line.
    Vec3 after = i + 2 < n ? p[i + 2] : p[n - 1] * 2.0f - p[n - 2];
    for (int s = 1; s <= kSamplesPerSpan; ++s) {
      Vec3 q = catmullRom(before, p[i], p[i + 1], after, float(s) / kSamplesPerSpan);
      // The lengths never decrease, which the binary search in sampleBefore relies on. Three
      // points give 2 x 32 + 1 = 65 samples.
      lengths_.push_back(lengths_.back() + distance(samples_.back(), q));
      samples_.push_back(q);
    }
  }
}

// Courses are scaled evenly if at all; the largest axis stands for all three.
float Spline::worldScale() const {
  Vec3 s = object().lossyScale();
  return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

float Spline::length() const {
  ensureTable();
  return lengths_.empty() ? 0 : lengths_.back() * worldScale();
}

// Index of the last sample at or before local, held to one that has a successor; needs at least
// two samples. With lengths 0, 1, 2, a local of 1.5 gives 1, and 2 gives 1 as well, so the path's
// end falls on the last segment.
int Spline::sampleBefore(float local) const {
  auto it = std::upper_bound(lengths_.begin(), lengths_.end(), local);
  int i = int(it - lengths_.begin()) - 1;
  return std::clamp(i, 0, int(samples_.size()) - 2);
}

Vec3 Spline::positionAt(float d) const {
  ensureTable();
  if (samples_.empty()) return object().position();
  if (samples_.size() == 1) return object().transformPoint(samples_[0]);
  // With scale 2, a distance of 5 is 2.5 in the table. The floor keeps the division finite when
  // the scale is zero.
  float local = clamp(d / std::max(worldScale(), 1e-6f), 0, lengths_.back());
  int i = sampleBefore(local);
  float span = lengths_[i + 1] - lengths_[i];
  float t = span > 0 ? (local - lengths_[i]) / span : 0;
  return object().transformPoint(lerp(samples_[i], samples_[i + 1], t));
}

Vec3 Spline::tangentAt(float d) const {
  ensureTable();
  if (samples_.size() < 2) return object().forward();
  float local = clamp(d / std::max(worldScale(), 1e-6f), 0, lengths_.back());
  int i = sampleBefore(local);
  // Transforming both ends takes in the object's rotation and scale. The direction is constant
  // within a segment and changes at the samples.
  return (object().transformPoint(samples_[i + 1]) - object().transformPoint(samples_[i])).normalized();
}

void Spline::frameAt(float d, Vec3& tangent, Vec3& right, Vec3& up) const {
  tangent = tangentAt(d);
  right = cross(Vec3::up(), tangent);
  // A vertical tangent makes the cross product vanish; world right then stands in, so the frame
  // stays defined.
  right = right.lengthSq() > 1e-12f ? right.normalized() : Vec3::right();
  up = cross(tangent, right);
}

void Spline::describe(TypeBuilder<Spline>& t) {
  RD_FIELDS(Spline, points).range("points", -Content::kMaxCoordinate, Content::kMaxCoordinate);
}

void SplineFollower::setDistance(float d) {
  // Without a spline there is no length to clamp to, so d is kept as given.
  distance_ = spline ? clamp(d, 0, spline->length()) : d;
  place();
}

void SplineFollower::place() {
  Spline* s = spline.get();
  if (!s) return;
  Vec3 tangent, right, up;
  s->frameAt(distance_, tangent, right, up);
  // The offset is added to the object only and never enters distance_, so steering sideways does
  // not change progress along the path.
  object().setPosition(s->positionAt(distance_) + right * motionOffset.x + up * motionOffset.y);
  object().setRotation(Quat::lookRotation(tangent, up));
}

void SplineFollower::onFirstFrame() { setDistance(start); }

void SplineFollower::onFrame() {
  if (!spline) return;
  // With follow off the object is still placed again each frame, so changes to motionOffset or to
  // the spline's pose show.
  float d = follow ? distance_ + speed * runtime().time().deltaTime : distance_;
  setDistance(d);
}

void SplineFollower::describe(TypeBuilder<SplineFollower>& t) {
  RD_FIELDS(SplineFollower, spline, speed, start, follow, motionOffset)
      .range("speed", kMinSpeed, kMaxSpeed)
      .range("start", 0, Content::kMaxCoordinate)
      .range("motionOffset", -Content::kMaxCoordinate, Content::kMaxCoordinate);
}

RD_COMPONENT(Spline)
RD_COMPONENT(SplineFollower)

RD_FIELD_CODEC(SplinePoints)
}  // namespace rd
