// Rendering components: what the frame holds, material instances, content errors, gradients,
// particles, skeleton lookup, camera projection, colour and alpha tweens.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/core/content.h"
#include "platform/render/mesh_shapes.h"
#include "platform/render/render.h"
#include "tests/content_dir.h"

namespace rd {
namespace {

// Loads small scenes written as JSON into a Runtime, steps it in fixed frames of 1/60 s, and
// checks either the captured RenderFrame or the components themselves. The RenderTest fixture does
// the writing, loading and stepping, and a test has to call load first because the runtime pointer
// is null until then. The sprite recipe and gradient tests need no runtime and talk to the
// registry or the Gradient directly. Recipes registered here are named by the scenes, so renaming
// one means changing the JSON that uses it.
constexpr float kFrame = 1.0f / 60.0f;

using rd::testing::ContentDir;

// Two bones, "hip" and "hand", and one blend shape.
const bool kTestMeshes = [] {
  // Runs while the constant is initialized at namespace scope, which is what makes the names known
  // before a test loads a scene.
  registerMeshRecipe("test_rig", [] {
    MeshData m = makeBox({1, 1, 1});
    m.boneNames = {"hip", "hand"};
    // With identity bind poses a bone's skin matrix equals its world pose, which lets the skeleton
    // test read the hand's position straight from the frame.
    m.bindPoses = {Mat4{}, Mat4{}};
    // Each vertex hangs wholly on bone 1, "hand": the first slot has weight 1 and the other three
    // have weight 0.
    m.boneIndices.assign(m.positions.size(), {1, 0, 0, 0});
    m.boneWeights.assign(m.positions.size(), {1, 0, 0, 0});
    m.blendShapes.push_back({"smile", std::vector<Vec3>(m.positions.size(), Vec3{0, 1, 0})});
    return m;
  });
  // 200 x 100 px at 100 px per unit makes 2 x 1 world units, the base of the quad sizes expected
  // below.
  registerSpriteRecipe("test_sprite", [] {
    Sprite s;
    s.width = 200;
    s.height = 100;
    s.pixelsPerUnit = 100;
    return s;
  });
  return true;
}();

// The runtime is declared after the folder, so it is destroyed first. Each load overwrites the
// same scene file and replaces the runtime, which leaves object and component pointers from an
// earlier load dangling. The returned list holds the content errors and is empty on success.
struct RenderTest : ::testing::Test {
  ContentDir dir;
  std::unique_ptr<Runtime> rt;
  std::vector<std::string> load(const std::string& scene) {
    dir.write("scenes/s.json", scene);
    rt = std::make_unique<Runtime>(Services{.contentRoot = dir.root});
    return rt->loadScene("scenes/s.json");
  }
  // Capture is switched on before the step, so the frame returned is the one just run. The
  // reference belongs to the render system and must not be used after another load.
  const RenderFrame& frame() {
    RenderSystem* rs = rt->facility<RenderSystem>();
    rs->setCapture(true);
    rt->frame(kFrame);
    return rs->frame();
  }
};

TEST_F(RenderTest, FrameHoldsActiveEnabledRenderersInHierarchyOrder) {
  ASSERT_EQ(load(R"({"objects": [
    {"name": "Cam", "position": [0, 1, -5], "components": [{"type": "Camera", "fieldOfView": 35}]},
    {"name": "Sun", "rotation": [90, 0, 0], "components": [{"type": "DirectionalLight", "shadowStrength": 0.5}]},
    {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "box", "materials": [{"color": "#ff0000"}]}]},
    {"name": "Off", "active": false, "children": [
      {"name": "Hidden", "components": [{"type": "MeshRenderer", "mesh": "box"}]}]},
    {"name": "B", "position": [2, 0, 0], "components": [{"type": "MeshRenderer", "mesh": "sphere"}]},
    {"name": "Sign", "scale": [2, 3, 1], "components": [{"type": "SpriteRenderer", "sprite": "test_sprite"}]},
    {"name": "Line", "position": [0, 5, 0], "components": [
      {"type": "LineRenderer", "useWorldSpace": false, "points": [[0, 0, 0], [1, 0, 0]]}]}
  ]})"),
            std::vector<std::string>{});
  // Covers the second way to be left out: "Hidden" is inactive only through its parent "Off",
  // while B stays active and just its component is disabled.
  rt->find("B")->get<MeshRenderer>()->setEnabled(false);
  const RenderFrame& f = frame();
  EXPECT_FLOAT_EQ(f.camera.fieldOfView, 35);
  EXPECT_EQ(f.camera.position, (Vec3{0, 1, -5}));
  // A pitch of 90 degrees turns the forward axis +Z straight down; the tolerance absorbs float
  // error in the rotation.
  EXPECT_NEAR(f.light.direction.y, -1, 1e-5f);
  EXPECT_FLOAT_EQ(f.light.shadowStrength, 0.5f);
  ASSERT_EQ(f.meshes.size(), 1u) << "the inactive and the disabled renderer are left out";
  EXPECT_EQ(f.meshes[0].mesh, findMesh("box"));
  EXPECT_EQ(f.meshes[0].surface.color, (Color{1, 0, 0, 1}));
  ASSERT_EQ(f.quads.size(), 1u);
  EXPECT_EQ(f.quads[0].right, (Vec3{4, 0, 0})) << "200 px at 100 px per unit, scaled by 2";
  EXPECT_EQ(f.quads[0].up, (Vec3{0, 3, 0}));
  ASSERT_EQ(f.lines.size(), 1u);
  EXPECT_EQ(f.lines[0].points[1], (Vec3{1, 5, 0})) << "local points carried into the world";
}

