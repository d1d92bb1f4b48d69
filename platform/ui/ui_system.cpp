// The UI facility: canvas layout into the transforms, taps on controls, and the UI's draw list.
//
// Index of this file:
//   [SECTION] Helpers
//   [SECTION] Layout
//   [SECTION] The facility
//   [SECTION] Pointer and typing
//   [SECTION] Drawing
//   [SECTION] Queries
#include <algorithm>
#include <cmath>

#include "platform/render/render.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui.h"

namespace rd {

namespace {

Vec2 times(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
Vec2 xy(Vec3 v) { return {v.x, v.y}; }
Color faded(Color c, float alpha) { return c.withAlpha(c.a * alpha); }
Color tinted(Color c, Color t) { return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a}; }

template <class T>
// [SECTION] Helpers
T* enabledOn(const Object& o) {
  T* c = o.get<T>();
  return c && c->enabled() ? c : nullptr;
}

// The outermost canvas on o or above it: nested canvases are laid out as plain rectangles.
Canvas* canvasOf(const Object& o) {
  Canvas* found = nullptr;
  for (const Object* p = &o; p; p = p->parent())
    if (Canvas* c = p->get<Canvas>()) found = c;
  return found;
}
bool isCanvasRoot(const Object& o) {
  Canvas* c = canvasOf(o);
  return c && &c->object() == &o;
}

// Images that catch taps and the controls themselves stop a tap; text and plain rectangles do not.
bool catchesTaps(const Object& o) {
  UiImage* image = enabledOn<UiImage>(o);
  return (image && image->catchesTaps) || enabledOn<UiButton>(o) || enabledOn<UiSlider>(o) ||
         enabledOn<UiDropdown>(o) || enabledOn<UiInputField>(o);
}

bool contains(const UiNode& n, Vec2 pixel) {
  Vec2 p = xy(n.world.inverse().transformPoint({pixel.x, pixel.y, n.world.transformPoint({}).z}));
  Vec2 max = n.rectMin + n.rectSize;
  return p.x >= n.rectMin.x && p.y >= n.rectMin.y && p.x <= max.x && p.y <= max.y;
}

// Where a node lands on the screen: its rectangle before turning, and the turn about its pivot.
struct Placement {
  ScreenRect rect{};
  Vec2 pivot{};
  float degrees = 0;
  float scale = 1;  // screen pixels per local unit, vertically: text and nine-slice borders follow it
};
Placement placementOf(const UiNode& n) {
  Vec3 right = n.world.transformDirection({1, 0, 0}), up = n.world.transformDirection({0, 1, 0});
  float sx = xy(right).length(), sy = xy(up).length();
  Placement p;
  p.pivot = xy(n.world.transformPoint({}));
  p.rect = {p.pivot + Vec2{n.rectMin.x * sx, n.rectMin.y * sy},
            p.pivot + Vec2{(n.rectMin.x + n.rectSize.x) * sx, (n.rectMin.y + n.rectSize.y) * sy}};
  p.degrees = std::atan2(right.y, right.x) * kRad2Deg;
  p.scale = sy;
  return p;
}

// The main camera's view of world-space canvases.
struct WorldView {
  Mat4 viewProjection;
  Vec2 screen;
  std::optional<Vec2> project(Vec3 world) const {
    Vec4 c = viewProjection * Vec4{world.x, world.y, world.z, 1};
    if (c.w <= 1e-6f) return std::nullopt;
    return Vec2{(c.x / c.w * 0.5f + 0.5f) * screen.x, (c.y / c.w * 0.5f + 0.5f) * screen.y};
  }
};

// A node of a world-space canvas is drawn in "local pixels": its local units times the screen
// pixels one local unit covers at its pivot, so that text stays crisp; the quads are then carried
// through its transform and the camera corner by corner. Seen from behind, the local x is mirrored
// so that the label still reads left to right. False when the node is behind the camera.
bool projectWorldQuads(std::vector<ScreenQuad>& quads, size_t first, const UiNode& n, float pixelsPerUnit,
                       bool mirrored, const WorldView& view) {
  float centreX = n.rectMin.x + n.rectSize.x * 0.5f;
  for (size_t i = first; i < quads.size(); ++i)
    for (Vec2& p : quads[i].corners) {
      Vec2 local = p / pixelsPerUnit;
      if (mirrored) local.x = 2 * centreX - local.x;
      std::optional<Vec2> s = view.project(n.world.transformPoint({local.x, local.y, 0}));
      if (!s) return false;
      p = *s;
    }
  return true;
}

// A picture kept to its proportions, as tall as `height`, its left edge at `left`, centred on `y`.
ScreenRect pictureRect(const Sprite& sprite, float left, float y, float height) {
  float aspect = sprite.height > 0 ? float(sprite.width) / float(sprite.height) : 1;
  return {{left, y - height * 0.5f}, {left + height * aspect, y + height * 0.5f}};
}

// Appends one node's pictures, laid out in the unturned pixel rectangle of `at`.
void drawContent(std::vector<ScreenQuad>& out, const UiNode& n, const Placement& at, const UiButton* pressed,
                 const UiInputField* focused) {
  const Object& o = *n.object;
  if (UiImage* image = enabledOn<UiImage>(o)) {
    Color c = faded(image->color, n.alpha);
    if (pressed && o.get<UiButton>() == pressed) c = tinted(c, pressed->pressedTint);
    if (c.a > 0)
      drawImage(out, {.sprite = image->sprite,
                      .rect = at.rect,
                      .color = c,
                      .fillAmount = image->fillAmount,
                      .borderScale = at.scale});
  }
  if (UiSlider* s = enabledOn<UiSlider>(o)) {
    float t = s->normalizedValue(), h = at.rect.height();
    const Sprite* panel = findSprite("panel_rounded");
    drawImage(
        out,
        {.sprite = panel, .rect = at.rect, .color = faded(s->trackColor, n.alpha), .borderScale = at.scale});
    drawImage(out, {.sprite = panel,
                    .rect = at.rect,
                    .color = faded(s->fillColor, n.alpha),
                    .fillAmount = t,
                    .borderScale = at.scale});
    Vec2 knob{at.rect.min.x + at.rect.width() * t, at.rect.centre().y};
    Vec2 radius{h * 0.7f, h * 0.7f};
    drawImage(out, {.sprite = findSprite("circle"),
                    .rect = {knob - radius, knob + radius},
                    .color = faded({1, 1, 1, 1}, n.alpha)});
  }
  if (UiDropdown* d = enabledOn<UiDropdown>(o)) {
    drawImage(out, {.sprite = findSprite("panel_rounded"),
                    .rect = at.rect,
                    .color = faded(d->color, n.alpha),
                    .borderScale = at.scale});
    size_t v = size_t(d->value);
    ScreenRect textRect = at.rect;
    if (d->value >= 0 && v < d->optionImages.size() && d->optionImages[v]) {
      float h = at.rect.height(), pad = h * 0.18f;
      ScreenRect pic =
          pictureRect(*d->optionImages[v], at.rect.min.x + pad * 1.5f, at.rect.centre().y, h - 2 * pad);
      drawImage(out, {.sprite = d->optionImages[v], .rect = pic, .color = faded({1, 1, 1, 1}, n.alpha)});
      textRect.min.x = pic.max.x;
    }
    if (d->value >= 0 && v < d->options.size() && d->fontSize * at.scale >= 1)
      drawText(out, d->options[v], textRect,
               {.size = d->fontSize * at.scale, .color = faded(d->textColor, n.alpha)});
  }
  if (UiInputField* f = enabledOn<UiInputField>(o)) {
    drawImage(out, {.sprite = findSprite("panel_rounded"),
                    .rect = at.rect,
                    .color = faded(f->color, n.alpha),
                    .borderScale = at.scale});
    float size = f->fontSize * at.scale, pad = at.rect.height() * 0.35f;
    ScreenRect inside{{at.rect.min.x + pad, at.rect.min.y}, {at.rect.max.x - pad, at.rect.max.y}};
    bool empty = f->text.empty();
    Color ink = faded(f->textColor, n.alpha * (empty ? 0.45f : 1));
    if (size >= 1)
      drawText(out, empty ? f->placeholder : f->text, inside,
               {.size = size, .color = ink, .horizontal = TextAlign::Start});
    // A caret after the text, blinking twice a second, while the field has the keyboard.
    if (f == focused && std::fmod(f->runtime().time().unscaledTime, 1.0) < 0.5) {
      float x = inside.min.x + (empty ? 0 : measureText(f->text, size).x) + size * 0.06f;
      float y = inside.centre().y;
      drawImage(out, {.rect = {{x, y - size * 0.45f}, {x + std::max(2.0f, size * 0.07f), y + size * 0.45f}},
                      .color = faded(f->textColor, n.alpha)});
    }
  }
  if (UiText* t = enabledOn<UiText>(o); t && !t->text.empty() && t->fontSize * at.scale >= 1) {
    TextStyle style{.size = t->fontSize * at.scale,
                    .color = faded(t->color, n.alpha),
                    .outlineWidth = t->outlineWidth * at.scale,
                    .outlineColor = faded(t->outlineColor, n.alpha),
                    .shadowOffset = t->shadowOffset * at.scale,
                    .shadowColor = faded(t->shadowColor, n.alpha),
                    .horizontal = t->alignX,
                    .vertical = t->alignY,
                    .wrap = t->wrap};
    drawText(out, t->text, at.rect, style);
  }
}

}  // namespace

// [SECTION] Layout
// Layout: every rectangle below a canvas, placed against its parent's, written into the transforms.
// It works on the list of the canvas's objects (UiSystem::LaidOut) and redoes an object only when
// its own inputs or its parent's place changed since its last layout; an unchanged object keeps the
// place that laying it out again would give it.
struct UiLayout {
  using LaidOut = UiSystem::LaidOut;

