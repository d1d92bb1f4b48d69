// baked_font.h — the glyph atlas baked from the game's TrueType font at build time.
//
// The build runs a small host tool over DejaVu Sans Bold and compiles the file it writes (one
// definition of bakedFont()), so no font file is read at run time and the web build needs none.
// The atlas holds one signed-distance field per glyph: alpha, 0.5 on the outline, rising inwards by
// 0.5 over `sdfRange` pixels. Metrics are in pixels of a font `size` high; the atlas is rasterised
// at `atlasScale` atlas pixels per such pixel. Private to platform/render/text.cpp; use
// platform/render/text.h.
#pragma once

#include <cstdint>

namespace rd {

struct BakedGlyph {
  uint32_t codepoint;
  uint16_t x, y, width, height;  // atlas rectangle in atlas pixels, rows from the top
  float left, bottom;            // bitmap's bottom-left from the pen on the baseline, y up
  float advance;
};

struct BakedKerning {
  uint32_t first, second;
  float adjust;
};

struct BakedFont {
  float size;                      // pixel height the metrics are measured at
  float ascent, descent, lineGap;  // pixels at `size`; descent is negative
  float sdfRange;
  float atlasScale;  // atlas pixels per pixel at `size`
  int atlasWidth, atlasHeight;
  // atlasWidth * atlasHeight alpha values, rows from the top, each row stored as its difference from
  // the row above (mod 256): the smooth distance fields then compress by a quarter more in the web
  // build's download. fontSprite() adds them back up.
  const uint8_t* atlas;
  const BakedGlyph* glyphs;  // sorted by codepoint
  int glyphCount;
  const BakedKerning* kernings;  // sorted by (first, second)
  int kerningCount;
};

const BakedFont& bakedFont();

}  // namespace rd
