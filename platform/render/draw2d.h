// draw2d.h — screen-space pictures for the user interface: sprites stretched over rectangles.
//
// Appends ScreenQuads (platform/render/render_frame.h) to a frame's screen list. Rectangles are framebuffer
// pixels, origin bottom-left, y up. A sprite with nine-slice borders keeps its corners unscaled
// (times borderScale) however the rectangle is stretched, which is how rounded panels and buttons
// are drawn. A horizontal fill amount below 1 cuts the picture off from the right (progress bars).
//
//   drawImage(frame.screen, {.sprite = findSprite("panel_rounded"), .rect = {{20, 20}, {520, 200}},
//                            .color = {1, 1, 1, 0.9f}});
//
// Not here: layout, anchors and canvas scaling (platform/ui/ui.h), text (platform/render/text.h).
// Errors: none; a null sprite draws a plain colour, a fill amount outside 0..1 is clamped.
#pragma once

#include <vector>

#include "platform/render/render_frame.h"

namespace rd {

struct ScreenRect {
  Vec2 min, max;
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  Vec2 centre() const { return (min + max) * 0.5f; }
};

struct ImageDraw {
  const Sprite* sprite = nullptr;  // nullptr: a plain colour rectangle
  ScreenRect rect;
  Color color{1, 1, 1, 1};
  float fillAmount = 1;    // 0..1 of the width, kept from the left
  float rotation = 0;      // degrees, counter-clockwise, about the pivot
  Vec2 pivot{0.5f, 0.5f};  // 0..1 of the rectangle
  float borderScale = 1;   // nine-slice borders in pixels per sprite pixel
};

void drawImage(std::vector<ScreenQuad>& out, const ImageDraw& image);

// Turns quads[first..] by `degrees` counter-clockwise about `pivot` (pixels).
void rotateQuads(std::vector<ScreenQuad>& quads, size_t first, Vec2 pivot, float degrees);

}  // namespace rd
