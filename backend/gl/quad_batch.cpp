#include "backend/gl/quad_batch.h"

#include <algorithm>

#include "platform/render/sprite.h"

namespace rd {

namespace {

// Alpha is clamped before it multiplies the channels, so no channel can exceed it: red 1 at alpha
// 0.5 is stored as 128, as is the alpha.
void setColor(QuadVertex& v, Color c) {
  float a = clamp01(c.a);
  v.rgba[0] = uint8_t(clamp01(c.r) * a * 255 + 0.5f);
  v.rgba[1] = uint8_t(clamp01(c.g) * a * 255 + 0.5f);
  v.rgba[2] = uint8_t(clamp01(c.b) * a * 255 + 0.5f);
  v.rgba[3] = uint8_t(a * 255 + 0.5f);
}

// Corners in the order bottom-left, bottom-right, top-right, top-left.
void addQuad(std::vector<QuadVertex>& out, const Vec3 (&p)[4], const Vec2 (&uv)[4], Color c0, Color c1,
             float edge = -1, float softness = 0) {
  for (int i = 0; i < 4; ++i) {
    QuadVertex v{p[i].x, p[i].y, p[i].z, uv[i].x, uv[i].y, {}, edge, softness};
    // Lines fade from c0 at their start (corners 0 and 3) to c1 (corners 1 and 2).
    setColor(v, i == 1 || i == 2 ? c1 : c0);
    out.push_back(v);
  }
}

void addSprite(std::vector<QuadVertex>& out, const QuadDraw& q, const ViewBasis& view, AtlasLayout& atlas) {
  Vec3 right = q.right, up = q.up;
  if (q.faceCamera) {
    // Only the lengths of the quad's own axes survive here: they are its width and height, and the
    // camera gives the directions.
    right = view.right * q.right.length();
    up = view.up * q.up.length();
  }
  Vec2 pivot = q.sprite ? q.sprite->pivot : Vec2{0.5f, 0.5f};
  UvRect uv = atlas.place(q.sprite);
  // The picture's front looks along -(right x up); seen from behind, mirror it back.
  bool fromBehind = dot(cross(right, up), view.position - q.position) > 0;
  float u0 = fromBehind ? uv.max.x : uv.min.x, u1 = fromBehind ? uv.min.x : uv.max.x;
  // The pivot is a fraction of the size: (0, 0) puts the bottom-left corner on the position, (0.5,
  // 0.5) the centre.
  Vec3 origin = q.position - right * pivot.x - up * pivot.y;
  Vec3 p[4] = {origin, origin + right, origin + right + up, origin + up};
  Vec2 t[4] = {{u0, uv.min.y}, {u1, uv.min.y}, {u1, uv.max.y}, {u0, uv.max.y}};
  addQuad(out, p, t, q.color, q.color);
}

// Makes one quad per segment. Neighbouring quads share the side vector at their common point, so
// the ribbon has no gaps at bends. All corners use the white texel, leaving the colour to the
// vertices.
void addLine(std::vector<QuadVertex>& out, const LineDraw& line, const ViewBasis& view, AtlasLayout& atlas) {
  const auto& pts = line.points;
  if (pts.size() < 2) return;
  float total = 0;
  for (size_t i = 1; i < pts.size(); ++i) total += distance(pts[i - 1], pts[i]);
  UvRect white = atlas.place(nullptr);
  Vec2 t[4] = {white.min, white.min, white.min, white.min};
  // The ribbon's side at each point: across the local direction, in the plane facing the camera.
  auto side = [&](size_t i) {
    // Inner points take the direction between both neighbours, end points that of their single
    // segment: of three points, point 1 uses pts[2] - pts[0] and point 0 uses pts[1] - pts[0].
    Vec3 dir = pts[std::min(i + 1, pts.size() - 1)] - pts[i == 0 ? 0 : i - 1];
    Vec3 s = cross(dir, view.position - pts[i]).normalized();
    return s * (line.width * 0.5f);
  };
  float walked = 0;
  Vec3 prevSide = side(0);
  for (size_t i = 1; i < pts.size(); ++i) {
    float step = distance(pts[i - 1], pts[i]);
    Vec3 s = side(i);
    Vec3 p[4] = {pts[i - 1] - prevSide, pts[i] - s, pts[i] + s, pts[i - 1] + prevSide};
    // Colours follow the length walked, not the point count: segments of length 1 and 3 fade over
    // 0 to 0.25 and 0.25 to 1. A line of zero length avoids the division and takes 0 to 1.
    float f0 = total > 0 ? walked / total : 0, f1 = total > 0 ? (walked + step) / total : 1;
    addQuad(out, p, t, lerp(line.startColor, line.endColor, f0), lerp(line.startColor, line.endColor, f1));
    walked += step;
    prevSide = s;
  }
}

}  // namespace

ViewBasis ViewBasis::of(const FrameCamera& c) {
  return {c.position, c.rotation * Vec3::right(), c.rotation * Vec3::up(), c.rotation * Vec3::forward()};
}

void buildWorldQuads(const RenderFrame& frame, const ViewBasis& view, AtlasLayout& atlas,
                     std::vector<QuadVertex>& out) {
  struct Item {
    float depth;
    int index;     // >= 0: a quad, < 0: line -index - 1
    size_t order;  // as added: equal depths keep it
  };
  // Kept from frame to frame (per thread, as runtimes may draw side by side), and sorted without a
  // stable sort's buffer: no allocation per frame.
  thread_local std::vector<Item> items;
  items.clear();
  for (size_t i = 0; i < frame.quads.size(); ++i)
    items.push_back({dot(frame.quads[i].position - view.position, view.forward), int(i), items.size()});
  for (size_t i = 0; i < frame.lines.size(); ++i) {
    const auto& pts = frame.lines[i].points;
    if (pts.empty()) continue;
    Vec3 mid = (pts.front() + pts.back()) * 0.5f;
    items.push_back({dot(mid - view.position, view.forward), -int(i) - 1, items.size()});
  }
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
  });
  for (const Item& it : items) {
    if (it.index >= 0)
      addSprite(out, frame.quads[size_t(it.index)], view, atlas);
    else
      addLine(out, frame.lines[size_t(-it.index - 1)], view, atlas);
  }
}

void buildScreenQuads(const std::vector<ScreenQuad>& quads, AtlasLayout& atlas,
                      std::vector<QuadVertex>& out) {
  for (const ScreenQuad& q : quads) {
    UvRect uv = atlas.place(q.sprite);
    // The quad's uv range is a fraction of its picture: 0.5 in a picture spanning 0.2 to 0.4 of
    // the atlas gives 0.3.
    Vec2 lo = uv.at(q.uvMin), hi = uv.at(q.uvMax);
    Vec3 p[4];
    for (int i = 0; i < 4; ++i) p[i] = {q.corners[i].x, q.corners[i].y, 0};
    Vec2 t[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    addQuad(out, p, t, q.color, q.color, q.sdfEdge, q.sdfSoftness);
  }
}

}  // namespace rd