TEST_F(RenderTest, EachRendererOwnsItsMaterial) {
  ASSERT_TRUE(load(R"({"objects": [{"name": "Face", "components": [{"type": "MeshRenderer", "mesh": "box",
      "materials": [{"shader": "glass", "color": "#808080", "gloss": 0.9, "colors": {"_Tint": "#ff000080"}}]}]}]})")
                  .empty());
  Object* original = rt->find("Face");
  // Cloned before the tint changes, so a material shared between the two would show the green tint
  // on the original as well.
  Object* copy = rt->instantiate(*original);
  auto* mine = copy->get<MeshRenderer>();
  mine->material().setColor("_Tint", {0, 1, 0, 1});
  Surface theirs = original->get<MeshRenderer>()->material().surface();
  EXPECT_EQ(theirs.shading, Shading::Glass);
  EXPECT_FLOAT_EQ(theirs.gloss, 0.9f);
  // #808080 is 128/255 per channel and the tint #ff000080 is (1, 0, 0, 128/255). Multiplied, they
  // give red 128/255, green 0 and alpha 128/255; the copy's opaque green tint gives green 128/255
  // instead.
  EXPECT_NEAR(theirs.color.r, 128 / 255.0f * 1, 1e-6f) << "main colour times tint";
  EXPECT_NEAR(theirs.color.g, 0, 1e-6f);
  EXPECT_NEAR(theirs.color.a, 128 / 255.0f, 1e-6f);
  EXPECT_NEAR(mine->material().surface().color.g, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(mine->material(5).color("_Color"), (Color{1, 1, 1, 1})) << "out of range reads white";
}

