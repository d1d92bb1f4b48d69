/*
 * Paints shapes by measuring, at each pixel centre, the signed distance to the shape's edge. A
 * shape method supplies a bounding box, a distance function and a colour function; paint() clips
 * the box to the image and turns distance into coverage, and blend() mixes the colour into the
 * pixel. Shapes land in call order, each over the result of those before, and the Painter holds
 * only a reference, so the image must outlive it.
 */
#include "platform/render/paint.h"

namespace rd {

namespace {

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a, ap = p - a;
  float len2 = ab.x * ab.x + ab.y * ab.y;
  // Clamping t makes points beyond an end measure to that end, which gives strokes their round
  // caps. A zero-length segment measures to a, so it paints a dot.
  float t = len2 > 0 ? clamp01((ap.x * ab.x + ap.y * ab.y) / len2) : 0;
  return (ap - ab * t).length();
}

float roundedBoxDistance(Vec2 p, Vec2 min, Vec2 max, float radius) {
  Vec2 c = (min + max) * 0.5f, half = (max - min) * 0.5f;
  radius = std::min(radius, std::min(half.x, half.y));
  // q is measured from the box shrunk by the radius. For a box 100 x 40 with radius 30, the radius
  // is first limited to 20; at the middle of the right side qx = 20 and qy = 0, giving 20 + 0 - 20
  // = 0.
  float qx = std::fabs(p.x - c.x) - half.x + radius, qy = std::fabs(p.y - c.y) - half.y + radius;
  float outside = Vec2{std::max(qx, 0.0f), std::max(qy, 0.0f)}.length();
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float polygonDistance(Vec2 p, std::span<const Vec2> pts) {
  float d = 1e30f;
  bool inside = false;
  for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    Vec2 a = pts[j], b = pts[i];
    d = std::min(d, segmentDistance(p, a, b));
    // Each edge crossed to the right of p flips inside. The strict comparisons count a corner
    // shared by two edges once and leave out level edges, which would divide by zero.
    if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x) inside = !inside;
  }
  return inside ? -d : d;
}

}  // namespace

void Painter::blend(int x, int y, Color c, float coverage) {
  float sa = clamp01(c.a * coverage);
  if (sa <= 0) return;
  // Shapes count y upwards but image rows start at the top: in a 128-high image y = 0 is row 127.
  // There is no bounds check here, so callers must clip first, as paint() does.
  uint8_t* px = img_.pixel(x, img_.height - 1 - y);
  if (sa >= 1) {  // covers the pixel: the mix below comes to the colour itself, so skip it
    px[0] = uint8_t(clamp01(c.r) * 255 + 0.5f);
    px[1] = uint8_t(clamp01(c.g) * 255 + 0.5f);
    px[2] = uint8_t(clamp01(c.b) * 255 + 0.5f);
    px[3] = 255;
    return;
  }
  float da = px[3] / 255.0f;
  float oa = sa + da * (1 - sa);
  // Colours are weighted by alpha and divided by the result's alpha, which is above 0 because sa
  // is. Over an empty pixel da is 0 and the source colour comes out unchanged.
  auto mix = [&](float s, uint8_t d) { return (s * sa + d / 255.0f * da * (1 - sa)) / oa; };
  px[0] = uint8_t(clamp01(mix(c.r, px[0])) * 255 + 0.5f);
  px[1] = uint8_t(clamp01(mix(c.g, px[1])) * 255 + 0.5f);
  px[2] = uint8_t(clamp01(mix(c.b, px[2])) * 255 + 0.5f);
  px[3] = uint8_t(clamp01(oa) * 255 + 0.5f);
}

template <class Distance, class Shade>
void Painter::paint(Vec2 min, Vec2 max, Distance distance, Shade shade) {
  // The extra pixel on each side leaves room for the soft edge outside the shape.
  int x0 = std::max(0, int(std::floor(min.x - 1))), y0 = std::max(0, int(std::floor(min.y - 1)));
  int x1 = std::min(img_.width - 1, int(std::ceil(max.x + 1)));
  int y1 = std::min(img_.height - 1, int(std::ceil(max.y + 1)));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      Vec2 p{x + 0.5f, y + 0.5f};
      // Half a pixel inside the edge gives full coverage, the edge itself 0.5, and half a pixel
      // outside gives none.
      float coverage = clamp01(0.5f - distance(p));
      if (coverage > 0) blend(x, y, shade(p), coverage);
    }
}

// The constant distance of -1 covers each pixel fully, but the colour is still blended, so a
// translucent fill tints the image instead of replacing it.
void Painter::fill(Color c) {
  paint(
      {0, 0}, {float(img_.width), float(img_.height)}, [](Vec2) { return -1.0f; }, [&](Vec2) { return c; });
}

