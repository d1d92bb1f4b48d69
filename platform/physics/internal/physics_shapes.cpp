/*
 * Turns a collider shape and a pose into world-space capsules or boxes, then answers contact and
 * overlap queries by running the primitive tests on pairs of them. place() has to fill a
 * PlacedShape before contactsBetween() or overlap() reads it; both walk the primitive pairs
 * through one helper that drops distant pairs by their bounds. Volume and unit inertia come from
 * closed formulas on the shape's sizes alone, so they need no placement.
 */
#include "platform/physics/internal/physics_shapes.h"

#include <array>

namespace rd::physics_detail {
namespace {

constexpr int kGatherPoints = kMaxReducePoints;

bool isFinite(float v) { return std::isfinite(v); }
bool isFinite(Vec3 v) { return isFinite(v.x) && isFinite(v.y) && isFinite(v.z); }

// Points of the unit circle in the XZ plane where the ring's capsules meet.
const Vec3* ringCorners() {
  // Built on the first call and reused after that, so placing a ring costs no trigonometry.
  static const auto corners = [] {
    std::array<Vec3, kRingSegments> c;
    for (int i = 0; i < kRingSegments; ++i) {
      float a = 2.0f * kPi * float(i) / kRingSegments;
      c[i] = {std::cos(a), 0, std::sin(a)};
    }
    return c;
  }();
  return corners.data();
}

int primitivesOf(const ColliderShape& s, const Transform& xf, Primitive* out) {
  switch (s.type) {
    case ShapeType::Box:
      out[0] = Primitive::box(xf.position, xf.rotation, s.halfExtents);
      return 1;
    case ShapeType::Sphere:
      out[0] = Primitive::capsule(xf.position, xf.position, s.radius);
      return 1;
    case ShapeType::Capsule: {
      Vec3 h = xf.rotation * Vec3{0, s.halfLength, 0};
      out[0] = Primitive::capsule(xf.position - h, xf.position + h, s.radius);
      return 1;
    }
    case ShapeType::Ring: {
      const Vec3* corners = ringCorners();
      // The corners lie on the ring's circle and the capsules are chords between them, so with 12
      // segments a chord's middle sits at cos(15°), about 0.966, of ringRadius.
      Vec3 x = xf.rotation * Vec3::right() * s.ringRadius, z = xf.rotation * Vec3::forward() * s.ringRadius;
      auto corner = [&](int i) { return xf.position + x * corners[i].x + z * corners[i].z; };
      // Starting from the last corner closes the chain: the first capsule runs from corner 11 to
      // corner 0.
      Vec3 prev = corner(kRingSegments - 1);
      for (int i = 0; i < kRingSegments; ++i) {
        Vec3 p = corner(i);
        out[i] = Primitive::capsule(prev, p, s.radius);
        out[i].endIsShared = true;  // p is where the next capsule starts
        prev = p;
      }
      return kRingSegments;
    }
  }
  return 0;
}

// Calls visit(pa, pb) for primitive pairs whose bounds come within margin until it returns true;
// a's primitives moved by shiftA.
template <class Visit>
void forEachPrimitivePair(const PlacedShape& a, const PlacedShape& b, float margin, Vec3 shiftA,
                          Visit visit) {
  for (int i = 0; i < a.count; ++i) {
    Aabb near = Aabb{a.primBounds[i].min + shiftA, a.primBounds[i].max + shiftA}.grown(margin);
    // Tests a's primitive against the whole of b first, which can save up to 12 tests when b is a
    // ring.
    if (!near.overlaps(b.bounds)) continue;
    Primitive pa = a.prims[i];
    pa.p0 += shiftA;
    // A box reads only p0, its centre, so shifting p1 as well matters just for capsules.
    pa.p1 += shiftA;
    for (int j = 0; j < b.count; ++j) {
      if (near.overlaps(b.primBounds[j]) && visit(pa, b.prims[j])) return;
    }
  }
}

}  // namespace

Mat3 Mat3::inverse() const {
  Vec3 r0 = cross(c[1], c[2]), r1 = cross(c[2], c[0]), r2 = cross(c[0], c[1]);
  float det = dot(c[0], r0);
  // Two bodies that cannot turn add up to a zero matrix; returning zero here gives the solver no
  // rolling impulse instead of a division by zero.
  if (std::fabs(det) < 1e-20f) return {};
  // The cross products are the rows of the inverse but are stored as columns, hence the transpose.
  return Mat3{{r0 / det, r1 / det, r2 / det}}.transposed();
}

// The finite checks are there for infinity, which would pass the > 0 tests; NaN fails both.
bool isValidShape(const ColliderShape& s) {
  switch (s.type) {
    case ShapeType::Box:
      return isFinite(s.halfExtents) && s.halfExtents.x > 0 && s.halfExtents.y > 0 && s.halfExtents.z > 0;
    case ShapeType::Sphere:
      return isFinite(s.radius) && s.radius > 0;
    case ShapeType::Capsule:
      return isFinite(s.radius) && s.radius > 0 && isFinite(s.halfLength) && s.halfLength >= 0;
    case ShapeType::Ring:
      return isFinite(s.radius) && s.radius > 0 && isFinite(s.ringRadius) && s.ringRadius > s.radius;
  }
  return false;
}

void place(const ColliderShape& s, const Transform& pose, PlacedShape& out) {
  out.count = primitivesOf(s, pose, out.prims);
  for (int i = 0; i < out.count; ++i) out.primBounds[i] = out.prims[i].bounds();
  // Relies on a count of at least 1, which each shape type gives.
  out.bounds = out.primBounds[0];
  for (int i = 1; i < out.count; ++i) out.bounds = out.bounds.merged(out.primBounds[i]);
}

int contactsBetween(const PlacedShape& a, const PlacedShape& b, float margin, ContactPoint* out) {
  ContactPoint gathered[kGatherPoints];
  int n = 0;
  forEachPrimitivePair(a, b, margin, {}, [&](const Primitive& pa, const Primitive& pb) {
    // A pair can add 4 points, so room is made before collide() writes: at 61 or more gathered
    // points the buffer of 64 is cut to 8. Two rings have up to 144 pairs, so this can happen
    // midway.
    if (n + kMaxPrimitivePoints > kGatherPoints) n = reduceContacts(gathered, n, kMaxPairPoints);
    n += collide(pa, pb, margin, gathered + n);
    return false;
  });
  n = reduceContacts(gathered, n, kMaxPairPoints);
  std::copy(gathered, gathered + n, out);
  return n;
}

bool overlap(const PlacedShape& a, const PlacedShape& b, Vec3 shiftA) {
  bool found = false;
  forEachPrimitivePair(a, b, 0, shiftA, [&](const Primitive& pa, const Primitive& pb) {
    ContactPoint points[kMaxPrimitivePoints];
    int n = collide(pa, pb, 0, points);
    // collide() also reports surfaces that just touch, at separation 0, so the sign decides. The
    // first real overlap ends the walk.
    for (int i = 0; i < n; ++i) found = found || points[i].separation < 0;
    return found;
  });
  return found;
}

float innerRadiusOf(const ColliderShape& s) {
  // For a ring this is the tube's radius, not ringRadius.
  return s.type == ShapeType::Box ? std::min(s.halfExtents.x, std::min(s.halfExtents.y, s.halfExtents.z))
                                  : s.radius;
}

float volumeOf(const ColliderShape& s) {
  float r = s.radius;
  switch (s.type) {
    case ShapeType::Box:
      return 8 * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
    case ShapeType::Sphere:
      return 4.0f / 3.0f * kPi * r * r * r;
    case ShapeType::Capsule:
      return kPi * r * r * (2 * s.halfLength) + 4.0f / 3.0f * kPi * r * r * r;
    case ShapeType::Ring:
      return 2 * kPi * kPi * s.ringRadius * r * r;
  }
  return 0;
}

Vec3 unitInertiaOf(const ColliderShape& s) {
  float r2 = s.radius * s.radius;
  switch (s.type) {
    case ShapeType::Box: {
      Vec3 h = s.halfExtents;
      // A full side is 2h, so the usual side²/12 becomes h²/3.
      return Vec3{h.y * h.y + h.z * h.z, h.x * h.x + h.z * h.z, h.x * h.x + h.y * h.y} / 3.0f;
    }
    case ShapeType::Sphere:
      return Vec3::one() * (0.4f * r2);
    case ShapeType::Capsule: {  // a cylinder and two half balls, shares by volume
      // Both volumes are divided by the common pi * r². With r = 1 and h = 1 they are 2 and 1.33,
      // so the cylinder holds 0.6 of the mass.
      float h = s.halfLength, cylinder = 2 * h, ball = 4.0f / 3.0f * s.radius;
      float fc = cylinder / (cylinder + ball), fs = 1 - fc;
      // The half balls' term moves their inertia out to the ends: each one's centroid lies 3/8 r
      // beyond h, which gives h² + 2h * 3/8 r. At h = 0 the result is the sphere's 0.4 r².
      float across = fc * (r2 / 4 + h * h / 3) + fs * (0.4f * r2 + h * h + 0.75f * h * s.radius);
      return {across, fc * r2 / 2 + fs * 0.4f * r2, across};
    }
    case ShapeType::Ring: {  // a thin torus about its axis (y) and across
      float R2 = s.ringRadius * s.ringRadius;
      float across = 0.5f * R2 + 0.625f * r2;
      return {across, R2 + 0.75f * r2, across};
    }
  }
  return Vec3::one();
}

}  // namespace rd::physics_detail
