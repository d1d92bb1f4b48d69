// quad_batch.h — turns a frame's world quads, lines and screen quads into vertex streams (CPU, no GL).
//
// Every quad becomes four vertices (two triangles with the shared quad index pattern), textured from
// the atlas, colours premultiplied by alpha. World quads and lines are sorted from back to front so
// that one blended draw shows them correctly over each other; screen quads keep their list order.
#pragma once

#include <cstdint>
#include <vector>

#include "backend/gl/atlas_layout.h"
#include "platform/render/render_frame.h"

namespace rd {

struct QuadVertex {
  float x, y, z;
  float u, v;
  uint8_t rgba[4];
  float sdfEdge, sdfSoftness;
};

// The camera's pose as the batcher needs it.
struct ViewBasis {
  Vec3 position, right, up, forward;
  static ViewBasis of(const FrameCamera& c);
};

void buildWorldQuads(const RenderFrame& frame, const ViewBasis& view, AtlasLayout& atlas,
                     std::vector<QuadVertex>& out);
void buildScreenQuads(const std::vector<ScreenQuad>& quads, AtlasLayout& atlas, std::vector<QuadVertex>& out);

}  // namespace rd
