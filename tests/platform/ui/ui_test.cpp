// The user interface without a GPU: layout, the transform link, taps on controls, click bindings in
// content, fades. Pixels are checked in ui_offscreen_test.cpp.
//
// Index of this file:
//   [SECTION] A probe and a world
//   [SECTION] Layout
//   [SECTION] Clicks, sliders and taps
//   [SECTION] Fades and world labels
//   [SECTION] Bindings from content
#include "platform/ui/ui.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/codec.h"
#include "platform/core/content.h"
#include "platform/render/render.h"
#include "tests/content_dir.h"

namespace rd {

// [SECTION] A probe and a world
// Records the operations that clicks call, and whether game code still saw the press.
struct UiProbe : Behaviour {
  // Each operation appends its name when it runs, so comparing the whole list checks which
  // operations ran, how often and in what order.
  std::vector<std::string> calls;
  // These latch: once true they stay true until a test clears them, so a press seen in one frame
  // can still be checked several frames later.
  bool sawPress = false, sawHeld = false, sawRelease = false;
  void Start() { calls.push_back("Start"); }
  // The argument becomes part of the recorded name, so Pick(2) records "Pick2" and a wrong
  // argument shows up in the same comparison as a wrong order.
  void Pick(int n) { calls.push_back("Pick" + std::to_string(n)); }
  void onFrame() override {
    sawPress = sawPress || input().pointerPressed();
    sawHeld = sawHeld || input().pointerHeld();
    sawRelease = sawRelease || input().pointerReleased();
  }
  // Bindings find operations by these strings, both from C++ and from scene JSON. Renaming one
  // breaks the tests that name it, and "Launch" is an error below because it is not listed here.
  static void describe(TypeBuilder<UiProbe>& t) { t.op("Start", &UiProbe::Start).op("Pick", &UiProbe::Pick); }
};
RD_COMPONENT(UiProbe)

namespace {

// Fixed step for every frame the tests run, so frame counts convert to time: 30 frames are half a
// second.
constexpr float kFrame = 1.0f / 60.0f;

// Compares edge by edge in screen pixels, y up, with a small tolerance because the expected values
// come from floating-point scaling. `what` names the failing case.
void expectRect(const ScreenRect& r, ScreenRect want, const std::string& what) {
  EXPECT_NEAR(r.min.x, want.min.x, 1e-3f) << what;
  EXPECT_NEAR(r.min.y, want.min.y, 1e-3f) << what;
  EXPECT_NEAR(r.max.x, want.max.x, 1e-3f) << what;
  EXPECT_NEAR(r.max.y, want.max.y, 1e-3f) << what;
}

// A 540 x 960 screen: the default 1080 x 1920 canvas scales by exactly one half.
struct UiWorld {
  Runtime rt;
  // A plain pointer to an object created through `rt`; the tests hang their elements below it.
  Object* canvas = nullptr;
  UiWorld() {
    rt.setScreenSize({540, 960});
    rt.facility<RenderSystem>()->setCapture(true);  // as a drawing host does: the UI lays out and draws
    canvas = rt.createObject("Canvas");
    canvas->add<Canvas>();
  }
  // Anchors and pivot are fractions (0 to 1) of the parent's and the element's own rectangle.
  // Position and size are in reference pixels, so they halve on this world's screen.
  Object* rect(const char* name, Object* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos,
               Vec2 size) {
    Object* o = rt.createObject(name, parent);
    auto* r = o->add<UiRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->anchoredPosition = pos;
    r->size = size;
    return o;
  }
  // Centred on its parent unless `pos` moves it. Directly under the canvas, the default 200 x 200
  // covers x 220..320 and y 430..530 on the screen.
  Object* box(const char* name, Object* parent, Vec2 pos = {0, 0}, Vec2 size = {200, 200}) {
    return rect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
  }
  UiButton* button(Object* parent, UiProbe* probe) {
    Object* o = box("Button", parent);
    o->add<UiImage>();
    auto* b = o->add<UiButton>();
    // The target is the object that holds the probe, not the probe itself; the operation is then
    // found by name among that object's components. The probe must therefore stay on a live object
    // while the button can be clicked.
    b->onClick.push_back({.target = &probe->object(), .op = "Start"});
    return b;
  }
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) rt.frame(kFrame);
  }
  // Press and release are both queued before a single frame runs, so this is the shortest possible
  // tap. Tests that need the pressed state between frames drive the pointer themselves.
  void tap(Vec2 p) {
    rt.input().pointerDown(p);
    rt.input().pointerUp(p);
    frames();
  }
};
// Each test gets a fresh world from the second base, and its helpers can be called without a
// prefix.
struct UiTest : ::testing::Test, UiWorld {};