TEST_F(RenderTest, BadRenderContentNamesTheField) {
  // Each component has a single mistake, and the expected text is only a fragment of the message,
  // so the wording around it may change.
  struct Case {
    const char* component;
    const char* expected;
  } cases[] = {
      {R"({"type": "MeshRenderer", "mesh": "no_such_mesh"})", "unknown mesh 'no_such_mesh'"},
      {R"({"type": "SpriteRenderer", "sprite": "no_such_sprite"})", "unknown sprite 'no_such_sprite'"},
      {R"({"type": "MeshRenderer", "materials": [{"shader": "chrome"}]})", "unknown shader \"chrome\""},
      {R"({"type": "MeshRenderer", "materials": [{"colour": "#fff"}]})", "unknown material field 'colour'"},
      {R"({"type": "ParticleEmitter", "bursts": [{"time": 0, "amount": 3}]})",
       "unknown burst field 'amount'"},
      {R"({"type": "ParticleEmitter", "colorOverLifetime": [[0, "#fff", 1]]})", "gradient key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    auto errors =
        load(std::string(R"({"objects": [{"name": "Thing", "components": [)") + c.component + "]}]}");
    // Stops here unless there is exactly one error, since the next lines index errors[0]. That
    // message has to name both the mistake and the object carrying it.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Thing"), std::string::npos) << errors[0];
  }
}

TEST(SpriteRecipes, ReplacingABuiltRecipeKeepsThePictureHandedOut) {
  registerSpriteRecipe("test_swap", [] {
    Sprite s;
    s.width = s.height = 4;
    return s;
  });
  // This lookup has to come before the second registration: it gets the first picture built and
  // handed out, the situation under test.
  const Sprite* before = findSprite("test_swap");
  registerSpriteRecipe("test_swap", [] {
    Sprite s;
    s.width = s.height = 8;
    return s;
  });
  EXPECT_EQ(before->width, 4) << "still alive, still the old picture";
  EXPECT_EQ(findSprite("test_swap")->width, 8);
  EXPECT_EQ(findSprite("no_such_sprite"), nullptr);
}

TEST(SpriteRecipes, PaintOnlyWhenThePixelsAreFirstAskedFor) {
  // Static storage lets the capture-free lambdas below reach the counter, and keeps it valid for
  // as long as the recipe stays registered.
  static int paints = 0;
  registerSpriteRecipe("test_lazy", [] {
    Sprite s;
    s.width = 3;
    s.height = 2;
    s.paint = [](Image& image) {
      ++paints;
      // The last pixel of the 3 x 2 picture, and only its alpha byte, so the other pixels can show
      // that painting starts from blank.
      image.pixel(2, 1)[3] = 255;
    };
    return s;
  });
  const Sprite* s = findSprite("test_lazy");
  EXPECT_EQ(paints, 0) << "size and placement are known without painting";
  // The recipe sets no pixelsPerUnit, so this also pins the default: 3 / 100 = 0.03 and 2 / 100 =
  // 0.02.
  EXPECT_EQ(s->worldSize(), (Vec2{0.03f, 0.02f}));
  const Image& first = s->pixels();
  EXPECT_EQ(&s->pixels(), &first);
  EXPECT_EQ(paints, 1) << "painted once, then kept";
  ASSERT_EQ(first.width, 3);
  ASSERT_EQ(first.height, 2);
  EXPECT_EQ(first.pixel(2, 1)[3], 255);
  EXPECT_EQ(first.pixel(0, 0)[3], 0) << "painted on a blank picture";
}

// Every picture the game names paints something inside its declared size.
TEST(SpriteRecipes, EveryRecipePaintsItsPicture) {
  for (const std::string& name : spriteRecipeNames()) {
    // Tests register recipes in the same registry, and some, like "test_sprite", have no paint
    // function.
    if (name.rfind("test_", 0) == 0) continue;
    const Sprite* s = findSprite(name);
    const Image& image = s->pixels();
    EXPECT_EQ(image.width, s->width) << name;
    EXPECT_EQ(image.height, s->height) << name;
    bool drawn = false;
    // Starts at byte 3 and steps by 4 to read just the alpha of each RGBA pixel, ending at the
    // first one that isn't zero.
    for (size_t i = 3; i < image.rgba.size() && !drawn; i += 4) drawn = image.rgba[i] != 0;
    EXPECT_TRUE(drawn) << name << " paints nothing";
  }
}

TEST(Gradient, BlendsBetweenSortedKeysAndHoldsTheEnds) {
  // Keys are passed out of order (1, 0, 0.5) to prove they get sorted. At 0.25 the result is
  // midway between red and green; at 0.75 it is midway between green and clear blue, so alpha is
  // 0.5 too.
  Gradient g({{1, {0, 0, 1, 0}}, {0, {1, 0, 0, 1}}, {0.5f, {0, 1, 0, 1}}});
  struct Case {
    float t;
    Color expected;
  } cases[] = {{-1, {1, 0, 0, 1}},
               {0, {1, 0, 0, 1}},
               {0.25f, {0.5f, 0.5f, 0, 1}},
               {0.75f, {0, 0.5f, 0.5f, 0.5f}},
               {2, {0, 0, 1, 0}}};
  for (const Case& c : cases) EXPECT_EQ(g.evaluate(c.t), c.expected) << "t = " << c.t;
  EXPECT_EQ(Gradient{}.evaluate(0.3f), (Color{1, 1, 1, 1}));
}

TEST_F(RenderTest, ParticlesBurstEmitStopAndClearOnDeactivation) {
  ASSERT_TRUE(load(R"({"objects": [{"name": "Fx", "components": [{"type": "ParticleEmitter", "rate": 60,
      "duration": 1, "lifetime": [5, 5], "maxParticles": 70, "bursts": [{"time": 0.5, "count": 25}]}]}]})")
                  .empty());
  auto* e = rt->find("Fx")->get<ParticleEmitter>();
  // 29 frames are about 0.483 s, just short of the burst. The fixed lifetime of 5 s outlasts the
  // test, so no particle dies of age and the counts are exact.
  for (int i = 0; i < 29; ++i) rt->frame(kFrame);
  EXPECT_EQ(e->aliveCount(), 29u) << "one per frame at 60 per second, no burst before 0.5 s";
  rt->frame(kFrame);
  EXPECT_EQ(e->aliveCount(), 30u + 25u) << "the burst at 0.5 s";
  // This makes 70 frames, about 1.17 s. One full cycle would emit 60 + 25 = 85 particles, so the
  // cap is what holds the count at 70. Living particles don't keep the emitter playing.
  for (int i = 0; i < 40; ++i) rt->frame(kFrame);
  EXPECT_EQ(e->aliveCount(), 70u) << "capped at maxParticles";
  EXPECT_FALSE(e->isPlaying()) << "one cycle of 1 s, not looping";
  rt->find("Fx")->setActive(false);
  EXPECT_EQ(e->aliveCount(), 0u);
  rt->find("Fx")->setActive(true);
  EXPECT_TRUE(e->isPlaying()) << "plays again when enabled";
  e->Stop();
  rt->frame(kFrame);
  EXPECT_EQ(e->aliveCount(), 0u);
  // Emit works on a stopped emitter and adds its particles at once, without a frame in between.
  e->Emit(3);
  EXPECT_EQ(e->aliveCount(), 3u);
}

