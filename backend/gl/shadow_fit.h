// shadow_fit.h — the directional light's shadow frustum, fitted to what casts shadows (CPU, no GL).
//
// The light looks along its direction at an orthographic box around the casters' world bounds. The
// box's size is rounded up and its centre snapped to whole shadow-map texels, so that small moves of
// the casters (a ring in flight) do not make the shadow edges of everything else crawl.
#pragma once

#include <vector>

#include "backend/gl/bounds.h"

namespace rd {

struct ShadowFrustum {
  Mat4 viewProjection;  // world to the light's clip space
  Mat4 textureMatrix;   // world to shadow-map coordinates (0..1) and depth (0..1)
  float texelSize = 0;  // world units per shadow-map texel
};

// false when there is nothing to cast shadows.
bool fitShadow(const Bounds& casters, Vec3 lightDirection, int mapSize, ShadowFrustum& out);

}  // namespace rd