  // Appends o and everything below it, depth first, to the list.
  static void list(std::vector<LaidOut>& out, Object& o, int parent) {
    int at = int(out.size());
    LaidOut& n = out.emplace_back();
    n.node.object = &o;
    n.rect = parent >= 0 ? o.get<UiRect>() : nullptr;
    n.group = o.get<UiCanvasGroup>();
    n.parent = parent;
    for (Object* child : o.children()) list(out, *child, at);
  }

  // Lays out the canvas c, whose objects are [first, end) of the list; true when any place moved.
  static bool canvas(Canvas& c, const Runtime& rt, std::vector<LaidOut>& all, size_t first, size_t end) {
    Object& o = c.object();
    bool shown = !o.parent() || o.parent()->activeInHierarchy();
    if (c.worldSpace) {
      c.scale_ = 1;
      c.size_ = c.referenceResolution;
    } else {
      // The canvas covers the screen but for its safe insets (a rectangle of at least one pixel).
      ScreenInsets in = rt.safeInsets();
      Vec2 full = rt.screenSize();
      Vec2 low{std::min(in.left, full.x - 1), std::min(in.bottom, full.y - 1)};
      Vec2 screen{std::max(1.0f, full.x - low.x - in.right), std::max(1.0f, full.y - low.y - in.top)};
      Vec2 ref = c.referenceResolution;
      float byWidth = ref.x > 0 ? screen.x / ref.x : 1, byHeight = ref.y > 0 ? screen.y / ref.y : 1;
      float s = c.scaleMode == CanvasScale::MatchWidth    ? byWidth
                : c.scaleMode == CanvasScale::MatchHeight ? byHeight
                                                          : std::min(byWidth, byHeight);
      s = std::max(s, 1e-6f);  // a window minimised to nothing must not divide by zero
      c.scale_ = s;
      c.size_ = screen / s;
      Vec3 centre{low.x + screen.x * 0.5f, low.y + screen.y * 0.5f, 0};
      if (o.position() != centre) o.setPosition(centre);
      if (o.rotation() != Quat{}) o.setRotation({});
      o.setLocalScale({s, s, 1});
    }
    // The canvas's own object is placed by the canvas, every time: that is cheap.
    LaidOut& root = all[first];
    float alpha = 1;
    if (UiCanvasGroup* g = enabledGroup(root)) alpha *= clamp01(g->alpha);
    settle(root, {&o, c.size_ * -0.5f, c.size_, o.localToWorld(), alpha, c.worldSpace},
           shown && o.activeSelf() && alpha > 0);
    bool moved = root.changed;
    for (size_t i = first + 1; i < end; ++i) {
      LaidOut& n = all[i];
      const LaidOut& parent = all[size_t(n.parent)];
      n.changed = (!n.placed || parent.changed || !unchanged(n)) && place(n, parent);
      moved = moved || n.changed;
    }
    return moved;
  }