TEST_F(RenderTest, SkinnedRendererFindsItsOwnSkeletonAndKeepsWeightsInRange) {
  // Both characters use the same bone names, so a search by name that left the renderer's own
  // character could pick the wrong hip or hand. The placeholders take the name and the hip's x.
  const char* character = R"({"name": "%s", "children": [
      {"name": "hip", "position": [%d, 0, 0], "children": [{"name": "hand", "position": [0, 2, 0]}]},
      {"name": "Body", "components": [{"type": "SkinnedMeshRenderer", "mesh": "test_rig"}]}]})";
  char a[400], b[400];
  std::snprintf(a, sizeof a, character, "Player", 10);
  std::snprintf(b, sizeof b, character, "Opponent", -10);
  ASSERT_TRUE(load(std::string(R"({"objects": [)") + a + "," + b + "]}").empty());
  auto* body = rt->find("Opponent/Body")->get<SkinnedMeshRenderer>();
  const auto& bones = body->resolvedBones();
  ASSERT_EQ(bones.size(), 2u);
  // Resolved bones follow the order of the mesh's boneNames, so index 1 is "hand".
  EXPECT_EQ(bones[1].get(), rt->find("Opponent/hip/hand"));
  body->setBlendShapeWeight(0, 100);
  body->setBlendShapeWeight(7, 50);  // no such shape
  EXPECT_FLOAT_EQ(body->blendShapeWeight(0), 100);
  EXPECT_FLOAT_EQ(body->blendShapeWeight(7), 0);
  const RenderFrame& f = frame();
  ASSERT_EQ(f.skinned.size(), 2u);
  // Hip at x = -10 plus the hand's local y = 2; the player's hand would give x = 10.
  EXPECT_EQ(f.skinned[1].skin[1].transformPoint({}), (Vec3{-10, 2, 0})) << "hand bone world pose";
  // One weight for the mesh's one blend shape: setting index 7 did not lengthen the list.
  EXPECT_EQ(f.skinned[1].blendWeights, std::vector<float>{100});
}

