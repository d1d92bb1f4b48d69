// ui.h — the on-screen user interface: canvases, laid-out rectangles, text, images, buttons.
//
// A Canvas on a root object turns its subtree into a screen-space user interface. Content is laid
// out in reference pixels of a portrait reference resolution (1080 x 1920 by default) and scaled to
// the window by one factor (match the width, the height, or fit both). The window here is the part
// of it inside the runtime's safe insets (Runtime::setSafeInsets: clear of notches and the home
// indicator). Every object below the canvas that carries a UiRect is a rectangle placed against its
// parent's rectangle:
//
//   * anchorMin / anchorMax (0..1 of the parent's rectangle) span the anchor area; equal anchors
//     make a point, 0 and 1 stretch with the parent;
//   * size is added to the anchor area's extent (with equal anchors: the rectangle's size);
//   * pivot (0..1 of the rectangle) is the point that the object's transform sits on;
//   * anchoredPosition is the pivot's offset, in reference pixels, from the anchor reference point
//     (the point of the anchor area at the pivot's fraction).
//
// The layout lives in the transforms: a canvas's world position is the screen centre and its
// scale the canvas scale factor, so the world position of every UI object is its pivot in screen
// pixels (x right, y up). Moving a UI object's transform (tweens of world x, world positions
// copied from another UI object) is taken back into its anchoredPosition at the next layout, and
// code that writes anchoredPosition moves the transform; when both change in one frame the
// anchoredPosition wins. Layout runs before drawing, at a frame's start when a finger needs its
// control, and for screenRectOf; it redoes only the objects whose transform, active flag,
// UiRect fields or canvas group changed since the last one, and what lies below them.
// An object below a canvas without a UiRect covers its parent's rectangle, moved by its own
// local position. Local scale and a rotation about Z scale and turn what is drawn about the pivot.
//
// Drawing, in hierarchy order (parents under their children, siblings in child order; canvases by
// sortOrder): UiImage (a sprite or a plain colour; fillAmount cuts it off from the right), UiSlider,
// UiDropdown, then UiText (DejaVu Sans Bold, aligned in the rectangle, optional outline and shadow).
// A UiCanvasGroup multiplies the alpha of everything below it; at alpha 0 it also makes its subtree
// deaf to taps. Inactive objects and disabled components are neither drawn nor tapped.
//
// Taps: a press and a release on the same button (or a tap within one frame) clicks it: it plays its
// clickSound (platform/audio/audio.h) and runs its bindings in order: a named operation of a component of the
// target (platform/core/reflect.h) with an optional argument, or setting the target active or inactive. The
// topmost tappable element under the pointer takes the press — buttons, sliders, drop-downs and images that
// catch taps (images over a button, such as a hand pointer, can be told not to). That element claims the
// press: game code does not see it, nor its hold and release, through input() (platform/core/input.h). A
// cancelled touch clicks nothing. A slider follows a finger that pressed it; a drop-down steps to its next
// option on a click.
//
//   {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
//     {"name": "TapToPlay", "components": [
//        {"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 300],
//         "size": [640, 180]},
//        {"type": "UiImage", "sprite": "button_rounded", "color": "#3fa9f5"},
//        {"type": "UiButton", "clickSound": "click", "onClick": [
//           {"target": {"ref": "Canvas", "type": "CanvasManager"}, "op": "TapToPlayButtonClick"},
//           {"target": {"ref": "Canvas/MainMenu"}, "setActive": false}]}],
//      "children": [{"name": "Label", "components": [
//        {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
//        {"type": "UiText", "text": "TAP TO PLAY", "fontSize": 72, "outlineWidth": 6}]}]}]}
//
//   levelText->text = "Level 3";
//   fadeTo(finishRect->get<UiCanvasGroup>(), 1, 2);         // a tween (platform/animation/tween.h)
//   std::optional<Vec2> c = screenCenterOf(*button);         // pixels, for scripted taps
//
// World-space labels: a canvas with worldSpace set keeps its own transform and is a rectangle of
// referenceResolution local units centred on its object (scale the object down to world size, e.g.
// 0.01). Its contents are drawn through the main camera over the 3D scene (no depth test; nearer
// labels over farther ones, all under the screen canvases), readable from either side, and take no
// taps. Without a camera they are not drawn.
//
//   {"name": "Label", "scale": [0.01, 0.01, 0.01], "components": [
//     {"type": "Canvas", "worldSpace": true, "referenceResolution": [200, 80]},
//     {"type": "UiText", "text": "1X", "fontSize": 64, "outlineWidth": 6}]}
//
// Text fields: a tap on a UiInputField gives it the keyboard (a tap anywhere else, or Enter, takes
// it away). While it has it, the frame's typed text (platform/core/input.h) edits its text, up to
// maxLength characters, and the frame's key presses go to it rather than to the game. A host with
// an on-screen keyboard shows it while UiSystem::focusedField() is set.
//
// Not here: scrolling lists, layout groups.
// Errors: bad content (an operation the target does not have, a binding with neither "op" nor
// "setActive", an unknown sprite, scale mode or alignment name) is a load error naming the field.
// An operation that cannot take its argument's type is reported to the console log at click time
// and skipped.
//
// Index of this file:
//   [SECTION] Canvas and rectangles
//   [SECTION] Text, images, groups
//   [SECTION] Click bindings and controls
//   [SECTION] The facility
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/animation/tween.h"
#include "platform/audio/audio.h"
#include "platform/core/reflect_fwd.h"
#include "platform/core/runtime.h"
#include "platform/render/draw2d.h"
#include "platform/render/sprite.h"
#include "platform/render/text.h"

