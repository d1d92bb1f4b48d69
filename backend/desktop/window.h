// window.h — the game's desktop window: GLFW, a GL 3.3 core context, the mouse as the finger.
//
// Portrait by default, resizable and high-DPI aware: sizes given to the window are screen
// coordinates, everything read back (framebuffer size, pointer position) is framebuffer pixels, the
// unit the renderer and the user interface work in. The pointer's origin is the bottom-left corner,
// x right, y up. Mouse button 0 (the left button) is the finger.
//
//   auto window = GameWindow::create({}, error);
//   while (!window->closeRequested()) {
//     WindowInput in = window->poll();
//     ... frame ... renderer->render(frame, window->framebufferWidth(), window->framebufferHeight());
//     window->present();
//   }
//
// Closing the window (or Escape) sets closeRequested; nothing is torn down until the window object
// is destroyed, which also ends GLFW.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

struct GLFWwindow;

namespace rd {

struct WindowOptions {
  std::string title = "Ring Duel";
  int width = 540, height = 960;  // screen coordinates
  bool vsync = true;
  int samples = -1;  // multisampling; -1 for defaultSamples() (backend/gl/renderer.h)
};

struct WindowInput {
  Vec2 pointer;
  bool pointerHeld = false;
  bool pointerPressed = false;  // went down since the previous poll
  // Seconds from the previous poll to that press, as its callback read the clock (glfwGetTime).
  // GLFW hands events over inside glfwPollEvents, so this is when the poll saw the press, not
  // when the button went down: at most a frame late, never early.
  float pointerPressLead = 0;
  bool pointerReleased = false;  // went up since the previous poll
  std::vector<int> keysPressed;  // GLFW key codes, in the order pressed
  std::string typed;             // UTF-8 text typed; '\b' for Backspace, '\n' for Enter
  bool focused = true;           // false from the window losing the keyboard focus until it is back
};

class GameWindow {
 public:
  // nullptr with a message when there is no display or no suitable GL.
  static std::unique_ptr<GameWindow> create(const WindowOptions& options, std::string& error);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  WindowInput poll();
  void present();
  bool closeRequested() const;
  int framebufferWidth() const;
  int framebufferHeight() const;

 private:
  GameWindow() = default;
  static void onKey(GLFWwindow* w, int key, int scancode, int action, int mods);
  static void onMouseButton(GLFWwindow* w, int button, int action, int mods);
  static void onChar(GLFWwindow* w, unsigned int codepoint);
  static void onFocus(GLFWwindow* w, int focused);

  GLFWwindow* window_ = nullptr;
  WindowInput pending_;
  double pressedAt_ = 0;   // glfwGetTime() of the first press since the previous poll
  double lastPolled_ = 0;  // glfwGetTime() at the start of the previous poll
  // Only a reported loss counts: a window a bare X server never focuses still plays.
  bool focused_ = true;
};

}  // namespace rd