TEST_F(RenderTest, CameraProjectsAndCastsRaysThroughPixels) {
  ASSERT_TRUE(load(R"({"objects": [{"name": "Cam", "position": [1, 2, 3], "rotation": [0, 90, 0],
      "components": [{"type": "Camera"}]}]})")
                  .empty());
  rt->setScreenSize({540, 960});
  Camera* cam = Camera::main(*rt);
  ASSERT_NE(cam, nullptr);
  std::optional<Vec2> centre = cam->worldToScreenPoint({11, 2, 3});  // 10 ahead along +X
  ASSERT_TRUE(centre);
  EXPECT_NEAR(centre->x, 270, 1e-3f);
  EXPECT_NEAR(centre->y, 480, 1e-3f);
  EXPECT_FALSE(cam->worldToScreenPoint({-9, 2, 3})) << "behind the camera";
  Vec3 origin, rayDir;
  cam->screenPointToRay({270, 480}, origin, rayDir);
  EXPECT_NEAR(rayDir.x, 1, 1e-4f);
  // The ray starts on the near plane, not at the camera position x = 1.
  EXPECT_NEAR(origin.x, 1 + cam->nearClip, 1e-4f);
  std::optional<Vec2> high = cam->worldToScreenPoint({11, 5, 3});
  ASSERT_TRUE(high);
  cam->screenPointToRay(*high, origin, rayDir);
  // Follows the ray until x is 11, the plane of the projected point. The division holds because
  // the camera looks along +X, so rayDir.x is well away from zero.
  Vec3 hit = origin + rayDir * ((11 - origin.x) / rayDir.x);
  EXPECT_NEAR(hit.y, 5, 1e-3f) << "the ray through a point's pixel passes through the point";
}

TEST_F(RenderTest, ColourAndAlphaTweensReachTheirTargets) {
  ASSERT_TRUE(
      load(R"({"objects": [{"name": "Slot", "components": [{"type": "MeshRenderer", "mesh": "coaster"},
      {"type": "SpriteRenderer", "color": "#ffffff"}]}]})")
          .empty());
  Object* slot = rt->find("Slot");
  colorTo(slot->get<MeshRenderer>(), {1, 0, 0, 1}, 0.5f, "_Tint");
  fadeTo(slot->get<SpriteRenderer>(), 0, 0.5f);
  // 15 frames are 0.25 s, half the tween. The wide bounds check only that the fade is under way
  // and leave the easing curve free.
  for (int i = 0; i < 15; ++i) rt->frame(kFrame);
  float halfway = slot->get<SpriteRenderer>()->color.a;
  EXPECT_GT(halfway, 0.05f);
  EXPECT_LT(halfway, 0.95f);
  // 35 frames in all, about 0.58 s, run past the 0.5 s end, so exact targets can be expected.
  for (int i = 0; i < 20; ++i) rt->frame(kFrame);
  EXPECT_EQ(slot->get<MeshRenderer>()->material().color("_Tint"), (Color{1, 0, 0, 1}));
  // The tween was given "_Tint", so the main colour has to stay white.
  EXPECT_EQ(slot->get<MeshRenderer>()->material().color("_Color"), (Color{1, 1, 1, 1}));
  EXPECT_FLOAT_EQ(slot->get<SpriteRenderer>()->color.a, 0);
}

}  // namespace
}  // namespace rd
