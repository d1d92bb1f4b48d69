#include "app/resume_card.h"

#include <algorithm>

#include "platform/render/draw2d.h"
#include "platform/render/text.h"

namespace rd::app {

void drawResumeCard(std::vector<ScreenQuad>& out, Vec2 screen) {
  // The page's card in CSS pixels of a 360 x 640 phone, scaled to this screen.
  float px = std::max(0.1f, std::min(screen.x / 360, screen.y / 640));
  drawImage(out, {.rect = {{0, 0}, screen}, .color = {0.11f, 0.078f, 0.067f, 0.72f}});
  Vec2 centre = screen * 0.5f;
  auto line = [&](const char* text, float size, float y, Color color) {
    TextStyle style{.size = size * px, .color = color};
    drawText(out, text, {{0, centre.y + y * px - size * px}, {screen.x, centre.y + y * px + size * px}},
             style);
  };
  line("Paused", 22, 20, {0.953f, 0.89f, 0.78f, 1});
  line("Tap to resume", 17, -20, {0.941f, 0.627f, 0.294f, 1});
}

}  // namespace rd::app
