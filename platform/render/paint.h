// paint.h — anti-aliased shapes painted into an Image: the brush that sprite recipes draw with.
//
// Coordinates are pixels with the origin at the image's bottom-left corner, x right, y up; a pixel's
// centre is at (x + 0.5, y + 0.5). Each shape is blended over what is already there (straight alpha).
// Edges are anti-aliased over about one pixel.
//
//   Image img(128, 128);
//   Painter p(img);
//   p.circle({64, 64}, 60, {0.1f, 0.1f, 0.1f, 1});          // dark rim
//   p.circle({64, 64}, 54, {1, 0.8f, 0.2f, 1});             // yellow face
//   p.arc({64, 60}, 30, 8, 200, 340, {0.1f, 0.1f, 0.1f, 1}); // smile
//
// Not here: text (platform/render/text.h), images loaded from files (there are none).
// Errors: none; whatever falls outside the image is clipped.
#pragma once

#include <initializer_list>
#include <span>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/sprite.h"

namespace rd {

class Painter {
 public:
  explicit Painter(Image& target) : img_(target) {}

  void fill(Color c);
  void circle(Vec2 centre, float radius, Color c);
  void ellipse(Vec2 centre, Vec2 radii, Color c);
  void ring(Vec2 centre, float radius, float width, Color c);
  void roundedRect(Vec2 min, Vec2 max, float radius, Color c);
  // A rounded rectangle shaded from `bottom` to `top` colour.
  void roundedRectGradient(Vec2 min, Vec2 max, float radius, Color bottom, Color top);
  // A stroke with round caps.
  void line(Vec2 a, Vec2 b, float width, Color c);
  void polyline(std::span<const Vec2> points, float width, Color c);
  void polyline(std::initializer_list<Vec2> points, float width, Color c) {
    polyline(std::span<const Vec2>(points.begin(), points.size()), width, c);
  }
  // A circular stroke from fromDeg to toDeg (counter-clockwise, 0 = +x), with round caps.
  void arc(Vec2 centre, float radius, float width, float fromDeg, float toDeg, Color c);
  // A filled polygon (any winding, even-odd fill).
  void polygon(std::span<const Vec2> points, Color c);
  void polygon(std::initializer_list<Vec2> points, Color c) {
    polygon(std::span<const Vec2>(points.begin(), points.size()), c);
  }
  // A five-pointed star, one point straight up.
  void star(Vec2 centre, float outerRadius, float innerRadius, Color c);

 private:
  // Paints every pixel of the box whose signed distance (negative inside) says it is covered.
  template <class Distance, class Shade>
  void paint(Vec2 min, Vec2 max, Distance distance, Shade shade);
  void blend(int x, int y, Color c, float coverage);

  Image& img_;
};

}  // namespace rd
