// The UI components: their descriptions for content, click bindings and alpha tweens. Layout, taps
// and drawing are in ui_system.cpp.
#include "platform/ui/ui.h"

#include <algorithm>
#include <initializer_list>

#include "platform/audio/audio.h"
#include "platform/core/codec.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/render/render.h"  // sprites by recipe name in content

namespace rd {

namespace {

// Reads one of a few names into an enum; `names` pairs each accepted name with its value.
template <class E>
void readName(const Json& j, E& v, ReadContext& ctx, std::initializer_list<std::pair<const char*, E>> names) {
  // Collects the names passed over, so that a failed match can list every accepted one. Matching
  // is exact and case-sensitive, and v keeps its previous value on failure.
  std::string accepted;
  for (auto& [name, value] : names) {
    if (j.is_string() && j.get<std::string>() == name) {
      v = value;
      return;
    }
    accepted += accepted.empty() ? "" : ", ";
    accepted += std::string("\"") + name + "\"";
  }
  ctx.error("expected one of " + accepted + ", found " + (j.is_string() ? j.dump() : jsonKind(j)));
}

// Gives nullptr when the object has no runtime or the runtime has no UiSystem, so callers must
// test the result.
UiSystem* uiOf(const Component& c) {
  Runtime* rt = c.object().runtime();
  return rt ? rt->facility<UiSystem>() : nullptr;
}

// The component of `o` that offers operation `op`: of the named type, or the first that has it.
Component* componentWithOp(const Object& o, const std::string& type, const std::string& op) {
  // A named type is binding: if that component is absent or lacks the operation, the result is
  // nullptr and no other component is tried.
  if (!type.empty()) {
    Component* c = findComponentByTypeName(o, type);
    return c && c->typeInfo().findOp(op) ? c : nullptr;
  }
  // Without a type, the order of the object's components decides which one wins when several offer
  // the operation.
  for (auto& c : o.components())
    if (c->typeInfo().findOp(op)) return c.get();
  return nullptr;
}

template <class T>
TweenRef fadeColorAlpha(T* c, float alpha, float duration) {
  // A null component gives an empty TweenRef. The callbacks hold a Ref instead of the raw pointer
  // and test it on each call, because the component can go away while the tween is running.
  if (!c) return {};
  Ref<T> r(c);
  return tweenFloat(
      &c->object(), [r] { return r ? r->color.a : 0.0f; },
      [r](float a) {
        if (r) r->color.a = a;
      },
      alpha, duration);
}

}  // namespace

// ---- enums by name ----

void Codec<CanvasScale>::read(const Json& j, CanvasScale& v, ReadContext& ctx) {
  readName(
      j, v, ctx,
      {{"width", CanvasScale::MatchWidth}, {"height", CanvasScale::MatchHeight}, {"fit", CanvasScale::Fit}});
}
Json Codec<CanvasScale>::write(const CanvasScale& v, WriteContext&) {
  return v == CanvasScale::MatchWidth ? "width" : v == CanvasScale::MatchHeight ? "height" : "fit";
}

// One enum serves both axes, so "left" and "bottom" both read as Start, and "right" and "top" as
// End.
void Codec<TextAlign>::read(const Json& j, TextAlign& v, ReadContext& ctx) {
  readName(j, v, ctx,
           {{"left", TextAlign::Start},
            {"bottom", TextAlign::Start},
            {"start", TextAlign::Start},
            {"centre", TextAlign::Centre},
            {"center", TextAlign::Centre},
            {"right", TextAlign::End},
            {"top", TextAlign::End},
            {"end", TextAlign::End}});
}
// Writes only the names that suit either axis; content that said "left" is written back as
// "start", which reads to the same value.
Json Codec<TextAlign>::write(const TextAlign& v, WriteContext&) {
  return v == TextAlign::Start ? "start" : v == TextAlign::Centre ? "centre" : "end";
}

// ---- click bindings ----

void Codec<UiBinding>::read(const Json& j, UiBinding& v, ReadContext& ctx) {
  // Reset first, so nothing of an earlier binding survives a read that stops at an error. Until a
  // target is resolved, run() does nothing and returns false.
  v = UiBinding{};
  if (!j.is_object())
    return ctx.error("expected a click binding {\"target\": {\"ref\": ...}, \"op\": \"Name\"}, found " +
                     jsonKind(j));
  for (auto& [key, value] : j.items())
    if (key != "target" && key != "op" && key != "arg" && key != "setActive")
      return ctx.error("unknown key \"" + key + "\" in a click binding (target, op, arg, setActive)");
  // Equal answers mean both keys or neither, and either case is an error.
  if (j.contains("op") == j.contains("setActive"))
    return ctx.error("a click binding needs exactly one of \"op\" and \"setActive\"");
  if (j.contains("op")) {
    if (!j["op"].is_string() || j["op"].get<std::string>().empty())
      return ctx.error("\"op\" must name an operation, found " + jsonKind(j["op"]));
    v.op = j["op"].get<std::string>();
    // A null argument counts as none: run() passes a null Json in both cases, and the check
    // against takesArgument is skipped.
    if (j.contains("arg") && !j["arg"].is_null()) v.arg = std::make_shared<const Json>(j["arg"]);
  } else {
    if (!j["setActive"].is_boolean())
      return ctx.error("\"setActive\" must be true or false, found " + jsonKind(j["setActive"]));
    if (j.contains("arg")) return ctx.error("\"arg\" goes with \"op\", not with \"setActive\"");
    v.setActive = j["setActive"].get<bool>();
  }
  if (!j.contains("target")) return ctx.error("a click binding needs a \"target\"");
  const Json& target = j["target"];
  if (target.is_null()) return;  // written for a binding whose target is gone: it does nothing
  if (!target.is_object() ||
      (!target.contains("ref") && !target.contains("iref") && !target.contains("handle")))
    return ctx.error("\"target\" must be a reference {\"ref\": \"Path/To/Object\"}, found " +
                     jsonKind(target));
  // The callback writes through a reference to v, so the binding must stay at the same address
  // until it has run. It returns an error text, with an empty string for success.
  ctx.resolveLater(target, [&v](Object* o, const std::string& type) -> std::string {
    v.target = o;
    v.type = type;
    // A setActive binding has no operation to look up, so finding the object is enough for it.
    if (!o || v.op.empty()) return "";
    Component* c = componentWithOp(*o, type, v.op);
    if (!c)
      return "no component " + (type.empty() ? std::string() : type + " ") + "on '" + o->path() +
             "' has an operation \"" + v.op + "\"";
    if (v.arg && !c->typeInfo().findOp(v.op)->takesArgument)
      return "operation \"" + v.op + "\" takes no argument";
    return "";
  });
}

Json Codec<UiBinding>::write(const UiBinding& v, WriteContext& ctx) {
  Json j;
  Object* o = v.target.get();
  // A target that is gone is written as null, which read() accepts, so such a binding still loads
  // and then does nothing.
  j["target"] = o ? ctx.refTo(o) : Json(nullptr);
  // The type is kept beside the reference; without it, reading back would choose the first
  // component that offers the operation.
  if (o && !v.type.empty() && j["target"].is_object()) j["target"]["type"] = v.type;
  if (v.setActive) {
    j["setActive"] = *v.setActive;
  } else {
    j["op"] = v.op;
    if (v.arg) j["arg"] = *v.arg;
  }
  return j;
}

// Returns true once the object's active state was set or the operation was called without a Json
// error; a missing target or component gives false.
bool UiBinding::run() const {
  Object* o = target.get();
  if (!o) return false;
  if (setActive) {
    o->setActive(*setActive);
    return true;
  }
  // Looked up anew on every run, since the object's components may have changed after the binding
  // was read. A non-null result is certain to have the operation, so findOp needs no check below.
  Component* c = componentWithOp(*o, type, op);
  if (!c) return false;
  try {
    c->typeInfo().findOp(op)->call(*c, arg ? *arg : Json());
  } catch (const Json::exception& e) {
    // The argument's type is only known to the operation; a mismatch must not end the game.
    o->runtime()->logSink().line("error: click on '" + o->path() + "': operation \"" + op +
                                 "\" cannot take " + (arg ? arg->dump() : "null") + " (" + e.what() + ")");
    return false;
  }
  return true;
}

// ---- components ----

void Canvas::attached() {
  // detached() undoes this registration. Both do nothing when there is no UiSystem to reach.
  if (UiSystem* ui = uiOf(*this)) ui->addCanvas(*this);
}
void Canvas::detached() {
  if (UiSystem* ui = uiOf(*this)) ui->removeCanvas(*this);
}
void Canvas::describe(TypeBuilder<Canvas>& t) {
  RD_FIELDS(Canvas, referenceResolution, scaleMode, sortOrder, worldSpace);
}

void UiRect::describe(TypeBuilder<UiRect>& t) {
  RD_FIELDS(UiRect, anchorMin, anchorMax, pivot, anchoredPosition, size);
}

void UiText::describe(TypeBuilder<UiText>& t) {
  RD_FIELDS(UiText, text, fontSize, color, alignX, alignY, outlineWidth, outlineColor, shadowOffset,
            shadowColor, wrap);
}

void UiImage::describe(TypeBuilder<UiImage>& t) {
  RD_FIELDS(UiImage, sprite, color, fillAmount, catchesTaps);
}

void UiCanvasGroup::describe(TypeBuilder<UiCanvasGroup>& t) { RD_FIELDS(UiCanvasGroup, alpha); }

void UiButton::click() {
  // A copy: a binding may change this button's bindings (or clone the button) while they run.
  std::vector<UiBinding> bindings = onClick;
  // Played before any binding runs. From here on the loop uses only the local copy and no member
  // of the button.
  if (!clickSound.empty()) playSound(runtime(), clickSound.name);
  // Results are ignored, so a binding that returns false does not keep the later ones from
  // running.
  for (const UiBinding& b : bindings) b.run();
}
// The press is held by UiSystem, not by the button, so at most one button at a time reports true
// for a given UiSystem.
bool UiButton::pressed() const {
  UiSystem* ui = uiOf(*this);
  return ui && ui->pressedButton() == this;
}
void UiButton::describe(TypeBuilder<UiButton>& t) { RD_FIELDS(UiButton, onClick, clickSound, pressedTint); }

float UiSlider::normalizedValue() const {
  // An empty range gives 0 instead of dividing by zero. A reversed range works too: from 10 to 0,
  // value 2.5 gives -7.5 / -10 = 0.75. Values outside the range are clamped to 0 or 1.
  return maxValue != minValue ? clamp01((value - minValue) / (maxValue - minValue)) : 0.0f;
}
void UiSlider::describe(TypeBuilder<UiSlider>& t) {
  RD_FIELDS(UiSlider, value, minValue, maxValue, fillColor, trackColor);
}

void UiDropdown::describe(TypeBuilder<UiDropdown>& t) {
  RD_FIELDS(UiDropdown, options, optionImages, value, fontSize, color, textColor);
}

namespace {
// Bytes of UTF-8 characters, counted by their lead bytes.
size_t characterCount(std::string_view s) {
  size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and add nothing, so "aé", three bytes long, counts
  // as 2.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
}  // namespace

void UiInputField::type(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // Backspace removes a whole character: the loop strips trailing continuation bytes, then one
    // more pop takes the lead byte. For "é" (C3 A9), A9 goes first, then C3. On empty text it has
    // no effect.
    if (c == '\b') {
      while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
      if (!text.empty()) text.pop_back();
      ++i;
      continue;
    }
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    // Keeps the step within the input when the last sequence is cut short.
    n = std::min(n, utf8.size() - i);
    // A maxLength of 0 or less means no limit; otherwise it counts characters, not bytes. Room is
    // checked anew for each character, so with maxLength 3 and text "abc", typing "\bxy" gives
    // "abx" and drops the y.
    bool room = maxLength <= 0 || characterCount(text) < size_t(maxLength);
    // Control characters, including newline, tab and DEL, are dropped. A character that is not
    // appended is still stepped over whole, so its remaining bytes are not read as new characters.
    if (c >= 0x20 && c != 0x7F && room) text.append(utf8.substr(i, n));
    i += n;
  }
}

void UiInputField::describe(TypeBuilder<UiInputField>& t) {
  RD_FIELDS(UiInputField, text, placeholder, maxLength, fontSize, color, textColor);
}

RD_COMPONENT(Canvas)
RD_COMPONENT(UiRect)
RD_COMPONENT(UiText)
RD_COMPONENT(UiImage)
RD_COMPONENT(UiCanvasGroup)
RD_COMPONENT(UiButton)
RD_COMPONENT(UiSlider)
RD_COMPONENT(UiDropdown)
RD_COMPONENT(UiInputField)

// ---- alpha tweens ----

TweenRef fadeTo(UiCanvasGroup* group, float alpha, float duration) {
  // A group has an alpha of its own and no colour, so it cannot go through fadeColorAlpha, but it
  // follows the same rules for a null or vanished component.
  if (!group) return {};
  Ref<UiCanvasGroup> r(group);
  return tweenFloat(
      &group->object(), [r] { return r ? r->alpha : 0.0f; },
      [r](float a) {
        if (r) r->alpha = a;
      },
      alpha, duration);
}
TweenRef fadeTo(UiImage* image, float alpha, float duration) {
  return fadeColorAlpha(image, alpha, duration);
}
TweenRef fadeTo(UiText* text, float alpha, float duration) { return fadeColorAlpha(text, alpha, duration); }

RD_FIELD_CODEC(CanvasScale)
RD_FIELD_CODEC(TextAlign)
RD_FIELD_CODEC(UiBinding)
}  // namespace rd
