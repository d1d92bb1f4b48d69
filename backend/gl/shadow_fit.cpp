/*
 * Measures the casters' box in light space, fits a square orthographic box around it, and derives
 * both matrices and the texel size from that one box.
 */
#include "backend/gl/shadow_fit.h"

namespace rd {

bool fitShadow(const Bounds& casters, Vec3 lightDirection, int mapSize, ShadowFrustum& out) {
  if (casters.empty()) return false;
  Mat4 view = Mat4::view({}, Quat::lookRotation(lightDirection));
  Bounds ls;
  ls.addBox(casters.min, casters.max, view);
  constexpr float kStep = 0.25f;  // sizes are whole steps, so the texel size changes seldom
  // The added 1 leaves spare room for snapping the centre: an extent of 3.1 gives ceil(12.4 + 1) =
  // 14 steps, so 3.5 units.
  float size = std::ceil(std::max({ls.max.x - ls.min.x, ls.max.y - ls.min.y, kStep}) / kStep + 1) * kStep;
  float texel = size / float(mapSize);
  float cx = std::round((ls.min.x + ls.max.x) * 0.5f / texel) * texel;
  float cy = std::round((ls.min.y + ls.max.y) * 0.5f / texel) * texel;
  float margin = 0.5f + (ls.max.z - ls.min.z) * 0.05f;
  Mat4 proj = Mat4::orthographic(cx - size / 2, cx + size / 2, cy - size / 2, cy + size / 2,
                                 ls.min.z - margin, ls.max.z + margin);
  out.viewProjection = proj * view;
  // Takes clip -1..1 to 0..1, as in -1 * 0.5 + 0.5 = 0.
  Mat4 bias = Mat4::trs({0.5f, 0.5f, 0.5f}, {}, {0.5f, 0.5f, 0.5f});
  out.textureMatrix = bias * out.viewProjection;
  out.texelSize = texel;
  return true;
}

}  // namespace rd
