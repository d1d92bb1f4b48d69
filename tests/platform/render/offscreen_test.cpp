// Offscreen renders of small fixture frames, checked by their pixels. Skipped when this machine has
// no EGL device. Each render is also written to the build folder (render_<case>.png) for a look.
#include <gtest/gtest.h>

#include <algorithm>

#include "backend/desktop/png.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_shapes.h"
#include "platform/render/sprite.h"
#include "platform/render/text.h"
#include "tests/offscreen_suite.h"

namespace rd {
namespace {

constexpr int kSize = 128;

struct Pixel {
  int r, g, b;
};
struct Point {
  int x, y;
};

class RenderOffscreen : public OffscreenSuite<kSize, kSize, 4> {
 protected:
  void SetUp() override {
    OffscreenSuite<kSize, kSize, 4>::SetUp();
    if (IsSkipped()) return;
    // A camera 4 units in front of the origin, looking along +Z at it.
    frame_.camera.position = {0, 0, -4};
    frame_.camera.fieldOfView = 40;
    frame_.camera.background = {0, 0, 0, 1};
  }

  // Renders frame_ and keeps the pixels (rows from the top).
  void render(const char* name) {
    renderer_->render(frame_, kSize, kSize, target_->framebuffer());
    pixels_ = target_->readPixels();
    std::string error;
    writePng(std::string(RD_BINARY_DIR) + "/render_" + name + ".png", kSize, kSize, pixels_, error);
  }
  // x right, y up from the bottom-left, like the screen quads.
  Pixel at(int x, int y) const {
    const uint8_t* p = &pixels_[(size_t(kSize - 1 - y) * kSize + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  void addMesh(const MeshData* mesh, Vec3 position, Surface surface, Vec3 size = Vec3::one()) {
    frame_.meshes.push_back({mesh, Mat4::trs(position, {}, size), surface});
  }

  RenderFrame frame_;
  std::vector<uint8_t> pixels_;
};

const MeshData* box() {
  static const MeshData m = makeBox({1, 1, 1});
  return &m;
}

TEST_F(RenderOffscreen, LitBoxIsItsColourWhereItStandsAndBackgroundElsewhere) {
  addMesh(box(), {0, 0, 0}, {.color = {0.9f, 0.1f, 0.1f, 1}});
  render("red_box");
  Pixel centre = at(kSize / 2, kSize / 2), corner = at(2, 2);
  EXPECT_GT(centre.r, 120);
  EXPECT_LT(centre.g * 2, centre.r);
  EXPECT_LT(centre.b * 2, centre.r);
  EXPECT_LT(corner.r + corner.g + corner.b, 10);
}

TEST_F(RenderOffscreen, KeyLightFromAboveMakesTheTopBrighterThanTheFront) {
  frame_.camera.position = {0, 2.5f, -3};
  frame_.camera.rotation = Quat::euler({40, 0, 0});
  frame_.light.direction = {0, -1, 0.2f};
  addMesh(box(), {0, 0, 0}, {.color = {0.8f, 0.8f, 0.8f, 1}});
  render("box_top_front");
  // The top face fills the upper middle of the picture, the front face the lower middle.
  Pixel top = at(kSize / 2, kSize / 2 + 18), front = at(kSize / 2, kSize / 2 - 22);
  EXPECT_GT(top.g, front.g + 20);
}

TEST_F(RenderOffscreen, GlassShowsWhatIsBehindItTinted) {
  addMesh(box(), {0, 0, 3}, {.color = {0.1f, 0.9f, 0.1f, 1}}, {4, 4, 0.2f});
  render("behind_no_glass");
  Pixel bare = at(kSize / 2, kSize / 2);
  addMesh(box(), {0, 0, 0}, {.color = {0.3f, 0.4f, 1, 0.3f}, .shading = Shading::Glass});
  render("behind_glass");
  Pixel through = at(kSize / 2, kSize / 2);
  EXPECT_GT(through.g, through.r);  // the green wall still shows
  EXPECT_GT(through.g, 60);
  EXPECT_GT(through.b, bare.b + 10);  // tinted blue by the glass
}

TEST_F(RenderOffscreen, BlendedThingsAreSortedBackToFrontWhateverTheirListOrder) {
  const Color nearColor{0.9f, 0.1f, 0.1f, 0.7f}, farColor{0.1f, 0.1f, 0.9f, 0.7f};
  for (bool quads : {false, true}) {
    SCOPED_TRACE(quads ? "world quads" : "transparent meshes");
    frame_.clear();
    // Listed near first: drawn in list order, the far one would cover the near one.
    for (auto [z, color] : {std::pair{-1.0f, nearColor}, std::pair{1.0f, farColor}}) {
      if (quads)
        frame_.quads.push_back({nullptr, {0, 0, z}, {1, 0, 0}, {0, 1, 0}, color});
      else
        addMesh(box(), {0, 0, z}, {.color = color, .shading = Shading::Transparent}, {1, 1, 0.2f});
    }
    render(quads ? "sorted_quads" : "sorted_meshes");
    Pixel p = at(kSize / 2, kSize / 2);
    EXPECT_GT(p.r, p.b + 40) << p.r << " " << p.b;
  }
}

TEST_F(RenderOffscreen, BoxCastsAShadowOnTheFloorBelow) {
  frame_.camera.position = {0, 3, -3};
  frame_.camera.rotation = Quat::euler({45, 0, 0});
  frame_.light.direction = {0, -1, 0};
  frame_.light.shadowStrength = 1;
  addMesh(box(), {0, -0.55f, 0}, {.color = {0.8f, 0.8f, 0.8f, 1}}, {6, 0.1f, 6});
  addMesh(box(), {1.2f, 0.6f, 0}, {.color = {0.8f, 0.2f, 0.2f, 1}}, {0.8f, 0.8f, 0.8f});
  frame_.meshes[0].castShadows = false;
  render("shadow");
  // Floor points straight below the box and mirrored across the middle, seen through the camera.
  Mat4 vp = Mat4::perspective(frame_.camera.fieldOfView, 1, frame_.camera.nearClip, frame_.camera.farClip) *
            Mat4::view(frame_.camera.position, frame_.camera.rotation);
  auto screen = [&](Vec3 p) {
    Vec4 c = vp * Vec4{p.x, p.y, p.z, 1};
    return Point{int((c.x / c.w * 0.5f + 0.5f) * kSize), int((c.y / c.w * 0.5f + 0.5f) * kSize)};
  };
  Point under = screen({1.2f, -0.5f, -0.2f}), open = screen({-1.2f, -0.5f, -0.2f});
  EXPECT_LT(at(under.x, under.y).g + 40, at(open.x, open.y).g);
}

TEST_F(RenderOffscreen, SkinAndBlendShapesMoveTheVertices) {
  static const MeshData skinnedQuad = [] {
    MeshData m = makeQuad({1, 1});
    m.boneNames = {"root"};
    m.bindPoses = {Mat4{}};
    m.boneIndices.assign(m.positions.size(), {0, 0, 0, 0});
    m.boneWeights.assign(m.positions.size(), {1, 0, 0, 0});
    m.blendShapes.push_back({"up", std::vector<Vec3>(m.positions.size(), Vec3{0, 0.9f, 0})});
    m.computeBounds();
    return m;
  }();
  struct Case {
    const char* name;
    Vec3 bone;
    float weight;
    Point probe;  // where the white quad must be
  } cases[] = {
      {"skin_rest", {0, 0, 0}, 0, {kSize / 2, kSize / 2}},
      {"skin_moved_right", {0.9f, 0, 0}, 0, {kSize / 2 + 40, kSize / 2}},
      {"skin_blend_up", {0, 0, 0}, 100, {kSize / 2, kSize / 2 + 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame_.clear();
    frame_.skinned.push_back({&skinnedQuad,
                              Mat4{},
                              {Mat4::translation(c.bone)},
                              {c.weight},
                              {.color = {1, 1, 1, 1}, .shading = Shading::Unlit}});
    render(c.name);
    EXPECT_GT(at(c.probe.x, c.probe.y).g, 200);
  }
}

TEST_F(RenderOffscreen, QuadsAndScreenTextAreDrawnOnTop) {
  // A camera-facing world quad in yellow, and a screen rectangle in blue with text on it.
  frame_.quads.push_back({nullptr, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0, 1}, true});
  frame_.screen.push_back({{{0, 0}, {40, 0}, {40, 20}, {0, 20}}, {0, 0}, {1, 1}, {0, 0, 1, 1}});
  drawText(frame_.screen, "HI", {{0, 90}, {128, 128}},
           {.size = 30, .color = {1, 1, 1, 1}, .outlineWidth = 3});
  render("quads_text");
  Pixel middle = at(kSize / 2, kSize / 2), rect = at(10, 10);
  EXPECT_GT(middle.r, 200);
  EXPECT_GT(middle.g, 200);
  EXPECT_LT(middle.b, 60);
  EXPECT_EQ(rect.b, 255);
  int white = 0, dark = 0;
  for (int y = 90; y < 128; ++y)
    for (int x = 0; x < kSize; ++x) {
      Pixel p = at(x, y);
      white += p.r > 240 && p.g > 240 && p.b > 240;
      dark += p.r + p.g + p.b < 30;
    }
  EXPECT_GT(white, 60);  // the letters
  EXPECT_GT(dark, 60);   // background and outline
}

// A picture taller than the atlas texture's first rows makes it grow between two frames: what was
// drawn before keeps its pixels, and the new picture shows.
TEST_F(RenderOffscreen, PicturesKeepTheirPixelsWhenTheAtlasGrows) {
  Sprite gradient, tall;
  gradient.width = gradient.height = 16;
  gradient.paint = [](Image& image) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        uint8_t* p = image.pixel(x, y);
        p[0] = uint8_t(x * 16);
        p[1] = uint8_t(y * 16);
        p[2] = 80;
        p[3] = 255;
      }
  };
  tall.width = 8;
  tall.height = 900;
  tall.paint = [](Image& image) {
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
      image.rgba[i] = 255;
      image.rgba[i + 3] = 255;
    }
  };
  auto quad = [](const Sprite& s, float x0, float x1) {
    return ScreenQuad{{{x0, 0}, {x1, 0}, {x1, 64}, {x0, 64}}, {0, 0}, {1, 1}, {1, 1, 1, 1}, &s};
  };
  frame_.screen.push_back(quad(gradient, 0, 64));
  render("atlas_before_growth");
  std::vector<uint8_t> before = pixels_;
  frame_.screen.push_back(quad(tall, 100, 120));
  render("atlas_grown");
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      size_t i = (size_t(kSize - 1 - y) * kSize + size_t(x)) * 4;
      ASSERT_TRUE(std::equal(&before[i], &before[i + 4], &pixels_[i])) << "at " << x << "," << y;
    }
  Pixel red = at(110, 30);
  EXPECT_EQ(red.r, 255);
  EXPECT_EQ(red.g, 0);
}

}  // namespace
}  // namespace rd