// [SECTION] Layout
TEST_F(UiTest, RectanglesFollowAnchorsPivotAndAnchoredPosition) {
  // Working in reference pixels, the element's size is the anchored span plus `size`, and its
  // pivot sits at the anchor point plus `pos`. For the top bar the span is 1080 x 0, so it is 1080
  // x 200 with its top at 1920 - 30 = 1890. Halved, that gives y 845..945.
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    ScreenRect want;  // pixels
  } cases[] = {
      {"centred point",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {200, 100},
       {{220, 455}, {320, 505}}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {{5, 10}, {55, 35}}},
      {"stretched with an inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {{10, 10}, {530, 950}}},
      {"top bar hanging from its top edge",
       {0, 1},
       {1, 1},
       {0.5f, 1},
       {0, -30},
       {0, 200},
       {{0, 845}, {540, 945}}},
      {"right edge, pivot on the right",
       {1, 0.5f},
       {1, 0.5f},
       {1, 0.5f},
       {-20, 100},
       {300, 80},
       {{380, 510}, {530, 550}}},
  };
  for (const Case& c : cases) {
    // The elements pile up under one canvas, which also shows that siblings do not affect each
    // other's place. No frame runs before the rectangle is read, so the query must work out the
    // layout itself.
    Object* o = rect(c.what, canvas, c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size);
    expectRect(screenRectOf(*o), c.want, c.what);
    std::optional<Vec2> centre = screenCenterOf(*o);
    ASSERT_TRUE(centre) << c.what;
    EXPECT_NEAR(centre->x, c.want.centre().x, 1e-3f) << c.what;
  }
  // Children are placed against their parent's rectangle; a plain object in between covers it.
  Object* parent = rect("Parent", canvas, {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50});
  Object* plain = rt.createObject("Plain", parent);
  // The child's bottom-left pivot sits on the parent's top-right corner, (55, 35) on screen. Its
  // 20 reference pixels become 10, so it ends at (65, 45), outside the parent: children are not
  // confined to it.
  Object* child = rect("Child", plain, {1, 1}, {1, 1}, {0, 0}, {0, 0}, {20, 20});
  expectRect(screenRectOf(*child), {{55, 35}, {65, 45}}, "child at its parent's top-right corner");
  // An object outside any canvas has no screen centre. The tests that dereference the result
  // directly rely on their element being under a canvas.
  EXPECT_FALSE(screenCenterOf(*rt.createObject("Loose")));
}

TEST_F(UiTest, CanvasScaleModes) {
  // Fit takes the smaller of the two ratios. A 1080 x 1080 screen gives 1 by width and 0.5625 by
  // height, so Fit matches the height; a 540 x 1920 screen gives 0.5 and 1, so it matches the
  // width.
  struct Case {
    CanvasScale mode;
    Vec2 screen;
    float scale;
  } cases[] = {
      {CanvasScale::Fit, {1080, 1080}, 1080.0f / 1920},
      {CanvasScale::MatchWidth, {1080, 1080}, 1},
      {CanvasScale::MatchHeight, {1080, 1080}, 1080.0f / 1920},
      {CanvasScale::Fit, {540, 1920}, 0.5f},
      {CanvasScale::MatchHeight, {540, 1920}, 1},
  };
  Object* o = box("Box", canvas, {0, 0}, {100, 100});
  for (const Case& c : cases) {
    // Mode and screen size both change with no frame in between, so the next query must not reuse
    // the rectangle from the previous case.
    canvas->get<Canvas>()->scaleMode = c.mode;
    rt.setScreenSize(c.screen);
    ScreenRect r = screenRectOf(*o);
    EXPECT_NEAR(canvas->get<Canvas>()->scaleFactor(), c.scale, 1e-5f);
    EXPECT_NEAR(r.width(), 100 * c.scale, 1e-3f);
    EXPECT_NEAR(r.centre().x, c.screen.x / 2, 1e-3f) << "centred on any screen";
  }
}

