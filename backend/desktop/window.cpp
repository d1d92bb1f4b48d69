/*
 * Opens the GLFW window with its GL context and turns GLFW's events into one WindowInput per poll.
 * The static callbacks run inside glfwPollEvents() and find the object through the window's user
 * pointer. They gather events in pending_, which poll() hands over and empties, while focused_ is
 * a state that lasts from poll to poll. create() leaves the context current for the renderer made
 * after it.
 */
#include "backend/desktop/window.h"

#include <algorithm>

#include "backend/gl/renderer.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace rd {

std::unique_ptr<GameWindow> GameWindow::create(const WindowOptions& o, std::string& error) {
  glfwSetErrorCallback(nullptr);
  if (!glfwInit()) {
    error = "cannot start GLFW (no display?)";
    return nullptr;
  }
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  // From here on a failure returns through the destructor, which shuts GLFW down again.
  std::unique_ptr<GameWindow> w(new GameWindow);
  auto open = [&](int samples) {
    glfwWindowHint(GLFW_SAMPLES, samples);
    w->window_ = glfwCreateWindow(o.width, o.height, o.title.c_str(), nullptr, nullptr);
    if (w->window_) glfwMakeContextCurrent(w->window_);
    return w->window_ != nullptr;
  };
  bool opened = open(o.samples < 0 ? 4 : o.samples);
  // Which rasterizer draws is known only once a context exists; reopen without samples if it is
  // the CPU.
  if (opened && o.samples < 0 && defaultSamples() == 0) {
    glfwDestroyWindow(w->window_);
    opened = open(0);
  }
  if (!opened) {
    const char* why = nullptr;
    // GLFW owns this text and frees it by glfwTerminate() at the latest, so it is copied into
    // error before w is destroyed.
    glfwGetError(&why);
    error = std::string("cannot open a GL 3.3 window: ") + (why ? why : "unknown reason");
    w->window_ = nullptr;
    return nullptr;
  }
  // The callbacks get this raw pointer back, so the GameWindow must stay at its address while the
  // window lives.
  glfwSetWindowUserPointer(w->window_, w.get());
  glfwSetKeyCallback(w->window_, onKey);
  glfwSetMouseButtonCallback(w->window_, onMouseButton);
  glfwSetCharCallback(w->window_, onChar);
  glfwSetWindowFocusCallback(w->window_, onFocus);
  glfwSwapInterval(o.vsync ? 1 : 0);
  return w;
}

GameWindow::~GameWindow() {
  if (window_) glfwDestroyWindow(window_);
  // Ends GLFW for the whole process, so two GameWindows cannot live side by side.
  glfwTerminate();
}

void GameWindow::onKey(GLFWwindow* win, int key, int, int action, int) {
  auto* self = static_cast<GameWindow*>(glfwGetWindowUserPointer(win));
  // Held Backspace repeats, as it does in any text field.
  if (key == GLFW_KEY_BACKSPACE && action != GLFW_RELEASE) self->pending_.typed += '\b';
  if (action != GLFW_PRESS) return;
  if (key == GLFW_KEY_ESCAPE) glfwSetWindowShouldClose(win, GLFW_TRUE);
  // GLFW sends no character event for Enter or Backspace, so onKey() adds them to the typed text
  // itself, in order with what onChar() appends.
  if (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) self->pending_.typed += '\n';
  self->pending_.keysPressed.push_back(key);
}

void GameWindow::onChar(GLFWwindow* win, unsigned int cp) {
  auto* self = static_cast<GameWindow*>(glfwGetWindowUserPointer(win));
  std::string& out = self->pending_.typed;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | cp >> 6);
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // For U+20AC the top bits are 2, giving E2; the middle six are 02, giving 82; the last six are
    // 2C, giving AC.
    out += char(0xE0 | cp >> 12);
    out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x110000) {
    out += char(0xF0 | cp >> 18);
    out += char(0x80 | (cp >> 12 & 0x3F));
    out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

void GameWindow::onMouseButton(GLFWwindow* win, int button, int action, int) {
  auto* self = static_cast<GameWindow*>(glfwGetWindowUserPointer(win));
  if (button != GLFW_MOUSE_BUTTON_LEFT) return;
  // Edges are kept until the next poll, so a click shorter than a frame still counts.
  if (action == GLFW_PRESS && !self->pending_.pointerPressed) {
    self->pending_.pointerPressed = true;
    self->pressedAt_ = glfwGetTime();
  }
  if (action == GLFW_RELEASE) self->pending_.pointerReleased = true;
}

void GameWindow::onFocus(GLFWwindow* win, int focused) {
  static_cast<GameWindow*>(glfwGetWindowUserPointer(win))->focused_ = focused == GLFW_TRUE;
}

WindowInput GameWindow::poll() {
  double polled = glfwGetTime();
  glfwPollEvents();
  WindowInput in = std::move(pending_);
  // Moving leaves plain flags as they were, so without this reset a press would be reported again
  // at the next poll.
  pending_ = {};
  // The lead runs from the start of the previous poll to the handling of the press: 10.000 and
  // 10.012 give 0.012 seconds.
  if (in.pointerPressed && lastPolled_ > 0)
    in.pointerPressLead = float(std::max(0.0, pressedAt_ - lastPolled_));
  lastPolled_ = polled;
  double cx = 0, cy = 0;
  int ww = 1, wh = 1;
  glfwGetCursorPos(window_, &cx, &cy);
  glfwGetWindowSize(window_, &ww, &wh);
  float sx = float(framebufferWidth()) / float(std::max(ww, 1)),
        sy = float(framebufferHeight()) / float(std::max(wh, 1));
  // Window coordinates become framebuffer pixels counted from the bottom: in a 540x960 window with
  // a 1080x1920 framebuffer, the cursor at (100, 60) becomes (200, 1800).
  in.pointer = {float(cx) * sx, float(wh - cy) * sy};
  in.pointerHeld = glfwGetMouseButton(window_, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
  in.focused = focused_;
  return in;
}

void GameWindow::present() { glfwSwapBuffers(window_); }

bool GameWindow::closeRequested() const { return glfwWindowShouldClose(window_); }

// Asked of GLFW on each call, so a resize shows up without a callback.
int GameWindow::framebufferWidth() const {
  int w = 0, h = 0;
  glfwGetFramebufferSize(window_, &w, &h);
  return w;
}

int GameWindow::framebufferHeight() const {
  int w = 0, h = 0;
  glfwGetFramebufferSize(window_, &w, &h);
  return h;
}

}  // namespace rd