namespace rd {

// [SECTION] Canvas and rectangles
// How a canvas scales its reference resolution to the screen. JSON: "width", "height", "fit".
enum class CanvasScale {
  MatchWidth,   // the reference width fills the screen's width
  MatchHeight,  // the reference height fills the screen's height
  Fit,          // the whole reference area stays visible
};

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1080, 1920};
  CanvasScale scaleMode = CanvasScale::Fit;
  int sortOrder = 0;        // higher canvases draw on top and take taps first
  bool worldSpace = false;  // a label in the 3D scene, drawn through the main camera (see above)

  // Screen pixels per reference pixel, as of the last layout.
  float scaleFactor() const { return scale_; }

  void attached() override;
  void detached() override;
  static void describe(TypeBuilder<Canvas>& t);

 private:
  friend struct UiLayout;
  float scale_ = 1;
  Vec2 size_{0, 0};  // the canvas rectangle in reference pixels
};
template <>
struct Codec<CanvasScale> {
  static void read(const Json& j, CanvasScale& v, ReadContext& ctx);
  static Json write(const CanvasScale& v, WriteContext&);
};
RD_DECLARE_FIELD_CODEC(CanvasScale)

class UiRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 size{100, 100};

  // The rectangle's laid-out width and height in reference pixels, as of the last layout.
  Vec2 rectSize() const { return rectSize_; }

  static void describe(TypeBuilder<UiRect>& t);

 private:
  friend struct UiLayout;
  Vec2 rectSize_{0, 0};
  // What the last layout wrote, to tell whose change is newer: the transform's or anchoredPosition's.
  bool placed_ = false;
  Vec2 placedLocal_, placedAnchored_, placedReference_;
  uint32_t placements_ = 0;  // counts the layouts that wrote the above
};

// [SECTION] Text, images, groups
class UiText : public Component {
 public:
  std::string text;
  float fontSize = 48;  // reference pixels from ascent to descent
  Color color{1, 1, 1, 1};
  TextAlign alignX = TextAlign::Centre;  // JSON: "left" / "centre" / "right" (or start / end)
  TextAlign alignY = TextAlign::Centre;  // JSON: "bottom" / "centre" / "top"
  float outlineWidth = 0;                // reference pixels; 0 for none
  Color outlineColor{0, 0, 0, 1};
  Vec2 shadowOffset{0, 0};  // reference pixels; (0, 0) for none
  Color shadowColor{0, 0, 0, 0.5f};
  bool wrap = false;

  static void describe(TypeBuilder<UiText>& t);
};
template <>
struct Codec<TextAlign> {
  static void read(const Json& j, TextAlign& v, ReadContext& ctx);
  static Json write(const TextAlign& v, WriteContext&);
};
RD_DECLARE_FIELD_CODEC(TextAlign)

class UiImage : public Component {
 public:
  const Sprite* sprite =
      nullptr;  // JSON: a sprite recipe name (platform/render/sprite.h); null: a plain colour
  Color color{1, 1, 1, 1};
  float fillAmount = 1;     // 0..1 of the width, kept from the left
  bool catchesTaps = true;  // false lets taps through to what lies below

