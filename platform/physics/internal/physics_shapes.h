// physics_shapes.h — private to the physics: collider shapes placed in the world as primitives,
// the contacts and overlaps between two placed shapes, and what a shape weighs and how it spins.
//
// A shape (ColliderShape, platform/physics/physics_world.h) is placed at a pose once per move; the placement
// keeps its primitives (physics_collide.h) and their bounds, so pair tests only read it. A ring
// places as a closed chain of kRingSegments capsules. Nothing here allocates or keeps state.
// Game code does not include this header.
//
//   PlacedShape ring, counter;
//   place(ColliderShape::ring(0.15f, 0.02f), {{0, 0.02f, 0}, {}}, ring);
//   place(ColliderShape::box({1, 0.025f, 1}), {{0, -0.025f, 0}, {}}, counter);
//   ContactPoint points[kMaxPairPoints];
//   int n = contactsBetween(ring, counter, 0.02f, points);   // normals from the ring to the counter
#pragma once

#include "platform/physics/internal/physics_collide.h"
#include "platform/physics/physics_world.h"

namespace rd::physics_detail {

constexpr int kRingSegments = 12;
constexpr int kMaxColliderPrimitives = kRingSegments;
constexpr int kMaxPairPoints = 8;  // a ring resting across an edge needs more than four

struct Transform {
  Vec3 position;
  Quat rotation;
  Transform operator*(const Transform& local) const {
    return {position + rotation * local.position, rotation * local.rotation};
  }
  bool operator==(const Transform&) const = default;
};

// Column-major 3x3 matrix, only what inertia needs.
struct Mat3 {
  Vec3 c[3];
  static Mat3 diagonal(Vec3 d) { return {{{d.x, 0, 0}, {0, d.y, 0}, {0, 0, d.z}}}; }
  static Mat3 rotation(Quat q) { return {{q * Vec3::right(), q * Vec3::up(), q * Vec3::forward()}}; }
  Vec3 operator*(Vec3 v) const { return c[0] * v.x + c[1] * v.y + c[2] * v.z; }
  Mat3 operator*(const Mat3& o) const { return {{*this * o.c[0], *this * o.c[1], *this * o.c[2]}}; }
  Mat3 operator+(const Mat3& o) const { return {{c[0] + o.c[0], c[1] + o.c[1], c[2] + o.c[2]}}; }
  Mat3 transposed() const {
    return {{{c[0].x, c[1].x, c[2].x}, {c[0].y, c[1].y, c[2].y}, {c[0].z, c[1].z, c[2].z}}};
  }
  Mat3 inverse() const;  // the zero matrix when singular
};

// A shape's primitives at one pose, with their bounds.
struct PlacedShape {
  int count = 0;
  Primitive prims[kMaxColliderPrimitives];
  Aabb primBounds[kMaxColliderPrimitives];
  Aabb bounds;
};

// Finite, positive sizes (a capsule's half length may be 0), a ring wider than its tube.
bool isValidShape(const ColliderShape& s);
void place(const ColliderShape& s, const Transform& pose, PlacedShape& out);

// Contact points of a and b closer than margin, at most kMaxPairPoints that span the patch;
// normals point from a to b.
int contactsBetween(const PlacedShape& a, const PlacedShape& b, float margin, ContactPoint* out);
// Whether a, moved by shiftA, and b overlap (touching is not overlapping).
bool overlap(const PlacedShape& a, const PlacedShape& b, Vec3 shiftA = {});

// Half the shape's thinnest dimension.
float innerRadiusOf(const ColliderShape& s);
float volumeOf(const ColliderShape& s);
// Principal moments of inertia per unit mass, in the shape's own frame.
Vec3 unitInertiaOf(const ColliderShape& s);

}  // namespace rd::physics_detail
