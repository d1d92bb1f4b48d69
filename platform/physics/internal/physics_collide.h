// physics_collide.h — private to the physics: contact points and ray hits between primitives.
//
// Every collider reduces to primitives in world space: a capsule (a segment swept by a radius; a
// sphere is a capsule whose segment has zero length) or a box. A ring is a closed chain of capsules.
// These functions are pure: they read two primitives and write contact points; they keep no state
// and never allocate. Game code does not include this header; it uses platform/physics/physics_world.h.
//
//   Primitive a = Primitive::capsule(p0, p1, 0.1f), b = Primitive::box(centre, rotation, half);
//   ContactPoint points[kMaxPrimitivePoints];
//   int n = collide(a, b, 0.02f, points);   // normals point from a to b
#pragma once

#include "platform/core/math.h"

namespace rd::physics_detail {

struct Aabb {
  Vec3 min, max;
  bool overlaps(const Aabb& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
           o.min.z <= max.z;
  }
  Aabb grown(float by) const { return {min - Vec3{by, by, by}, max + Vec3{by, by, by}}; }
  Aabb merged(const Aabb& o) const {
    return {{std::min(min.x, o.min.x), std::min(min.y, o.min.y), std::min(min.z, o.min.z)},
            {std::max(max.x, o.max.x), std::max(max.y, o.max.y), std::max(max.z, o.max.z)}};
  }
};

struct Primitive {
  enum class Kind : uint8_t { Capsule, Box } kind = Kind::Capsule;
  Vec3 p0, p1;               // capsule: the segment's ends; box: p0 is the centre
  float radius = 0;          // capsule
  bool endIsShared = false;  // capsule: p1 is also another capsule's p0 (in a ring), which reports it
  Vec3 axis[3];              // box: its local x, y, z in world space
  Vec3 half;                 // box: half extents along those axes

  // Inline: shapes are placed as primitives every step a body moves.
  static Primitive capsule(Vec3 a, Vec3 b, float radius) {
    Primitive p;
    p.kind = Kind::Capsule;
    p.p0 = a;
    p.p1 = b;
    p.radius = radius;
    return p;
  }
  static Primitive box(Vec3 centre, Quat rotation, Vec3 half) {
    Primitive p;
    p.kind = Kind::Box;
    p.p0 = centre;
    p.axis[0] = rotation * Vec3::right();
    p.axis[1] = rotation * Vec3::up();
    p.axis[2] = rotation * Vec3::forward();
    p.half = half;
    return p;
  }
  Aabb bounds() const {
    if (kind == Kind::Box) {
      Vec3 e;
      for (int i = 0; i < 3; ++i) {
        e[i] =
            std::fabs(axis[0][i]) * half.x + std::fabs(axis[1][i]) * half.y + std::fabs(axis[2][i]) * half.z;
      }
      return {p0 - e, p0 + e};
    }
    Vec3 r{radius, radius, radius};
    return {Vec3{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::min(p0.z, p1.z)} - r,
            Vec3{std::max(p0.x, p1.x), std::max(p0.y, p1.y), std::max(p0.z, p1.z)} + r};
  }
  // Half the primitive's thinnest dimension: how far it may move before it can skip a contact.
  float innerRadius() const;
};

struct ContactPoint {
  Vec3 point;        // midway between the two surfaces
  Vec3 normal;       // unit, from the first primitive towards the second
  float separation;  // negative when the surfaces overlap
};

constexpr int kMaxPrimitivePoints = 4;

// Contact points of a and b closer than margin, at most kMaxPrimitivePoints; returns their count.
int collide(const Primitive& a, const Primitive& b, float margin, ContactPoint* out);

constexpr int kMaxReducePoints = 64;

// Keeps at most `keep` of n <= kMaxReducePoints points, moved to the front: the deepest, then
// those that span the contact patch best; returns the new count. Deterministic: the same points
// in the same order give the same choice.
int reduceContacts(ContactPoint* points, int n, int keep);

// Distance along the unit direction dir to the first hit within maxDistance, with the surface
// normal there; a ray starting inside hits at 0 with the normal facing the ray.
bool rayCast(const Primitive& p, Vec3 origin, Vec3 dir, float maxDistance, float& distance, Vec3& normal);

}  // namespace rd::physics_detail