  // Lays out a canvas that the facility does not hold (not alive yet), from scratch.
  static void once(Canvas& c) {
    std::vector<LaidOut> all;
    list(all, c.object(), -1);
    canvas(c, *c.object().runtime(), all, 0, all.size());
  }

  // The object's rectangle in its own local units, from the last layout; false when not below a canvas.
  static bool localRect(const Object& o, Vec2& min, Vec2& size) {
    if (isCanvasRoot(o)) {
      size = o.get<Canvas>()->size_;
      min = size * -0.5f;
      return true;
    }
    if (!o.parent() || !canvasOf(o)) return false;
    if (UiRect* r = o.get<UiRect>()) {
      size = r->rectSize_;
      min = times(r->pivot, size) * -1;
      return true;
    }
    if (!localRect(*o.parent(), min, size)) return false;
    min -= xy(o.localPosition());
    return true;
  }

 private:
  static UiCanvasGroup* enabledGroup(const LaidOut& n) {
    return n.group && n.group->enabled() ? n.group : nullptr;
  }

  static bool sameNode(const UiNode& a, const UiNode& b) {
    return a.object == b.object && a.inWorld == b.inWorld && sameBits(a.rectMin, b.rectMin) &&
           sameBits(a.rectSize, b.rectSize) && sameBits(a.world, b.world) && sameBits(a.alpha, b.alpha);
  }

