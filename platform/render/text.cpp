/*
 * Turns UTF-8 text into tinted screen quads that sample one distance-field atlas, using metrics
 * baked at a single size. Text is split at newlines, optionally wrapped, then walked codepoint by
 * codepoint with a pen that adds kerning and advance. Measuring and drawing share the decoding,
 * lookup and scaling, so a line's measured width is also what aligns it. The thread-local line
 * lists hold views into the caller's text, valid only during the call that filled them.
 */
#include "platform/render/text.h"

#include <algorithm>
#include <span>
#include <string>

#include "platform/render/internal/baked_font.h"
#include "platform/render/sprite.h"

namespace rd {

namespace {

// Decodes one UTF-8 sequence at s[i], advancing i; malformed bytes read as '?'.
uint32_t nextCodepoint(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  // The lead byte gives the count of continuation bytes, and 0x3F >> extra masks off its length
  // bits: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (c >= 0x80 && extra == 0) return '?';
  uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so it is decoded afresh as the start of the next
    // character.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

// Binary search: the baked glyphs must be sorted by ascending codepoint.
const BakedGlyph* findGlyph(uint32_t cp) {
  const BakedFont& f = bakedFont();
  const BakedGlyph* end = f.glyphs + f.glyphCount;
  const BakedGlyph* g =
      std::lower_bound(f.glyphs, end, cp, [](const BakedGlyph& a, uint32_t v) { return a.codepoint < v; });
  return g != end && g->codepoint == cp ? g : nullptr;
}

const BakedGlyph& glyph(uint32_t cp) {
  const BakedGlyph* g = findGlyph(cp);
  return g ? *g : *findGlyph('?');
}

// Needs the pairs sorted by first, then second codepoint. The result is in baked units, which
// callers must scale.
float kerning(uint32_t a, uint32_t b) {
  const BakedFont& f = bakedFont();
  const BakedKerning* end = f.kernings + f.kerningCount;
  const BakedKerning* k = std::lower_bound(
      f.kernings, end, std::pair{a, b}, [](const BakedKerning& entry, std::pair<uint32_t, uint32_t> v) {
        return entry.first != v.first ? entry.first < v.first : entry.second < v.second;
      });
  return k != end && k->first == a && k->second == b ? k->adjust : 0;
}

float scaleFor(float size) { return size / bakedFont().size; }

// drawText moves its pen by the same kerning and advance; the two must stay in step, or centred
// and end-aligned lines shift.
float lineWidth(std::string_view line, float size) {
  float pen = 0;
  uint32_t prev = 0;
  for (size_t i = 0; i < line.size();) {
    uint32_t cp = nextCodepoint(line, i);
    if (prev) pen += kerning(prev, cp);
    pen += glyph(cp).advance;
    prev = cp;
  }
  return pen * scaleFor(size);
}

// Both append to `out`, which callers keep from call to call: text is laid out every drawn frame.
void splitLines(std::string_view text, std::vector<std::string_view>& out) {
  // Yields at least one line, even for empty text, so callers can subtract 1 from the count.
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string_view::npos; start = nl + 1)
    out.push_back(text.substr(start, nl - start));
  out.push_back(text.substr(start));
}

// Greedy wrapping at spaces; a word longer than the width gets a line of its own.
void wrapLine(std::string_view line, float size, float width, std::vector<std::string_view>& out) {
  while (lineWidth(line, size) > width) {
    // Finds the last space whose prefix fits: with room for five equal-width characters, "aa bb
    // cc" is cut at index 5, leaving "cc".
    size_t cut = std::string_view::npos;
    for (size_t sp = line.find(' '); sp != std::string_view::npos; sp = line.find(' ', sp + 1)) {
      if (lineWidth(line.substr(0, sp), size) > width) break;
      cut = sp;
    }
    // Even the first word is too wide, so it goes out alone; without a space the whole rest does.
    if (cut == std::string_view::npos) cut = line.find(' ');
    if (cut == std::string_view::npos) break;
    out.push_back(line.substr(0, cut));
    line = line.substr(cut + 1);
  }
  out.push_back(line);
}

// A negative space means the text exceeds the rectangle: at -20, Centre gives -10, overhanging
// both sides equally.
float alignOffset(TextAlign a, float space) {
  return a == TextAlign::Start ? 0 : a == TextAlign::Centre ? space * 0.5f : space;
}

}  // namespace

float lineHeight(float size, float lineSpacing) {
  const BakedFont& f = bakedFont();
  return (f.ascent - f.descent + f.lineGap) * scaleFor(size) * lineSpacing;
}

Vec2 measureText(std::string_view text, float size, float lineSpacing) {
  const BakedFont& f = bakedFont();
  thread_local std::vector<std::string_view>
      lines;  // scratch, kept per thread: runtimes may run side by side
  lines.clear();
  splitLines(text, lines);
  float w = 0;
  for (std::string_view l : lines) w = std::max(w, lineWidth(l, size));
  // Line gap and spacing count only between lines, so a single line is just ascent to descent
  // high.
  float h = float(lines.size() - 1) * lineHeight(size, lineSpacing) + (f.ascent - f.descent) * scaleFor(size);
  return {w, h};
}

bool fontHas(uint32_t codepoint) { return findGlyph(codepoint) != nullptr; }

const Sprite* fontSprite() {
  static const Sprite* sprite = [] {
    registerSpriteRecipe("font_atlas", [] {
      const BakedFont& f = bakedFont();
      Sprite s;
      s.width = f.atlasWidth;
      s.height = f.atlasHeight;
      s.paint = [&f](Image& image) {
        for (int i = 0; i < f.atlasWidth * f.atlasHeight; ++i) {
          uint8_t* px = &image.rgba[size_t(i) * 4];
          // Undoing the difference reads the alpha already decoded one row up, so pixels must be
          // filled from the top row down. Sums wrap at 256: 250 + 10 gives 4.
          uint8_t above = i >= f.atlasWidth ? px[3 - 4 * f.atlasWidth] : 0;
          px[0] = px[1] = px[2] = 255;
          px[3] = uint8_t(f.atlas[i] + above);  // the bake stores each row as a difference
        }
      };
      return s;
    });
    return findSprite("font_atlas");
  }();
  return sprite;
}

void drawText(std::vector<ScreenQuad>& out, std::string_view text, ScreenRect rect, const TextStyle& st) {
  const BakedFont& f = bakedFont();
  const Sprite* atlas = fontSprite();
  float s = scaleFor(st.size);
  thread_local std::vector<std::string_view> given, lines;  // scratch, per thread
  given.clear();
  lines.clear();
  splitLines(text, given);
  for (std::string_view l : given) {
    if (st.wrap)
      wrapLine(l, st.size, rect.width(), lines);
    else
      lines.push_back(l);
  }
  float lh = lineHeight(st.size, st.lineSpacing);
  float blockHeight = float(lines.size() - 1) * lh + (f.ascent - f.descent) * s;
  float top = rect.min.y + alignOffset(st.vertical, rect.height() - blockHeight) + blockHeight;

  // Distance-field values per screen pixel, so that edges stay one pixel soft at any size.
  float perPixel = 0.5f / (f.sdfRange * s);
  float fillEdge = 0.5f, softness = 0.5f * perPixel;
  // A wider outline lowers the threshold. With sdfRange 4 and s 0.5, perPixel is 0.25 and softness
  // 0.125: width 1 gives 0.25, width 2 would give 0 and is held at 0.125, so the outline's
  // smoothstep never starts below 0.
  float outlineEdge = std::max(softness, fillEdge - st.outlineWidth * perPixel);
  struct Layer {
    Vec2 offset;
    Color color;
    float edge, softness;
  };
  Layer layers[3];
  int layerCount = 0;
  if (st.shadowOffset != Vec2{0, 0})
    layers[layerCount++] = {st.shadowOffset, st.shadowColor, outlineEdge, softness * 3};
  if (st.outlineWidth > 0) layers[layerCount++] = {{0, 0}, st.outlineColor, outlineEdge, softness};
  layers[layerCount++] = {{0, 0}, st.color, fillEdge, softness};

  // Each layer covers all lines before the next begins, so one line's outline cannot paint over
  // another line's letters.
  for (const Layer& layer : std::span(layers, size_t(layerCount)))
    for (size_t li = 0; li < lines.size(); ++li) {
      float baseline = top - f.ascent * s - float(li) * lh;
      float pen = rect.min.x + alignOffset(st.horizontal, rect.width() - lineWidth(lines[li], st.size));
      uint32_t prev = 0;
      for (size_t i = 0; i < lines[li].size();) {
        uint32_t cp = nextCodepoint(lines[li], i);
        if (prev) pen += kerning(prev, cp) * s;
        prev = cp;
        const BakedGlyph& g = glyph(cp);
        // Glyphs at most one atlas pixel wide or high get no quad, but the pen still advances.
        if (g.width > 1 && g.height > 1) {
          Vec2 lo = Vec2{pen + g.left * s, baseline + g.bottom * s} + layer.offset;
          Vec2 hi = lo + Vec2{float(g.width), float(g.height)} * (s / f.atlasScale);
          ScreenQuad q;
          q.corners[0] = lo;
          q.corners[1] = {hi.x, lo.y};
          q.corners[2] = hi;
          q.corners[3] = {lo.x, hi.y};
          // Atlas rows count from the top while v runs up: y 10, height 20 in a 100-pixel atlas
          // gives v 0.7 to 0.9.
          q.uvMin = {float(g.x) / float(f.atlasWidth), 1 - float(g.y + g.height) / float(f.atlasHeight)};
          q.uvMax = {float(g.x + g.width) / float(f.atlasWidth), 1 - float(g.y) / float(f.atlasHeight)};
          q.color = layer.color;
          q.sprite = atlas;
          q.sdfEdge = layer.edge;
          q.sdfSoftness = layer.softness;
          out.push_back(q);
        }
        pen += g.advance * s;
      }
    }
}

}  // namespace rd