TEST_F(UiTest, ScreenCanvasesStayInsideTheSafeInsets) {
  // Hangs from the top edge across the full width, so it shows both the top inset and the width of
  // the area the canvas fills.
  Object* top = rect("Top", canvas, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100});
  Object* bottom = rect("Bottom", canvas, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {200, 100});
  // 540 x 960 with 40 px off the top and 20 px off the bottom: 540 x 900 left, which a 1080 x 1920
  // canvas fits by its height (900 / 1920).
  rt.setSafeInsets({.left = 0, .right = 0, .top = 40, .bottom = 20});
  // The width would allow 540 / 1080 = 0.5, but the height allows only 0.46875, and the smaller
  // one wins. The 100-unit bar is then 46.875 px high, and its top lies at 960 - 40 = 920.
  float s = 900.0f / 1920;
  expectRect(screenRectOf(*top), {{0, 920 - 100 * s}, {540, 920}}, "top bar under the notch");
  expectRect(screenRectOf(*bottom), {{270 - 100 * s, 20}, {270 + 100 * s, 20 + 100 * s}},
             "bottom button above the home indicator");
  // Clearing the insets must undo both the offset and the smaller scale, so the button returns to
  // 100 px wide at the very bottom.
  rt.setSafeInsets({});
  expectRect(screenRectOf(*bottom), {{220, 0}, {320, 50}}, "no insets: the whole screen");
}

TEST_F(UiTest, WorldPositionIsThePivotInPixelsBothWays) {
  Object* marker = box("Marker", canvas);
  // The frame carries the layout into the transform; the checks on position() here read what the
  // last frame left there.
  frames();
  EXPECT_EQ(marker->position(), (Vec3{270, 480, 0}));
  // A tween of the world x (how the glass-progress marker slides) moves the rectangle...
  moveAxisTo(marker, 0, 100, 0);
  // The link works both ways, so this frame must notice that the transform was the side that
  // changed. Otherwise the layout would put the marker back at x = 270.
  frames();
  // The world x is in screen pixels and the anchored position in reference pixels from the centre:
  // 170 px to the left at scale 0.5 is -340.
  EXPECT_NEAR(marker->get<UiRect>()->anchoredPosition.x, (100 - 270) / 0.5f, 1e-3f);
  EXPECT_NEAR(screenRectOf(*marker).centre().x, 100, 1e-3f);
  // ...and code that writes the anchored position moves the transform.
  marker->get<UiRect>()->anchoredPosition = {40, -60};
  frames();
  // From the centre (270, 480), the offset (40, -60) halves to (20, -30), giving (290, 450).
  EXPECT_NEAR(marker->position().x, 290, 1e-3f);
  EXPECT_NEAR(marker->position().y, 450, 1e-3f);
  // A bigger screen keeps the anchored position in reference pixels.
  rt.setScreenSize({1080, 1920});
  frames();
  // The scale is now 1, so x is 540 + 40 = 580. A resize changes the transform too, but it must
  // not be taken for a move by game code, which would rewrite the anchored position.
  EXPECT_NEAR(marker->position().x, 580, 1e-3f);
  EXPECT_EQ(marker->get<UiRect>()->anchoredPosition, (Vec2{40, -60}));
}