  static void describe(TypeBuilder<UiImage>& t);
};

class UiCanvasGroup : public Component {
 public:
  float alpha = 1;  // multiplies everything below; 0 also blocks taps below

  static void describe(TypeBuilder<UiCanvasGroup>& t);
};

// [SECTION] Click bindings and controls
// One thing a click does. JSON: {"target": {"ref": "Canvas"[, "type": "CanvasManager"]}, "op": "Name"
// [, "arg": value]} or {"target": {"ref": "Canvas/Panel"}, "setActive": false}.
// NOLINTNEXTLINE(bugprone-exception-escape): reported on the implicit members of this plain data
struct UiBinding {
  Ref<Object> target{};
  std::string type{};                 // the component type that has the operation; empty: the first that does
  std::string op{};                   // empty for a setActive binding
  std::shared_ptr<const Json> arg{};  // null when the operation takes none; shared by copies
  std::optional<bool> setActive{};

  // Does what the binding says; false (and nothing done) when its target is gone.
  bool run() const;
};
template <>
struct Codec<UiBinding> {
  static void read(const Json& j, UiBinding& v, ReadContext& ctx);
  static Json write(const UiBinding& v, WriteContext& ctx);
};
RD_DECLARE_FIELD_CODEC(UiBinding)

class UiButton : public Component {
 public:
  std::vector<UiBinding> onClick;
  SoundName clickSound;                       // played at each click; empty: a silent button
  Color pressedTint{0.78f, 0.78f, 0.78f, 1};  // multiplies the button's own image while pressed

  // Runs the bindings in order, as a tap would.
  void click();
  // A finger that went down on this button is still down.
  bool pressed() const;

  static void describe(TypeBuilder<UiButton>& t);
};

class UiSlider : public Component {
 public:
  float value = 0;
  float minValue = 0, maxValue = 1;
  Color fillColor{0.25f, 0.75f, 0.35f, 1};
  Color trackColor{0, 0, 0, 0.45f};

  // value as 0..1 of the range.
  float normalizedValue() const;

  static void describe(TypeBuilder<UiSlider>& t);
};

class UiDropdown : public Component {
 public:
  std::vector<std::string> options;
  std::vector<const Sprite*> optionImages;  // optional: a picture drawn left of each option's text
  int value = 0;                            // index into options
  float fontSize = 40;
  Color color{1, 1, 1, 1};  // the box
  Color textColor{0.1f, 0.1f, 0.1f, 1};

  static void describe(TypeBuilder<UiDropdown>& t);
};

class UiInputField : public Component {
 public:
  std::string text;
  std::string placeholder;  // shown, faded, while text is empty
  int maxLength = 0;        // characters; 0 for no limit
  float fontSize = 48;
  Color color{1, 1, 1, 1};  // the box
  Color textColor{0.1f, 0.1f, 0.1f, 1};

  // Applies typed text: characters are appended while there is room, '\b' erases the last
  // character, '\n' is ignored here (it ends the entry).
  void type(std::string_view utf8);

  static void describe(TypeBuilder<UiInputField>& t);
};

// [SECTION] The facility
// One laid-out, visible UI object, in drawing order.
struct UiNode {
  Object* object = nullptr;
  Vec2 rectMin, rectSize;  // the rectangle in the object's local units (its pivot at the origin)
  Mat4 world;              // the object's local-to-screen-pixel transform
  float alpha = 1;         // the product of the canvas groups above it
  bool inWorld = false;    // below a world-space canvas: `world` ends in world units, not pixels
};

// The facility: lays canvases out, routes taps to buttons, builds the UI's draw list.
class UiSystem : public Facility {
 public:
  void run(Phase phase, float dt) override;
  unsigned phases() const override { return phaseBit(Phase::FrameStart) | phaseBit(Phase::Render); }
  void objectDestroyed(Object& o) override;

  // Lays every canvas out for the runtime's current screen size; what did not change since the last
  // layout keeps its place without being redone.
  void layout();
  // Lays out only the canvas c (screenRectOf), leaving the hit-test list of the last layout() as it is.
  void layoutCanvas(Canvas& c);
  // The UI's screen quads for this frame, back to front, built in the render phase; the renderer
  // draws them over the 3D scene.
  const std::vector<ScreenQuad>& screenQuads() const { return quads_; }
  // The button a finger went down on and still holds, if any.
  UiButton* pressedButton() const;
  // The text field that has the keyboard, if any.
  UiInputField* focusedField() const { return focused_.get(); }
  // The text field a tap at `pixel` would give the keyboard to, as of the last layout (hosts that
  // must raise an on-screen keyboard inside the tap's own event handler ask this).
  UiInputField* fieldAt(Vec2 pixel) const;