  static_assert(sizeof(LaidOut::Inputs) == 23 * sizeof(float), "no padding: inputs are compared as bytes");
  static uint32_t flagsOf(const LaidOut& n) {
    return uint32_t(n.node.object->activeSelf()) | uint32_t(enabledGroup(n) != nullptr) << 1;
  }
  static LaidOut::RectInputs rectInputsOf(const UiRect* r) {
    if (!r) return {};
    return {r->anchorMin, r->anchorMax, r->pivot, r->anchoredPosition, r->size, r->placements_};
  }
  static LaidOut::Inputs inputsOf(const LaidOut& n) {
    const Object& o = *n.node.object;
    return {o.localPosition(),   o.localRotation(), o.localScale(), flagsOf(n), n.group ? n.group->alpha : 0,
            rectInputsOf(n.rect)};
  }
  // inputsOf(n) is n.seen, compared a part at a time to stop at the first difference.
  static bool unchanged(const LaidOut& n) {
    const Object& o = *n.node.object;
    const LaidOut::Inputs& s = n.seen;
    return sameBits(o.localPosition(), s.position) && sameBits(o.localRotation(), s.rotation) &&
           sameBits(o.localScale(), s.scale) && flagsOf(n) == s.flags &&
           (!n.group || sameBits(n.group->alpha, s.groupAlpha)) &&
           (!n.rect || sameBits(rectInputsOf(n.rect), s.rect));
  }

  // Keeps a layout's result for n, noting whether it differs from the one before.
  static void settle(LaidOut& n, const UiNode& node, bool shown) {
    n.changed = !n.placed || !sameNode(n.node, node) || n.shown != shown;
    n.node = node;
    n.shown = shown;
    n.placed = true;
  }

  // Places n against its parent p; true when n's place moved.
  static bool place(LaidOut& n, const LaidOut& p) {
    Object& o = *n.node.object;
    Vec2 min = p.node.rectMin - xy(o.localPosition()), size = p.node.rectSize;
    if (n.rect) placeRect(o, *n.rect, p.node.rectMin, p.node.rectSize, min, size);
    Mat4 world = p.node.world * Mat4::trs(o.localPosition(), o.localRotation(), o.localScale());
    float alpha = p.node.alpha;
    if (UiCanvasGroup* g = enabledGroup(n)) alpha *= clamp01(g->alpha);
    settle(n, {&o, min, size, world, alpha, p.node.inWorld}, p.shown && o.activeSelf() && alpha > 0);
    n.seen = inputsOf(n);
    return n.changed;
  }