// [SECTION] Clicks, sliders and taps
TEST_F(UiTest, ClickRunsBindingsOnlyForPressAndReleaseOnTheButton) {
  auto* probe = canvas->add<UiProbe>();
  UiButton* b = button(canvas, probe);
  // `off` lies well outside the button, which covers x 220..320 and y 430..530.
  Vec2 on = *screenCenterOf(b->object()), off{10, 10};

  tap(on);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Start"})) << "a tap within one frame clicks";
  EXPECT_FALSE(probe->sawPress) << "the button's press is not the game's";

  // The same click spread over two frames, so the button has to remember between them that it was
  // pressed.
  rt.input().pointerDown(on);
  frames();
  EXPECT_TRUE(b->pressed());
  rt.input().pointerUp(on);
  frames();
  EXPECT_FALSE(b->pressed());
  EXPECT_EQ(probe->calls.size(), 2u) << "press and later release on the button clicks";

  // Two crossed gestures: pressed on the button and released outside, then pressed outside and
  // released on it. Each has only one end on the button, so neither counts.
  rt.input().pointerDown(on);
  frames();
  rt.input().pointerUp(off);
  frames();
  rt.input().pointerDown(off);
  frames();
  rt.input().pointerUp(on);
  frames();
  EXPECT_EQ(probe->calls.size(), 2u) << "dragging off or onto the button does not click";

  rt.input().pointerDown(on);
  frames();
  rt.input().pointerCancel();
  frames();
  EXPECT_FALSE(b->pressed());
  // Here the press is cancelled before any frame has seen it. The later release on the button must
  // not be paired with that press.
  rt.input().pointerDown(on);
  rt.input().pointerCancel();
  frames();
  rt.input().pointerUp(on);
  frames();
  EXPECT_EQ(probe->calls.size(), 2u) << "a cancelled touch, later or within its frame, does not click";
}

TEST_F(UiTest, AClickPlaysTheButtonsOwnSoundAndASilentButtonPlaysNone) {
  RecordingAudio out;
  rt.facility<Audio>()->setOutput(&out);
  auto* probe = canvas->add<UiProbe>();
  UiButton* b = button(canvas, probe);
  // click() runs the bindings without any pointer input. The silent click still counts, which is
  // why the probe has two calls at the end although only one sound was played.
  b->click();
  EXPECT_TRUE(out.plays.empty()) << "no clickSound, no sound";
  b->clickSound = {"tap"};
  b->click();
  ASSERT_EQ(out.plays.size(), 1u);
  EXPECT_EQ(out.plays[0].sound, "tap");
  EXPECT_EQ(probe->calls.size(), 2u);
}

// A drawn frame lays out once, and a finger held into the next frame uses that layout: it must not
// outlive a change of screen size.
TEST_F(UiTest, AHeldSliderFollowsAResizeBetweenDrawnFrames) {
  Object* s = box("Slider", canvas, {0, 0}, {400, 40});  // 200 px wide on screen, from x = 170
  auto* slider = s->add<UiSlider>();
  slider->maxValue = 1;
  rt.input().pointerDown({220, 480});
  frames();
  // The finger is 50 px into a 200 px track, so the value is a quarter of the range.
  EXPECT_NEAR(slider->value, 0.25f, 1e-3f);
  rt.setScreenSize({1080, 1920});  // now 400 px wide, from x = 340
  // On the new track this is (640 - 340) / 400 = 0.75. Measured against the old one, 470 px into
  // 200, the value would be clamped to 1 instead.
  rt.input().pointerMove({640, 960});
  frames();
  EXPECT_NEAR(slider->value, 0.75f, 1e-3f);
}

// A run that is never drawn lays out under a held finger only for a slider it drags: that slider
// must still follow the finger, and a screen resized meanwhile.
TEST(UiNeverDrawn, AHeldSliderFollowsTheFingerAndAResize) {
  // Built by hand rather than from UiWorld, because UiWorld turns capture on and so counts as
  // drawn.
  Runtime rt;
  rt.setNeverDrawn();
  rt.setScreenSize({540, 960});
  Object* canvas = rt.createObject("Canvas");
  canvas->add<Canvas>();
  Object* s = rt.createObject("Slider", canvas);
  s->add<UiRect>()->size = {400, 40};  // 200 px wide on screen, from x = 170
  // The range is left at its defaults, and the expected values below hold only while those are 0
  // and 1.
  auto* slider = s->add<UiSlider>();
  rt.input().pointerDown({220, 480});
  rt.frame(kFrame);
  EXPECT_NEAR(slider->value, 0.25f, 1e-3f);
  rt.input().pointerMove({320, 480});
  rt.frame(kFrame);
  EXPECT_NEAR(slider->value, 0.75f, 1e-3f);
  rt.setScreenSize({1080, 1920});  // now 400 px wide, from x = 340
  // On the resized track this is 100 px of 400, or 0.25. The old layout would place the finger
  // beyond its end and give 1.
  rt.input().pointerMove({440, 960});
  rt.frame(kFrame);
  EXPECT_NEAR(slider->value, 0.25f, 1e-3f);
}

