#include "backend/web/web_input.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>

#include "backend/web/page.h"

namespace rd {

namespace {
// "KeyC" -> "C", "Digit1" -> "1", "ArrowUp" -> "Up"; other codes keep their name ("Space", "Enter").
Key keyFromCode(const char* code) {
  for (const char* prefix : {"Key", "Digit", "Arrow", "Numpad"}) {
    size_t n = std::strlen(prefix);
    if (std::strncmp(code, prefix, n) == 0 && code[n]) return keyFromName(code + n);
  }
  return keyFromName(code);
}
}  // namespace

PageInput::PageInput(Input& input, const char* canvasSelector) : input_(input), canvas_(canvasSelector) {
  listen(true);
}

PageInput::~PageInput() { listen(false); }

// Registers the handlers, or removes them. Mouse releases and keys are heard on the whole window, so
// a drag that ends outside the canvas still lets go.
void PageInput::listen(bool on) {
  void* self = on ? this : nullptr;
  auto touch = on ? onTouch : nullptr;
  auto mouse = on ? onMouse : nullptr;
  emscripten_set_touchstart_callback(canvas_, self, EM_FALSE, touch);
  emscripten_set_touchmove_callback(canvas_, self, EM_FALSE, touch);
  emscripten_set_touchend_callback(canvas_, self, EM_FALSE, touch);
  emscripten_set_touchcancel_callback(canvas_, self, EM_FALSE, touch);
  web::holdTouches(canvas_, on);
  emscripten_set_mousedown_callback(canvas_, self, EM_FALSE, mouse);
  emscripten_set_mousemove_callback(canvas_, self, EM_FALSE, mouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, mouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, on ? onKey : nullptr);
}

void PageInput::setCanvasSize(double cssWidth, double cssHeight, int pixelWidth, int pixelHeight) {
  scaleX_ = cssWidth > 0 ? float(pixelWidth / cssWidth) : 1;
  scaleY_ = cssHeight > 0 ? float(pixelHeight / cssHeight) : 1;
  height_ = float(pixelHeight);
}

Vec2 PageInput::toPixels(long cssX, long cssY) const {
  return {float(cssX) * scaleX_, height_ - float(cssY) * scaleY_};
}

float PageInput::leadOf(double eventMs) const {
  // An event stamped before the frame began (queued while it ran) landed on the picture shown then.
  return frameMs_ > 0 ? float(std::max(0.0, eventMs - frameMs_) / 1000.0) : 0.0f;
}

int PageInput::onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  auto& self = *static_cast<PageInput*>(user);
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    Vec2 p = self.toPixels(t.targetX, t.targetY);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      if (self.finger_ >= 0) continue;
      self.finger_ = t.identifier;
      self.input_.pointerDown(p, self.leadOf(e->timestamp));
    } else if (t.identifier == self.finger_) {
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        self.input_.pointerMove(p);
      } else {
        // A touch the browser took over (a system gesture, too many fingers) is no tap.
        if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL)
          self.input_.pointerCancel();
        else
          self.input_.pointerUp(p);
        self.finger_ = -1;
        if (self.onRelease) self.onRelease(p);
      }
    }
  }
  return EM_FALSE;  // holdTouches cancels what can be cancelled
}

int PageInput::onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  auto& self = *static_cast<PageInput*>(user);
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    self.input_.pointerMove(self.toPixels(e->targetX, e->targetY));
  } else if (e->button == 0 && type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    self.mouseHeld_ = true;
    self.input_.pointerDown(self.toPixels(e->targetX, e->targetY), self.leadOf(e->timestamp));
  } else if (e->button == 0 && self.mouseHeld_) {  // the window's mouseup: the last canvas position stands
    self.mouseHeld_ = false;
    self.input_.pointerUp();
    if (self.onRelease) self.onRelease(self.toPixels(e->targetX, e->targetY));
  }
  return EM_FALSE;
}

int PageInput::onKey(int, const EmscriptenKeyboardEvent* e, void* user) {
  if (e->ctrlKey || e->altKey || e->metaKey || web::keyboardShown()) return EM_FALSE;
  Key k = keyFromCode(e->code);
  if (k == Key::None) return EM_FALSE;
  if (!e->repeat) static_cast<PageInput*>(user)->input_.keyDown(k);
  return EM_TRUE;
}

}  // namespace rd
