// text.h — measuring and drawing text in the game's font (DejaVu Sans Bold), with outline and shadow.
//
// Text is UTF-8; '\n' starts a new line. Sizes are pixels from the font's ascent to its descent,
// positions framebuffer pixels (origin bottom-left, y up). Drawing appends ScreenQuads to a frame's
// screen list: first the shadow, then the outline, then the letters, so one call reads on any
// background. Glyphs are distance fields, so every size stays crisp.
//
//   TextStyle style{.size = 48, .outlineWidth = 4};
//   Vec2 extent = measureText("TAP TO PLAY", style.size);
//   drawText(frame.screen, "TAP TO PLAY", {{0, 100}, {540, 200}}, style);   // centred in the rect
//
// Characters the font lacks are drawn as '?'. Not here: rich-text markup, layout of UI elements.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/render/draw2d.h"

namespace rd {

enum class TextAlign { Start, Centre, End };  // left/bottom, centre, right/top

struct TextStyle {
  float size = 32;
  Color color{1, 1, 1, 1};
  float outlineWidth = 0;  // pixels outside the letters' edge; 0 for none
  Color outlineColor{0, 0, 0, 1};
  Vec2 shadowOffset{0, 0};  // pixels; (0, 0) for no shadow
  Color shadowColor{0, 0, 0, 0.5f};
  float lineSpacing = 1;  // times the font's line height
  TextAlign horizontal = TextAlign::Centre;
  TextAlign vertical = TextAlign::Centre;
  bool wrap = false;  // break lines at spaces to fit the rectangle's width
};

float lineHeight(float size, float lineSpacing = 1);
// Width of the widest line and height of all lines, unwrapped.
Vec2 measureText(std::string_view utf8, float size, float lineSpacing = 1);
// Lays the text out inside `rect` by the style's alignment (and wrapping) and draws it.
void drawText(std::vector<ScreenQuad>& out, std::string_view utf8, ScreenRect rect, const TextStyle& style);

// Whether the font has the character; any other is drawn as '?'.
bool fontHas(uint32_t codepoint);

// The font's glyph atlas as a sprite (registered as "font_atlas"); text quads draw from it.
const Sprite* fontSprite();

}  // namespace rd