// A layout redoes only what changed since the last one: every change above an unchanged button
// (its parent's place, transform, active flag, canvas group; an object beside it freed) must still
// reach the taps on it.
TEST_F(UiTest, ChangesAboveAnUnchangedButtonReachItsTaps) {
  auto* probe = canvas->add<UiProbe>();
  Object* panel = box("Panel", canvas, {0, 0}, {400, 400});
  auto* group = panel->add<UiCanvasGroup>();
  Object* spacer = rt.createObject("Spacer", panel);  // nothing on it: freeing it moves no version
  button(panel, probe);                               // 100 x 100 px around the screen's centre
  Vec2 home{270, 480};
  // The cases run in order on one world and each change stays in force for those after it, so they
  // cannot be reordered or run alone.
  struct Case {
    const char* what;
    std::function<void()> change;
    Vec2 at;
    bool clicks;
  } cases[] = {
      {"in place", [] {}, home, true},
      {"the panel moves: the button goes with it",
       [&] {
         // 200 reference pixels are 100 px on screen, which moves the button's centre from x = 270
         // to 370.
         panel->get<UiRect>()->anchoredPosition = {200, 0};
       },
       {370, 480},
       true},
      {"and is no longer where it was", [] {}, home, false},
      {"the panel is switched off",
       [&] {
         // The panel goes back to the centre first, so that only its being inactive can explain
         // the missed tap at `home`.
         panel->get<UiRect>()->anchoredPosition = {0, 0};
         panel->setActive(false);
       },
       home, false},
      {"and on again", [&] { panel->setActive(true); }, home, true},
      {"its group fades out", [&] { group->alpha = 0; }, home, false},
      {"its group is disabled", [&] { group->setEnabled(false); }, home, true},
      {"an empty object beside it is freed", [&] { rt.destroy(spacer); }, home, true},
      {"the panel's transform is scaled",
       [&] {
         // At double size the button reaches x = 370 instead of 320, so a tap at x = 360 hits it
         // only if the scale was applied. The group is still at alpha 0 but disabled, so it no
         // longer blocks.
         panel->setLocalScale({2, 2, 1});
       },
       {360, 480},
       true},
  };
  for (const Case& c : cases) {
    c.change();
    // A frame runs between the change and the tap, so the tap meets a settled layout. The count is
    // taken after it, and only clicks from this tap are compared.
    frames();
    size_t clicks = probe->calls.size();
    tap(c.at);
    EXPECT_EQ(probe->calls.size() > clicks, c.clicks) << c.what;
  }
}

TEST_F(UiTest, APressOnTheInterfaceNeverReachesTheGame) {
  auto* probe = canvas->add<UiProbe>();
  UiButton* b = button(canvas, probe);
  Vec2 on = *screenCenterOf(b->object()), off{10, 10};
  // Added after the button under the same parent and at the same place, so it is drawn on top.
  // Half transparent is enough to catch taps.
  box("Panel", canvas)->add<UiImage>()->color = {0, 0, 0, 0.5f};  // a blocker drawn over the button
  Vec2 blocked = on;
  struct Case {
    const char* what;
    Vec2 at;
    bool held, gameSees;
  } cases[] = {
      {"a tap on a blocking image", blocked, false, false},
      {"a press held on a blocking image, then lifted", blocked, true, false},
      {"a tap where no element catches it", off, false, true},
      {"a press held off the interface", off, true, true},
  };
  for (const Case& c : cases) {
    // The probe's flags latch, so without this a press seen in one case would leak into the next.
    probe->sawPress = probe->sawHeld = probe->sawRelease = false;
    rt.input().pointerDown(c.at);
    // Several frames with the finger down give the probe a chance to see it held. In the tap cases
    // press and release share a frame, and held is expected to stay false even off the interface.
    if (c.held) frames(3);
    rt.input().pointerUp(c.at);
    frames(2);
    EXPECT_EQ(probe->sawPress, c.gameSees) << c.what;
    EXPECT_EQ(probe->sawHeld, c.gameSees && c.held) << c.what;
    EXPECT_EQ(probe->sawRelease, c.gameSees) << c.what;
    EXPECT_EQ(rt.input().pointerPosition(), c.at) << c.what << ": the position still follows the finger";
  }
  EXPECT_TRUE(probe->calls.empty()) << "the blocker kept the button from being clicked";
}