  static void placeRect(Object& o, UiRect& r, Vec2 parentMin, Vec2 parentSize, Vec2& min, Vec2& size) {
    Vec2 anchorLow = parentMin + times(r.anchorMin, parentSize);
    Vec2 span = parentMin + times(r.anchorMax, parentSize) - anchorLow;
    Vec2 reference = anchorLow + times(span, r.pivot);
    Vec3 local = o.localPosition();
    // A transform moved since the last layout (a tween, a copied world position) moves the rectangle,
    // unless code also wrote anchoredPosition, which then wins.
    if (r.placed_ && r.anchoredPosition == r.placedAnchored_ && xy(local) != r.placedLocal_)
      r.anchoredPosition = xy(local) - r.placedReference_;
    Vec2 wanted = reference + r.anchoredPosition;
    if (xy(local) != wanted) o.setLocalPosition({wanted.x, wanted.y, local.z});
    r.placed_ = true;
    ++r.placements_;
    r.placedLocal_ = wanted;
    r.placedAnchored_ = r.anchoredPosition;
    r.placedReference_ = reference;
    r.rectSize_ = span + r.size;
    size = r.rectSize_;
    min = times(r.pivot, size) * -1;
  }
};

// [SECTION] The facility

void UiSystem::addCanvas(Canvas& c) {
  drawnLayout_.reset();
  laidOutHierarchy_ = 0;
  if (std::none_of(canvases_.begin(), canvases_.end(), [&](const Ref<Canvas>& r) { return r == &c; }))
    canvases_.push_back(&c);
}
void UiSystem::removeCanvas(Canvas& c) {
  drawnLayout_.reset();
  laidOutHierarchy_ = 0;
  std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r == &c; });
}

void UiSystem::objectDestroyed(Object& o) {
  drawnLayout_.reset();
  // Freed without a change of the hierarchy version when it has no components: list again.
  if (laidOutHierarchy_ != 0 &&
      std::any_of(laidOut_.begin(), laidOut_.end(), [&](const LaidOut& n) { return n.node.object == &o; }))
    laidOutHierarchy_ = 0;
}

UiButton* UiSystem::pressedButton() const { return dynamic_cast<UiButton*>(pressed_.get()); }

void UiSystem::run(Phase phase, float) {
  // Layout is only needed for a picture or for a finger to find its control: headless frames
  // without either skip it.
  auto* render = runtime().facility<RenderSystem>();
  bool drawing = render && render->capturing();
  if (phase == Phase::FrameStart) {
    Input& in = runtime().input();
    // Laying out again right after a drawn frame's layout gives the same places, so a drawn frame
    // lays out once, unless the screen or the hierarchy changed in between. A press or a release
    // finds its control in a layout of its own.
    bool laidOut = drawnLayout_ == DrawnLayout{runtime().screenSize(), runtime().hierarchyVersion()};
    drawnLayout_.reset();
    // A held finger reads the layout only while it drags a slider. A layout takes in the transforms
    // moved since the last one, so how often it runs can decide between a moved transform and a
    // written anchoredPosition: only a run that is never drawn lays out less often under a finger.
    bool held = in.rawPointerHeld() && (dragging_ || !runtime().neverDrawn());
    if (in.rawPointerPressed() || in.rawPointerReleased() || (!laidOut && (drawing || held))) layout();
    handlePointer(in);
    handleTyping(runtime().input());
  } else if (phase == Phase::Render && drawing) {
    layout();
    draw();
    render->setOverlay(quads_);
    drawnLayout_ = DrawnLayout{runtime().screenSize(), runtime().hierarchyVersion()};
  }
}

void UiSystem::refreshLaidOut() {
  if (laidOutHierarchy_ == runtime().hierarchyVersion()) return;
  // The objects that are where they were in the old list keep what their last layout made of them.
  std::vector<LaidOut>& old = previous_;
  old.swap(laidOut_);
  laidOut_.clear();
  ranges_.clear();
  for (const Ref<Canvas>& r : canvases_)
    if (Canvas* c = r.get(); c && isCanvasRoot(c->object())) {
      size_t first = laidOut_.size();
      UiLayout::list(laidOut_, c->object(), -1);
      ranges_.push_back({c, first, laidOut_.size()});
    }
  for (size_t i = 0; i < laidOut_.size() && i < old.size(); ++i) {
    LaidOut& n = laidOut_[i];
    const LaidOut& was = old[i];
    if (was.node.object == n.node.object && was.rect == n.rect && was.group == n.group &&
        was.parent == n.parent)
      n = was;
  }
  laidOutHierarchy_ = runtime().hierarchyVersion();
  nodesStale_ = true;
}

