// The user interface drawn offscreen and checked by its pixels. Skipped when this machine has no EGL
// device. Each render is also written to the build folder (ui_<case>.png) for a look.
#include <gtest/gtest.h>

#include "backend/desktop/png.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "tests/offscreen_suite.h"

namespace rd {
namespace {

// A quarter of the reference resolution: one screen pixel is four reference pixels.
constexpr int kWidth = 270, kHeight = 480;

class UiOffscreen : public OffscreenSuite<kWidth, kHeight, 0> {
 protected:
  void SetUp() override {
    OffscreenSuite<kWidth, kHeight, 0>::SetUp();
    if (IsSkipped()) return;
    rt_.setScreenSize({kWidth, kHeight});
    canvas_ = rt_.createObject("Canvas");
    canvas_->add<Canvas>();
  }

  // A rectangle centred on the screen, `size` in reference pixels.
  Object* centred(Object* parent, Vec2 size) {
    Object* o = rt_.createObject("Element", parent);
    o->add<UiRect>()->size = size;
    return o;
  }
  // Runs a frame and draws the UI's quads over black.
  void render(const char* name) {
    rt_.facility<RenderSystem>()->setCapture(true);
    rt_.frame(1.0f / 60);
    RenderFrame f;
    f.camera.background = {0, 0, 0, 1};
    f.screen = rt_.facility<UiSystem>()->screenQuads();
    renderer_->render(f, kWidth, kHeight, target_->framebuffer());
    pixels_ = target_->readPixels();
    std::string error;
    writePng(std::string(RD_BINARY_DIR) + "/ui_" + name + ".png", kWidth, kHeight, pixels_, error);
  }
  // Pixels in [x0, x1) x [y0, y1) (x right, y up) whose channels pass `test`.
  template <class Test>
  int count(int x0, int y0, int x1, int y1, Test test) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = &pixels_[(size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4];
        n += test(p[0], p[1], p[2]);
      }
    return n;
  }
  static bool lit(int r, int g, int b) { return r + g + b > 60; }

  Runtime rt_;
  Object* canvas_ = nullptr;
  std::vector<uint8_t> pixels_;
};

TEST_F(UiOffscreen, TextLabelDrawsGlyphsInsideItsRectangle) {
  // 800 x 200 reference pixels: x 35..235, y 215..265 on the screen.
  auto* label = centred(canvas_, {800, 200})->add<UiText>();
  label->text = "Level 12";
  label->fontSize = 120;
  label->outlineWidth = 8;
  render("text");
  int white = count(35, 215, 235, 265, [](int r, int g, int b) { return r > 230 && g > 230 && b > 230; });
  EXPECT_GT(white, 300) << "the letters";
  int outside = count(0, 0, kWidth, kHeight, lit) - count(35, 215, 235, 265, lit);
  EXPECT_EQ(outside, 0) << "nothing drawn beyond the label's rectangle";
}

TEST_F(UiOffscreen, HalfFilledImageCoversTheLeftHalf) {
  // 800 x 400 reference pixels: x 35..235, y 190..290; half of it ends at x = 135.
  auto* bar = centred(canvas_, {800, 400})->add<UiImage>();
  bar->color = {1, 0, 0, 1};
  bar->fillAmount = 0.5f;
  render("fill_half");
  auto red = [](int r, int g, int b) { return r > 240 && g < 10 && b < 10; };
  EXPECT_EQ(count(36, 191, 134, 289, red), 98 * 98);
  EXPECT_EQ(count(136, 0, kWidth, kHeight, lit), 0);
  EXPECT_EQ(count(0, 0, 35, kHeight, lit), 0);
}

TEST_F(UiOffscreen, CanvasGroupAlphaScalesAndAtZeroHidesItsSubtree) {
  struct Case {
    const char* name;
    float alpha;
    int minRed, maxRed;  // red channel of the image's middle
  } cases[] = {{"group_opaque", 1, 250, 255}, {"group_half", 0.5f, 110, 145}, {"group_hidden", 0, 0, 0}};
  Object* group = centred(canvas_, {1080, 1920});
  auto* g = group->add<UiCanvasGroup>();
  Object* panel = centred(group, {400, 400});
  panel->add<UiImage>()->color = {1, 0, 0, 1};
  auto* caption = centred(panel, {400, 200})->add<UiText>();
  caption->text = "Fail";
  for (const Case& c : cases) {
    g->alpha = c.alpha;
    render(c.name);
    int redAtMiddle = count(kWidth / 2 - 40, kHeight / 2 - 40, kWidth / 2 + 40, kHeight / 2 + 40,
                            [&](int r, int, int) { return r >= c.minRed && r <= c.maxRed; });
    EXPECT_GT(redAtMiddle, 0) << c.name;
    if (c.alpha == 0) {
      EXPECT_EQ(count(0, 0, kWidth, kHeight, lit), 0) << "image and text both hidden";
    }
  }
}

}  // namespace
}  // namespace rd