TEST_F(UiTest, OnlyTheTopmostOpenControlTakesATap) {
  struct Case {
    const char* what;
    std::function<void(UiWorld&, UiButton&)> arrange;
    bool clicks;
  } cases[] = {
      {"a plain button", [](UiWorld&, UiButton&) {}, true},
      {"inside a group at alpha 0",
       [](UiWorld& t, UiButton& b) {
         // The group sits at the same centre and has the button's size, so the button stays under
         // the tap point and only the group's alpha decides the result.
         b.object().setParent(t.box("Group", t.canvas));
         b.object().parent()->add<UiCanvasGroup>()->alpha = 0;
       },
       false},
      {"inside a group half faded in",
       [](UiWorld& t, UiButton& b) {
         b.object().setParent(t.box("Group", t.canvas));
         b.object().parent()->add<UiCanvasGroup>()->alpha = 0.5f;
       },
       true},
      {"under an image drawn over it",
       [](UiWorld& t, UiButton&) { t.box("Cover", t.canvas)->add<UiImage>(); }, false},
      {"under an image that lets taps through",
       [](UiWorld& t, UiButton&) { t.box("Hand", t.canvas)->add<UiImage>()->catchesTaps = false; }, true},
      {"through its own icon", [](UiWorld& t, UiButton& b) { t.box("Icon", &b.object())->add<UiImage>(); },
       true},
      {"while inactive", [](UiWorld&, UiButton& b) { b.object().setActive(false); }, false},
      {"while disabled", [](UiWorld&, UiButton& b) { b.setEnabled(false); }, false},
  };
  for (const Case& c : cases) {
    // Each case gets its own world, as `arrange` may move, cover or switch off the button. The
    // fixture's world is not used here.
    UiWorld t;
    auto* probe = t.canvas->add<UiProbe>();
    UiButton* b = t.button(t.canvas, probe);
    c.arrange(t, *b);
    t.tap({270, 480});
    EXPECT_EQ(!probe->calls.empty(), c.clicks) << c.what;
  }
}

TEST_F(UiTest, SliderFollowsTheFingerAndDropdownSteps) {
  Object* s = box("Slider", canvas, {0, 0}, {400, 40});  // 200 px wide on screen, from x = 170
  auto* slider = s->add<UiSlider>();
  slider->minValue = 10;
  slider->maxValue = 20;
  rt.input().pointerDown({220, 480});
  frames();
  // A quarter of the way from 10 to 20 is 12.5, so the minimum is added and not just the fraction
  // scaled.
  EXPECT_NEAR(slider->value, 12.5f, 1e-3f);
  rt.input().pointerMove({500, 300});  // beyond the end, off the track: still held
  frames();
  // The finger is at 330 px on a 200 px track, so the value is clamped to the maximum.
  EXPECT_NEAR(slider->value, 20, 1e-3f);
  rt.input().pointerUp();
  frames();
  // This is the left end of the track: a slider still held would drop to 10.
  rt.input().pointerMove({170, 480});
  frames();
  EXPECT_NEAR(slider->value, 20, 1e-3f) << "a released slider stays";

  auto* menu = box("Menu", canvas, {0, 400}, {300, 80})->add<UiDropdown>();
  menu->options = {"Amberia", "Corvia"};
  Vec2 at = *screenCenterOf(menu->object());
  tap(at);
  // Each tap steps to the next option, and after the last one it wraps round to the first.
  EXPECT_EQ(menu->value, 1);
  tap(at);
  EXPECT_EQ(menu->value, 0);
}

// [SECTION] Fades and world labels
TEST_F(UiTest, FadesTweenAlphaAndOutliveTheirComponent) {
  Object* panel = box("Panel", canvas);
  auto* group = panel->add<UiCanvasGroup>();
  group->alpha = 0;
  // Linear easing makes the halfway check simple: 30 frames are half of the one-second fade, so
  // alpha is near 0.5.
  fadeTo(group, 1, 1)->setEase(Ease::Linear);
  frames(30);
  EXPECT_NEAR(group->alpha, 0.5f, 0.02f);
  auto* image = panel->add<UiImage>();
  fadeTo(image, 0, 1);
  // Two frames put the image's fade under way, so the image is destroyed in the middle of its
  // tween and not before it starts.
  frames(2);
  rt.destroy(image);
  frames(60);  // the tween must not write into the freed image
  EXPECT_FLOAT_EQ(group->alpha, 1);
}