void UiSystem::layout() {
  refreshLaidOut();
  // World labels first, far to near; then the screen canvases by their sort order. An insertion
  // sort from the canvases' own order: stable, and nothing to allocate for a handful of canvases.
  Camera* camera = Camera::main(runtime());
  Vec3 eye = camera ? camera->object().position() : Vec3{};
  auto depth = [&](Canvas* c) { return c->worldSpace ? (c->object().position() - eye).lengthSq() : -1.0f; };
  auto before = [&](size_t i, size_t j) {
    Canvas *a = ranges_[i].canvas, *b = ranges_[j].canvas;
    if (a->worldSpace != b->worldSpace) return a->worldSpace;
    return a->worldSpace ? depth(a) > depth(b) : a->sortOrder < b->sortOrder;
  };
  sorting_.clear();
  for (size_t i = 0; i < ranges_.size(); ++i) {
    size_t j = sorting_.size();
    sorting_.push_back(i);
    for (; j > 0 && before(i, sorting_[j - 1]); --j) sorting_[j] = sorting_[j - 1];
    sorting_[j] = i;
  }
  if (sorting_ != order_) {
    order_.swap(sorting_);
    nodesStale_ = true;
  }
  for (size_t i : order_) {
    const CanvasRange& r = ranges_[i];
    if (UiLayout::canvas(*r.canvas, *r.canvas->object().runtime(), laidOut_, r.first, r.end))
      nodesStale_ = true;
  }
  if (!nodesStale_) return;
  nodes_.clear();
  for (size_t i : order_)
    for (size_t k = ranges_[i].first; k < ranges_[i].end; ++k)
      if (laidOut_[k].shown) nodes_.push_back(laidOut_[k].node);
  nodesStale_ = false;
}

void UiSystem::layoutCanvas(Canvas& c) {
  refreshLaidOut();
  for (const CanvasRange& r : ranges_)
    if (r.canvas == &c) {
      if (UiLayout::canvas(c, *c.object().runtime(), laidOut_, r.first, r.end)) nodesStale_ = true;
      return;
    }
  UiLayout::once(c);
}

// [SECTION] Pointer and typing
const UiNode* UiSystem::catcherAt(Vec2 pixel) const {
  for (auto n = nodes_.rbegin(); n != nodes_.rend(); ++n)
    if (!n->inWorld && catchesTaps(*n->object) && contains(*n, pixel)) return &*n;
  return nullptr;
}

Component* UiSystem::controlAt(Vec2 pixel) const {
  const UiNode* n = catcherAt(pixel);
  if (!n) return nullptr;
  // The topmost thing under the finger decides: a control, a part of one, or a blocker.
  for (Object* o = n->object; o; o = o->parent()) {
    if (UiButton* b = enabledOn<UiButton>(*o)) return b;
    if (UiSlider* s = enabledOn<UiSlider>(*o)) return s;
    if (UiDropdown* d = enabledOn<UiDropdown>(*o)) return d;
    if (UiInputField* f = enabledOn<UiInputField>(*o)) return f;
    if (isCanvasRoot(*o)) break;
  }
  return nullptr;
}

UiInputField* UiSystem::fieldAt(Vec2 pixel) const { return dynamic_cast<UiInputField*>(controlAt(pixel)); }