void Painter::circle(Vec2 o, float r, Color c) {
  paint(
      o - Vec2{r, r}, o + Vec2{r, r}, [&](Vec2 p) { return (p - o).length() - r; }, [&](Vec2) { return c; });
}

void Painter::ellipse(Vec2 o, Vec2 radii, Color c) {
  // An approximate distance, true along the shorter axis only. With radii 40 and 10, a point 4
  // pixels past the long end measures 1, so the edge is softer there. Neither radius may be zero.
  float k = std::min(radii.x, radii.y);
  paint(
      o - radii, o + radii,
      [&](Vec2 p) {
        return (Vec2{(p.x - o.x) / radii.x, (p.y - o.y) / radii.y}.length() - 1) * k;
      },
      [&](Vec2) { return c; });
}

void Painter::ring(Vec2 o, float r, float width, Color c) {
  float outer = r + width * 0.5f;
  paint(
      o - Vec2{outer, outer}, o + Vec2{outer, outer},
      [&](Vec2 p) { return std::fabs((p - o).length() - r) - width * 0.5f; }, [&](Vec2) { return c; });
}

void Painter::roundedRect(Vec2 min, Vec2 max, float radius, Color c) {
  roundedRectGradient(min, max, radius, c, c);
}

void Painter::roundedRectGradient(Vec2 min, Vec2 max, float radius, Color bottom, Color top) {
  paint(
      min, max, [&](Vec2 p) { return roundedBoxDistance(p, min, max, radius); },
      [&](Vec2 p) { return lerp(bottom, top, (p.y - min.y) / std::max(max.y - min.y, 1.0f)); });
}

void Painter::line(Vec2 a, Vec2 b, float width, Color c) {
  Vec2 h{width, width};
  Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
  paint(
      lo - h, hi + h, [&](Vec2 p) { return segmentDistance(p, a, b) - width * 0.5f; },
      [&](Vec2) { return c; });
}

void Painter::polyline(std::span<const Vec2> pts, float width, Color c) {
  if (pts.empty()) return;
  Vec2 lo = pts[0], hi = pts[0];
  for (Vec2 q : pts)
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)}, hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
  // One shape, not a stroke per segment, so that the joints are not blended twice.
  auto distance = [&](Vec2 p) {
    // Starting from the first point lets a single-point polyline paint a dot.
    float d = (p - pts[0]).length();
    for (size_t i = 1; i < pts.size(); ++i) d = std::min(d, segmentDistance(p, pts[i - 1], pts[i]));
    return d - width * 0.5f;
  };
  paint(lo - Vec2{width, width}, hi + Vec2{width, width}, distance, [&](Vec2) { return c; });
}

void Painter::arc(Vec2 o, float r, float width, float fromDeg, float toDeg, Color c) {
  float from = fromDeg * kDeg2Rad, span = (toDeg - fromDeg) * kDeg2Rad;
  Vec2 capA = o + Vec2{std::cos(from), std::sin(from)} * r;
  Vec2 capB = o + Vec2{std::cos(from + span), std::sin(from + span)} * r;
  auto distance = [&](Vec2 p) {
    Vec2 d = p - o;
    float a = std::atan2(d.y, d.x) - from;
    // For an arc from 200 to 340 degrees, a point at -90 gives -290, wrapped to 70, which is
    // within the span of 140. toDeg must not be below fromDeg, or only the caps are painted.
    a -= std::floor(a / (2 * kPi)) * 2 * kPi;  // 0 .. 2pi from the start
    float onArc = a <= span ? std::fabs(d.length() - r) : 1e30f;
    return std::min(onArc, std::min((p - capA).length(), (p - capB).length())) - width * 0.5f;
  };
  float e = r + width;
  paint(o - Vec2{e, e}, o + Vec2{e, e}, distance, [&](Vec2) { return c; });
}

void Painter::polygon(std::span<const Vec2> pts, Color c) {
  if (pts.size() < 3) return;
  Vec2 lo = pts[0], hi = pts[0];
  for (Vec2 q : pts)
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)}, hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
  paint(
      lo, hi, [&](Vec2 p) { return polygonDistance(p, pts); }, [&](Vec2) { return c; });
}

void Painter::star(Vec2 o, float outer, float inner, Color c) {
  std::vector<Vec2> pts;
  for (int i = 0; i < 10; ++i) {
    // Even corners are the tips and odd ones the notches, 36 degrees apart, with the first tip at
    // 90 degrees.
    float a = (90 + i * 36) * kDeg2Rad, r = i % 2 ? inner : outer;
    pts.push_back(o + Vec2{std::cos(a), std::sin(a)} * r);
  }
  polygon(pts, c);
}

}  // namespace rd