TEST_F(UiTest, WorldLabelsFollowTheCameraAndReadFromEitherSide) {
  Camera* camera = rt.createObject("Camera")->add<Camera>();
  Object* label = rt.createObject("Label");
  auto* c = label->add<Canvas>();
  c->worldSpace = true;
  // At the object's scale of 0.01, this canvas measures 2 x 0.6 world units.
  c->referenceResolution = {200, 60};
  label->setLocalScale({0.01f, 0.01f, 0.01f});
  label->setPosition({0.5f, 0.2f, 3});
  label->add<UiText>()->text = "AB";
  // Worked out from the camera alone, so the quads are compared with an independent projection.
  // The label must be in front of the camera here for the result to hold a value.
  Vec2 expected = *camera->worldToScreenPoint(label->position());
  // At yaw 180 the camera looks at the label's back, where the letters would come out mirrored if
  // the text were not turned round.
  for (float yaw : {0.0f, 180.0f}) {
    label->setLocalEulerAngles({0, yaw, 0});
    frames();
    const std::vector<ScreenQuad>& q = rt.facility<UiSystem>()->screenQuads();
    ASSERT_EQ(q.size(), 2u) << "one quad per letter";
    // Corners 0 and 2 lie diagonally opposite, so their midpoint is the quad's centre.
    auto centre = [](const ScreenQuad& s) { return (s.corners[0] + s.corners[2]) * 0.5f; };
    EXPECT_LT(centre(q[0]).x, centre(q[1]).x) << "reads left to right at yaw " << yaw;
    Vec2 middle = (centre(q[0]) + centre(q[1])) * 0.5f;
    EXPECT_NEAR(middle.x, expected.x, 4) << yaw;
    // Glyph quads carry the distance field's margin, so their middle sits a few pixels off.
    EXPECT_NEAR(middle.y, expected.y, 5) << yaw;
  }
  label->setPosition({0, 0, -3});  // behind the camera
  frames();
  EXPECT_TRUE(rt.facility<UiSystem>()->screenQuads().empty());
}

// ---- content ----

using rd::testing::ContentDir;

// `onClick` is pasted in as raw JSON, so callers must pass a complete array. The objects' names
// form the paths used below, such as "Canvas/Menu/Play", and the probe sits on the canvas so that
// bindings can reach it.
std::string hudScene(const std::string& onClick) {
  return R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas", "scaleMode": "fit"}, {"type": "UiProbe"}], "children": [
      {"name": "Menu", "children": [
        {"name": "Play", "components": [{"type": "UiRect", "size": [400, 120]}, {"type": "UiImage", "sprite": "button_rounded"},
                                        {"type": "UiButton", "onClick": )" +
         onClick + R"(}],
         "children": [{"name": "Label", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
                        "size": [0, 0]}, {"type": "UiText", "text": "PLAY", "alignX": "left", "alignY": "top"}]}]}]}]}]})";
}

// [SECTION] Bindings from content
TEST(UiContent, BindingsLoadAndRunInOrder) {
  ContentDir dir;
  dir.write("scenes/hud.json", hudScene(R"([
      {"target": {"ref": "Canvas", "type": "UiProbe"}, "op": "Pick", "arg": 2},
      {"target": {"ref": "Canvas/Menu"}, "setActive": false},
      {"target": {"ref": "Canvas"}, "op": "Start"}])"));
  Runtime rt(Services{.contentRoot = dir.root});
  rt.setScreenSize({540, 960});
  // An empty list means the scene loaded without errors. The test stops otherwise, because the
  // lookups below would have nothing to find.
  ASSERT_EQ(rt.loadScene("scenes/hud.json"), std::vector<std::string>{});
  Object* play = rt.find("Canvas/Menu/Play");
  Vec2 at = *screenCenterOf(*play);
  rt.input().pointerDown(at);
  rt.input().pointerUp(at);
  rt.frame(kFrame);
  // The second binding switches off the menu that contains the button itself. "Start" must still
  // run after it, so a click finishes its list even when its own button goes inactive.
  EXPECT_EQ(rt.find("Canvas")->get<UiProbe>()->calls, (std::vector<std::string>{"Pick2", "Start"}));
  EXPECT_FALSE(rt.find("Canvas/Menu")->activeSelf());

  // A clone's bindings point into the clone when their target lies inside it.
  rt.find("Canvas/Menu")->setActive(true);
  // The click above left the menu off, so it was switched on again before cloning. Otherwise the
  // check that the clone's button turns the clone off would prove nothing.
  Object* copy = rt.instantiate(*rt.find("Canvas/Menu"), rt.find("Canvas"));
  copy->findPath("Play")->get<UiButton>()->click();
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_TRUE(rt.find("Canvas/Menu")->activeSelf());
}

