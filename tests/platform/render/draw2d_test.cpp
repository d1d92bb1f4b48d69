// Screen pictures and text: nine-slice borders, fill amount, rotation, text alignment, wrapping,
// outline layers, and text the font cannot show.
#include "platform/render/draw2d.h"

#include <gtest/gtest.h>

#include "platform/render/sprite.h"
#include "platform/render/text.h"

namespace rd {
namespace {

// Checks the quads that drawImage and drawText append to a list, with no renderer involved.
// Coordinates are pixels with y pointing up, and a quad's corners run counter-clockwise from the
// bottom-left. Since both functions add to the list, each check starts from a new or cleared one.
// Single corners and texture coordinates are compared directly, while whole pictures and texts are
// first reduced to their bounding box.
struct Box {
  Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
};
// The box starts inside out, so the first corner sets both ends; an empty list leaves it that way,
// with min above max.
Box boundsOf(const std::vector<ScreenQuad>& quads) {
  Box b;
  for (const ScreenQuad& q : quads)
    for (Vec2 p : q.corners)
      b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)},
      b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
  return b;
}

const Sprite* panel() {
  // The recipe is registered and looked up on the first call, and later calls reuse the pointer.
  static const Sprite* s = [] {
    registerSpriteRecipe("test_panel", [] {
      Sprite p;
      p.width = p.height = 64;
      p.border[0] = p.border[1] = p.border[2] = p.border[3] = 16;
      return p;
    });
    return findSprite("test_panel");
  }();
  return s;
}

TEST(Draw2d, NineSliceKeepsBordersAndFillCutsFromTheRight) {
  std::vector<ScreenQuad> quads;
  drawImage(quads, {.sprite = panel(), .rect = {{100, 100}, {500, 200}}});
  ASSERT_EQ(quads.size(), 9u);
  // The border is 16 of the sprite's 64 px, so the corner piece ends 16 px inside the rectangle
  // and a quarter of the way into the texture. The last piece starts at 500 - 16 = 484 and 200 -
  // 16 = 184.
  EXPECT_EQ(quads[0].corners[2], (Vec2{116, 116})) << "bottom-left corner keeps its 16 px";
  EXPECT_EQ(quads[0].uvMax, (Vec2{0.25f, 0.25f}));
  EXPECT_EQ(quads[8].corners[0], (Vec2{484, 184}));

  quads.clear();
  // A null sprite gives one plain quad. A quarter of 200 px is 50, and the texture range is cut by
  // the same share, so the picture is cropped and not squeezed.
  drawImage(quads, {.sprite = nullptr, .rect = {{0, 0}, {200, 50}}, .fillAmount = 0.25f});
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].corners[1], (Vec2{50, 0}));
  EXPECT_FLOAT_EQ(quads[0].uvMax.x, 0.25f);

  quads.clear();
  drawImage(quads, {.sprite = panel(), .rect = {{0, 0}, {400, 100}}, .fillAmount = 0.5f});
  // The cut at 200 px falls inside the stretched middle column, which runs from 16 to 384.
  Box b = boundsOf(quads);
  EXPECT_FLOAT_EQ(b.max.x, 200) << "nine slices cut at half the width";

  quads.clear();
  drawImage(quads, {.rect = {{0, 0}, {10, 20}}, .rotation = 90, .pivot = {0, 0}});
  EXPECT_NEAR(quads[0].corners[1].x, 0, 1e-4f);
  EXPECT_NEAR(quads[0].corners[1].y, 10, 1e-4f) << "turned counter-clockwise about the bottom-left";
}

TEST(Text, AlignsInsideTheRectangle) {
  const std::string text = "TAP TO PLAY";
  Vec2 extent = measureText(text, 40);
  ASSERT_GT(extent.x, 100);
  struct Case {
    TextAlign h;
    float expectedMin, expectedMax;  // x of the letters' extent, within a few pixels
  } cases[] = {{TextAlign::Start, 0, extent.x},
               {TextAlign::Centre, 250 - extent.x / 2, 250 + extent.x / 2},
               {TextAlign::End, 500 - extent.x, 500}};
  for (const Case& c : cases) {
    std::vector<ScreenQuad> quads;
    drawText(quads, text, {{0, 0}, {500, 100}}, {.size = 40, .horizontal = c.h});
    Box b = boundsOf(quads);
    // Glyph quads reach a few pixels past the advance: the distance field's margin.
    EXPECT_NEAR(b.min.x, c.expectedMin, 8) << int(c.h);
    EXPECT_NEAR(b.max.x, c.expectedMax, 8) << int(c.h);
    EXPECT_NEAR((b.min.y + b.max.y) / 2, 50, 8) << "capitals sit near the middle";
  }
}

TEST(Text, WrapsAtSpacesOutlinesBeneathAndShowsUnknownCharactersAsQuestionMarks) {
  std::vector<ScreenQuad> one, wrapped;
  drawText(one, "one two three", {{0, 0}, {100, 300}}, {.size = 30});
  drawText(wrapped, "one two three", {{0, 0}, {100, 300}}, {.size = 30, .wrap = true});
  // Wrapping moves letters to new lines but adds and removes no quads.
  EXPECT_EQ(one.size(), wrapped.size());
  // From the top of the first line to the bottom of the third there are two line steps plus the
  // height of the letters, hence more than two line heights.
  EXPECT_GT(boundsOf(wrapped).max.y - boundsOf(wrapped).min.y, 2 * lineHeight(30)) << "three lines";
  EXPECT_LT(boundsOf(wrapped).max.x - boundsOf(wrapped).min.x, boundsOf(one).max.x - boundsOf(one).min.x);

  std::vector<ScreenQuad> outlined;
  drawText(outlined, "Hi", {{0, 0}, {200, 100}}, {.size = 30, .color = {1, 1, 1, 1}, .outlineWidth = 4});
  ASSERT_EQ(outlined.size(), 4u) << "two outline quads, then two letters";
  EXPECT_LT(outlined[0].sdfEdge, outlined[2].sdfEdge) << "the outline reaches further out";
  EXPECT_EQ(outlined[3].color, (Color{1, 1, 1, 1}));

  std::vector<ScreenQuad> odd, question;
  // The first three bytes form one UTF-8 character and \xFF is never valid in UTF-8, so the text
  // must come out as two question marks. Equal texture coordinates below show that the same glyph
  // was used.
  drawText(odd, "\xE4\xB8\xAD\xFF", {{0, 0}, {200, 100}}, {.size = 30});  // a CJK letter and a stray byte
  drawText(question, "??", {{0, 0}, {200, 100}}, {.size = 30});
  ASSERT_EQ(odd.size(), question.size());
  EXPECT_EQ(odd[0].uvMin, question[0].uvMin);
}

}  // namespace
}  // namespace rd
