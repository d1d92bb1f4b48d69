/*
 * Turns one image description into screen quads appended to the caller's list. A plain picture
 * gives at most one quad and a bordered sprite at most nine; both go through addCut, which drops
 * empty pieces and trims at the fill edge. Rotation comes last, over just the quads this call
 * added, because borders and cut are worked out on an upright rectangle.
 */
#include "platform/render/draw2d.h"

#include "platform/render/sprite.h"

namespace rd {

namespace {

// Appends the axis-aligned quad [x0, x1] x [y0, y1] with picture coordinates [u0, u1] x [v0, v1],
// cut at x = cutX.
void addCut(std::vector<ScreenQuad>& out, const ImageDraw& d, float x0, float x1, float y0, float y1,
            float u0, float u1, float v0, float v1, float cutX) {
  if (x1 <= x0 || y1 <= y0 || x0 >= cutX) return;
  if (x1 > cutX) {
    // u1 must be scaled before x1 is overwritten, since the ratio needs the uncut width: x 0..100
    // with u 0..1 and cutX 25 gives u1 = 0.25, so the picture is cropped, not squeezed.
    u1 = u0 + (u1 - u0) * (cutX - x0) / (x1 - x0);
    x1 = cutX;
  }
  ScreenQuad q;
  q.corners[0] = {x0, y0};
  q.corners[1] = {x1, y0};
  q.corners[2] = {x1, y1};
  q.corners[3] = {x0, y1};
  q.uvMin = {u0, v0};
  q.uvMax = {u1, v1};
  q.color = d.color;
  q.sprite = d.sprite;
  out.push_back(q);
}

}  // namespace

void drawImage(std::vector<ScreenQuad>& out, const ImageDraw& d) {
  size_t first = out.size();
  const ScreenRect& r = d.rect;
  float cutX = r.min.x + r.width() * clamp01(d.fillAmount);
  if (!d.sprite || !d.sprite->sliced()) {
    addCut(out, d, r.min.x, r.max.x, r.min.y, r.max.y, 0, 1, 0, 1, cutX);
  } else {
    const Sprite& s = *d.sprite;
    float w = float(s.width), h = float(s.height);
    // Borders shrink together when the rectangle is smaller than both borders side by side.
    float bx = d.borderScale *
               std::min(1.0f, r.width() / std::max(1.0f, float(s.border[0] + s.border[2]) * d.borderScale));
    float by = d.borderScale *
               std::min(1.0f, r.height() / std::max(1.0f, float(s.border[1] + s.border[3]) * d.borderScale));
    // With side borders of 20 each, borderScale 1 and a width of 30, bx is 30 / 40 = 0.75: both
    // inner edges land 15 in, and addCut drops the empty middle column.
    float xs[4] = {r.min.x, r.min.x + s.border[0] * bx, r.max.x - s.border[2] * bx, r.max.x};
    float ys[4] = {r.min.y, r.min.y + s.border[1] * by, r.max.y - s.border[3] * by, r.max.y};
    float us[4] = {0, s.border[0] / w, 1 - s.border[2] / w, 1};
    float vs[4] = {0, s.border[1] / h, 1 - s.border[3] / h, 1};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        addCut(out, d, xs[i], xs[i + 1], ys[j], ys[j + 1], us[i], us[i + 1], vs[j], vs[j + 1], cutX);
  }
  // The pivot is taken from the whole rectangle, not the filled part, so a changing fill does not
  // move the centre of rotation.
  if (d.rotation != 0)
    rotateQuads(out, first, r.min + Vec2{r.width() * d.pivot.x, r.height() * d.pivot.y}, d.rotation);
}

void rotateQuads(std::vector<ScreenQuad>& quads, size_t first, Vec2 pivot, float degrees) {
  float c = std::cos(degrees * kDeg2Rad), s = std::sin(degrees * kDeg2Rad);
  for (size_t i = first; i < quads.size(); ++i)
    for (Vec2& p : quads[i].corners) {
      Vec2 d = p - pivot;
      p = pivot + Vec2{d.x * c - d.y * s, d.x * s + d.y * c};
    }
}

}  // namespace rd
