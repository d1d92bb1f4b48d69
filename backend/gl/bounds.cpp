#include "backend/gl/bounds.h"

namespace rd {

void Bounds::add(Vec3 p) {
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void Bounds::addBox(Vec3 lo, Vec3 hi, const Mat4& m) {
  for (int i = 0; i < 8; ++i)
    add(m.transformPoint({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}));
}

bool outsideFrustum(const Bounds& b, const Mat4& vp) {
  if (b.empty()) return true;
  // Per clip plane (x < -w, x > w, y..., z...), count the corners on its outer side.
  int outside[6] = {};
  for (int i = 0; i < 8; ++i) {
    Vec4 c = vp * Vec4{i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z, 1};
    outside[0] += c.x < -c.w;
    outside[1] += c.x > c.w;
    outside[2] += c.y < -c.w;
    outside[3] += c.y > c.w;
    outside[4] += c.z < -c.w;
    outside[5] += c.z > c.w;
  }
  for (int n : outside)
    if (n == 8) return true;
  return false;
}

}  // namespace rd
