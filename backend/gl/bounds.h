// bounds.h — axis-aligned world boxes of what is drawn, and the test that culls them (CPU, no GL).
#pragma once

#include "platform/core/math.h"

namespace rd {

struct Bounds {
  Vec3 min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};
  bool empty() const { return min.x > max.x; }
  void add(Vec3 p);
  // Adds the box [lo, hi] as carried by the matrix m.
  void addBox(Vec3 lo, Vec3 hi, const Mat4& m);
  Vec3 centre() const { return (min + max) * 0.5f; }
};

// True when the box lies wholly outside one plane of the clip volume of viewProjection.
bool outsideFrustum(const Bounds& b, const Mat4& viewProjection);

}  // namespace rd