void UiSystem::handlePointer(Input& in) {
  Vec2 p = in.pointerPosition();
  if (in.rawPointerPressed()) {
    if (catcherAt(p)) in.claimPointer();
    Component* c = controlAt(p);
    dragging_ = dynamic_cast<UiSlider*>(c);
    pressed_ = dragging_ ? nullptr : c;
    // A press anywhere but on the field with the keyboard takes the keyboard away.
    if (c != focused_.get()) focused_ = nullptr;
  }
  if (UiSlider* s = dragging_.get()) {
    Vec2 min, size;
    if (UiLayout::localRect(s->object(), min, size) && size.x > 0) {
      float t = clamp01((s->object().inverseTransformPoint({p.x, p.y, s->object().position().z}).x - min.x) /
                        size.x);
      s->value = s->minValue + (s->maxValue - s->minValue) * t;
    }
  }
  // A cancelled touch lets go of what it pressed without clicking it.
  if (in.pointerCancelled() && !in.rawPointerReleased()) {
    pressed_ = nullptr;
    dragging_ = nullptr;
  }
  if (in.rawPointerReleased()) {
    Component* c = pressed_.get();
    pressed_ = nullptr;
    dragging_ = nullptr;
    if (!c || controlAt(p) != c) return;
    if (auto* b = dynamic_cast<UiButton*>(c)) {
      b->click();
    } else if (auto* f = dynamic_cast<UiInputField*>(c)) {
      focused_ = f;
    } else if (auto* d = dynamic_cast<UiDropdown*>(c); d && !d->options.empty()) {
      d->value = d->value >= 0 ? (d->value + 1) % int(d->options.size()) : 0;
    }
  }
}

void UiSystem::handleTyping(Input& in) {
  UiInputField* f = focused_.get();
  if (f && !(f->enabled() && f->object().activeInHierarchy())) focused_ = f = nullptr;
  if (!f) return;
  const std::string& typed = in.typedText();
  f->type(typed);
  if (typed.find('\n') != std::string::npos || in.keyPressed(Key::Enter) || in.keyPressed(Key::Escape))
    focused_ = nullptr;
  in.takeKeyboard();
}

// [SECTION] Drawing
void UiSystem::draw() {
  quads_.clear();
  const UiButton* pressed = pressedButton();
  std::optional<WorldView> view;
  if (Camera* camera = Camera::main(runtime()))
    view = WorldView{camera->viewProjection(), runtime().screenSize()};
  for (const UiNode& n : nodes_) {
    size_t first = quads_.size();
    if (!n.inWorld) {
      Placement at = placementOf(n);
      drawContent(quads_, n, at, pressed, focused_.get());
      if (std::fabs(at.degrees) > 1e-3f) rotateQuads(quads_, first, at.pivot, at.degrees);
      continue;
    }
    if (!view) continue;
    std::optional<Vec2> pivot = view->project(n.world.transformPoint({})),
                        right = view->project(n.world.transformPoint({1, 0, 0})),
                        up = view->project(n.world.transformPoint({0, 1, 0}));
    if (!pivot || !right || !up) continue;
    Vec2 dx = *right - *pivot, dy = *up - *pivot;
    float pixelsPerUnit = dy.length();
    if (pixelsPerUnit < 1e-4f) continue;
    Placement at{.rect = {n.rectMin * pixelsPerUnit, (n.rectMin + n.rectSize) * pixelsPerUnit},
                 .scale = pixelsPerUnit};
    drawContent(quads_, n, at, nullptr, nullptr);
    if (!projectWorldQuads(quads_, first, n, pixelsPerUnit, dx.x * dy.y - dx.y * dy.x < 0, *view))
      quads_.resize(first);
  }
}

// Before physics (10): the interface claims a press before a collider can be tapped through it.
RD_FACILITY(UiSystem, 5)

// [SECTION] Queries

ScreenRect screenRectOf(const Object& o) {
  Canvas* c = canvasOf(o);
  Vec2 min, size;
  if (!c || !o.runtime()) return {};
  if (UiSystem* ui = o.runtime()->facility<UiSystem>())
    ui->layoutCanvas(*c);
  else
    UiLayout::once(*c);
  if (!UiLayout::localRect(o, min, size)) return {};
  Mat4 world = o.localToWorld();
  ScreenRect r{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
  for (Vec2 corner : {min, min + Vec2{size.x, 0}, min + size, min + Vec2{0, size.y}}) {
    Vec2 p = xy(world.transformPoint({corner.x, corner.y, 0}));
    r.min = {std::min(r.min.x, p.x), std::min(r.min.y, p.y)};
    r.max = {std::max(r.max.x, p.x), std::max(r.max.y, p.y)};
  }
  return r;
}

std::optional<Vec2> screenCenterOf(const Object& o) {
  if (!canvasOf(o) || !o.runtime()) return std::nullopt;
  return screenRectOf(o).centre();
}

}  // namespace rd