TEST(UiContent, BadBindingsAndNamesAreLoadErrors) {
  struct Case {
    const char* onClick;
    // A part of the expected message, so the rest of the wording may change freely.
    const char* error;
  } cases[] = {
      {R"([{"target": {"ref": "Canvas"}, "op": "Launch"}])", "has an operation \"Launch\""},
      {R"([{"target": {"ref": "Canvas"}, "op": "Start", "arg": 1}])", "takes no argument"},
      {R"([{"target": {"ref": "Canvas"}, "op": "Start", "setActive": true}])", "exactly one of"},
      {R"([{"target": {"ref": "Canvas"}}])", "exactly one of"},
      {R"([{"op": "Start"}])", "needs a \"target\""},
      {R"([{"target": {"ref": "Canvas/Nowhere"}, "setActive": true}])", "resolves to nothing"},
      {R"([{"target": {"ref": "Canvas"}, "setActive": "yes"}])", "true or false"},
      {R"([{"target": {"ref": "Canvas"}, "op": "Start", "when": 1}])", "unknown key \"when\""},
  };
  for (const Case& c : cases) {
    ContentDir dir;
    dir.write("scenes/hud.json", hudScene(c.onClick));
    Runtime rt(Services{.contentRoot = dir.root});
    std::vector<std::string> errors = rt.loadScene("scenes/hud.json");
    // One mistake must give exactly one error: a second message caused by the first would fail
    // here.
    ASSERT_EQ(errors.size(), 1u) << c.onClick;
    EXPECT_NE(errors[0].find("onClick"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    // A scene with an error leaves nothing behind, not even the objects that were valid.
    EXPECT_EQ(rt.objectCount(), 0u);
  }
  ContentDir dir;
  dir.write("scenes/bad.json",
            R"({"objects": [{"name": "C", "components": [{"type": "Canvas", "scaleMode": "stretch"}],
      "children": [{"name": "T", "components": [{"type": "UiText", "alignX": "middle-ish"},
                                                {"type": "UiImage", "sprite": "no_such_sprite"}]}]}]})");
  Runtime rt(Services{.contentRoot = dir.root});
  // The scale mode, the alignment and the sprite name are each wrong. All three are reported, so
  // loading does not stop at the first error.
  EXPECT_EQ(rt.loadScene("scenes/bad.json").size(), 3u);
}

TEST(UiContent, ArgumentOfTheWrongTypeIsReportedAtClick) {
  Runtime rt;
  Object* o = rt.createObject("Canvas");
  o->add<Canvas>();
  auto* probe = o->add<UiProbe>();
  auto* b = o->add<UiButton>();
  // The binding is set from code, so no scene load checks it, and the text argument meets Pick's
  // int only when the click runs.
  b->onClick = {{.target = o, .op = "Pick", .arg = std::make_shared<const Json>("two")},
                {.target = o, .op = "Start"}};
  b->click();
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Start"})) << "the bad binding is skipped, the rest run";
  // The cast holds only while a Runtime built with default services logs to a RecordingLog.
  // Passing another sink to `rt` would make it invalid.
  auto& log = static_cast<RecordingLog&>(rt.logSink()).lines;
  // One skipped binding gives one line, and nothing else in this test may log.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("Pick"), std::string::npos);
}

}  // namespace
}  // namespace rd