  // Used by Canvas::attached / detached.
  void addCanvas(Canvas& c);
  void removeCanvas(Canvas& c);

 private:
  friend struct UiLayout;
  // What the layout keeps of one object below a canvas between layouts (ui_system.cpp): its place, and
  // the inputs it was placed from, so that a layout redoes only the objects whose inputs changed.
  struct LaidOut {
    // Compared bit for bit: equal inputs under an unchanged parent give the same place.
    struct RectInputs {
      Vec2 anchorMin, anchorMax, pivot, anchoredPosition, size;
      uint32_t placements;  // UiRect's count of layouts: what they wrote into it holds while this does
    };
    struct Inputs {
      Vec3 position;
      Quat rotation;
      Vec3 scale;
      uint32_t flags;  // active, canvas group enabled
      float groupAlpha;
      RectInputs rect;
    };
    UiNode node;
    UiRect* rect = nullptr;  // the canvas's own object has none: the canvas places it
    UiCanvasGroup* group = nullptr;
    int parent = -1;  // index in the list; -1 for a canvas's own object
    bool shown = false;
    bool placed = false;   // node, shown and seen hold a layout's result
    bool changed = false;  // the last pass moved node or shown: what lies below is redone
    Inputs seen{};
  };

  // Routes the finger to the controls and claims a press that lands on the interface (input.h).
  void handlePointer(Input& in);
  // The topmost screen element that catches taps under `pixel`; nullptr when the tap reaches the game.
  const UiNode* catcherAt(Vec2 pixel) const;
  void handleTyping(Input& in);
  // The button, slider or drop-down that a press at `pixel` lands on; nullptr when none or blocked.
  Component* controlAt(Vec2 pixel) const;
  void draw();
  // Lists the objects below the canvases again when the hierarchy changed since the list was made.
  void refreshLaidOut();

  std::vector<Ref<Canvas>> canvases_;  // in the order they came alive
  // Every object below the canvases that lay out, canvas by canvas in the order of canvases_, each
  // canvas's own object first and the rest depth first; what the last layout made of them.
  std::vector<LaidOut> laidOut_, previous_;  // previous_: the list before the last refresh
  struct CanvasRange {
    Canvas* canvas;
    size_t first, end;  // its objects in laidOut_
  };
  std::vector<CanvasRange> ranges_;
  uint64_t laidOutHierarchy_ = 0;  // the hierarchy version laidOut_ was listed for; 0: list again
  std::vector<size_t> order_;      // the last layout's canvases (indices in ranges_) in drawing order
  std::vector<size_t> sorting_;    // the next order, while it is sorted
  bool nodesStale_ = true;         // laidOut_ moved since nodes_ was built from it
  std::vector<UiNode> nodes_;
  std::vector<ScreenQuad> quads_;
  // What the last drawn frame's layout was made for, while it may still hold at the next frame's
  // start: the screen size and the hierarchy version (platform/core/scene.h).
  struct DrawnLayout {
    Vec2 screen;
    uint64_t hierarchy = 0;
    bool operator==(const DrawnLayout&) const = default;
  };
  std::optional<DrawnLayout> drawnLayout_;
  Ref<Component> pressed_;  // a button or drop-down under a finger that is still down
  Ref<UiSlider> dragging_;
  Ref<UiInputField> focused_;
};

// The object's rectangle in screen pixels (origin bottom-left, y up), laid out now; an empty
// rectangle at the origin when the object is not below a canvas. Scale is included, rotation not.
ScreenRect screenRectOf(const Object& o);
// The centre of that rectangle, or nothing when the object is not below a canvas.
std::optional<Vec2> screenCenterOf(const Object& o);

// Alpha tweens (platform/animation/tween.h): from the current alpha to `alpha` over `duration` seconds.
TweenRef fadeTo(UiCanvasGroup* group, float alpha, float duration);
TweenRef fadeTo(UiImage* image, float alpha, float duration);
TweenRef fadeTo(UiText* text, float alpha, float duration);

}  // namespace rd
