// web_input.h — the browser's touch, mouse and keyboard, fed into the game's Input.
//
// The first finger on the canvas is the pointer; further fingers are ignored until it lifts. The
// left mouse button is the pointer too (a release outside the canvas still counts). Keys come from
// the whole window, by physical position ("KeyC" is Key::C whatever the layout), without repeats;
// keys with Ctrl, Alt or Meta and keys the game has no name for stay with the browser (reload,
// zoom, developer tools), and so do all keys while the page's text input has the focus.
//
//   rd::PageInput input(runtime.input(), "#canvas");
//   input.setCanvasSize(cssWidth, cssHeight, pixelWidth, pixelHeight);   // after each resize
//
// Touches are handled (and their default actions prevented where the browser allows it), so the
// browser sends no imitation mouse events after a tap and a tap is exactly one press; a touch the
// browser cancels is no tap. It cannot see touches that start outside the canvas.
#pragma once

#include <functional>

#include "platform/core/input.h"

struct EmscriptenTouchEvent;
struct EmscriptenMouseEvent;
struct EmscriptenKeyboardEvent;

namespace rd {

class PageInput {
 public:
  // Listens from now until destruction; input must outlive this object.
  PageInput(Input& input, const char* canvasSelector);
  ~PageInput();
  PageInput(const PageInput&) = delete;
  PageInput& operator=(const PageInput&) = delete;

  // Event positions arrive in CSS pixels from the canvas's top-left; the game wants drawing-buffer
  // pixels from the bottom-left.
  void setCanvasSize(double cssWidth, double cssHeight, int pixelWidth, int pixelHeight);
  // The moment a frame starts, in the page's clock (performance.now(), ms): a press carries how long
  // after it the finger landed, from the event's own timeStamp (Input::pointerPressLead).
  void frameStarted(double nowMs) { frameMs_ = nowMs; }
  // Called inside the browser's own event handler when the pointer goes up (at its pixel), for
  // what only a user's gesture may do, such as raising the phone's keyboard.
  std::function<void(Vec2)> onRelease;

 private:
  void listen(bool on);
  static int onTouch(int type, const EmscriptenTouchEvent* e, void* self);
  static int onMouse(int type, const EmscriptenMouseEvent* e, void* self);
  static int onKey(int type, const EmscriptenKeyboardEvent* e, void* self);
  Vec2 toPixels(long cssX, long cssY) const;
  float leadOf(double eventMs) const;

  Input& input_;
  const char* canvas_;
  int finger_ = -1;  // identifier of the touch that is the pointer, -1 when none
  bool mouseHeld_ = false;
  double frameMs_ = 0;  // the last frame's start; 0 before the first
  float scaleX_ = 1, scaleY_ = 1, height_ = 0;
};

}  // namespace rd
