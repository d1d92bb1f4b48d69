// The window host: plays the game in a GLFW window, the mouse as the finger. Frames follow the
// display (vsync) and the game's target frame rate; game time advances by the measured frame time,
// capped so that a stall (a dragged window) does not fling everything forward. While the window has
// lost the focus the game and its sound stand still; a level that was running then waits under a
// "Tap to resume" card for a click, which the game itself never sees (app/page_pause.h).
#include "backend/desktop/window.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "app/frame_stats.h"
#include "app/host.h"
#include "app/options.h"
#include "app/page_pause.h"
#include "app/resume_card.h"
#include "app/session.h"
#include "backend/audio/openal_output.h"
#include "backend/files/posix_files.h"
#include "backend/gl/renderer.h"
#include "backend/net/beast_network.h"
#include "game/flow/GameManager.h"
#include "platform/render/render.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace rd::app {

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kMaxFrameSeconds = 0.1f;

// Ctrl+C or a termination request closes the window like its close button: the loop ends cleanly.
volatile std::sig_atomic_t g_stop = 0;
void requestStop(int) { g_stop = 1; }

Key keyOf(int glfwKey) {
  if (glfwKey >= GLFW_KEY_A && glfwKey <= GLFW_KEY_Z) return Key(int(Key::A) + glfwKey - GLFW_KEY_A);
  if (glfwKey >= GLFW_KEY_0 && glfwKey <= GLFW_KEY_9) return Key(int(Key::Num0) + glfwKey - GLFW_KEY_0);
  switch (glfwKey) {
    case GLFW_KEY_SPACE:
      return Key::Space;
    case GLFW_KEY_UP:
      return Key::Up;
    case GLFW_KEY_DOWN:
      return Key::Down;
    case GLFW_KEY_LEFT:
      return Key::Left;
    case GLFW_KEY_RIGHT:
      return Key::Right;
    case GLFW_KEY_ENTER:
      return Key::Enter;
    case GLFW_KEY_ESCAPE:
      return Key::Escape;
    default:
      return Key::None;
  }
}

void feed(Input& in, const WindowInput& w) {
  if (w.pointerPressed) in.pointerDown(w.pointer, w.pointerPressLead);
  in.pointerMove(w.pointer);
  if (w.pointerReleased) in.pointerUp(w.pointer);
  for (int k : w.keysPressed)
    if (Key key = keyOf(k); key != Key::None) in.keyDown(key);
  in.textTyped(w.typed);
}

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

int runWindow(const Options& o) {
  Clock::time_point started = Clock::now();
  std::string error;
  auto window = GameWindow::create({.width = o.width, .height = o.height}, error);
  if (!window) {
    std::fprintf(stderr, "ringduel: %s (try --headless)\n", error.c_str());
    return 1;
  }
  auto renderer = GlRenderer::create(error);
  if (!renderer) {
    std::fprintf(stderr, "ringduel: renderer: %s\n", error.c_str());
    return 1;
  }
  auto prefs = openPlayerPrefs(o.prefsFile.empty() ? defaultPrefsPath() : o.prefsFile);
  std::unique_ptr<OpenAlOutput> sound = OpenAlOutput::open();
  BeastNetwork network;  // opened only while online play is on and a server is known
  Session session(o, prefs.get(), &network);
  session.printer().alsoAudio = sound.get();
  Runtime& rt = session.runtime();
  if (!session.start()) return 1;
  RenderSystem* system = rt.facility<RenderSystem>();
  system->setCapture(true);

  std::signal(SIGINT, requestStop);
  std::signal(SIGTERM, requestStop);
  FrameStats stats;
  PagePause pause;
  RenderFrame still;  // the last picture with the card over it
  Clock::time_point last = Clock::now();
  // Content that failed to build while playing would leave the game stuck where it was: it ends.
  while (!window->closeRequested() && !g_stop && rt.contentErrors().empty()) {
    Clock::time_point frameStart = Clock::now();
    WindowInput in = window->poll();
    int w = window->framebufferWidth(), h = window->framebufferHeight();
    pause.setBlurred(!in.focused, GameManager::running(rt));
    if (sound) sound->setPaused(pause.paused());
    if (pause.paused()) {
      // The click on the card resumes on its release, so neither half reaches the game.
      if (in.pointerReleased) pause.tapped();
      still = system->frame();
      if (pause.waitsForTap()) drawResumeCard(still.screen, rt.screenSize());
      renderer->render(still, w, h);
      window->present();
      last = frameStart;  // no game time passes while paused
      std::this_thread::sleep_until(frameStart + std::chrono::milliseconds(1000 / 30));
      continue;
    }
    feed(rt.input(), in);
    rt.setScreenSize({float(w), float(h)});
    float dt = std::min(float(msBetween(last, frameStart) / 1000.0), kMaxFrameSeconds);
    last = frameStart;
    rt.frame(dt);
    RenderStats r = renderer->render(system->frame(), w, h);
    window->present();
    if (o.stats) {
      if (stats.empty()) stats.setFirstFrame(msBetween(started, Clock::now()));
      stats.add({msBetween(frameStart, Clock::now()), system->lastBuildMilliseconds(), r.cpuMilliseconds,
                 r.drawCalls, r.triangles});
    }
    // Vsync paces most displays; the game's target frame rate caps faster ones.
    if (int fps = rt.time().targetFrameRate; fps > 0)
      std::this_thread::sleep_until(frameStart + std::chrono::microseconds(1000000 / fps));
  }
  if (o.stats) std::printf("%s\n", nlohmann::ordered_json{{"render", stats.summary()}}.dump().c_str());
  for (const std::string& e : rt.contentErrors()) std::fprintf(stderr, "error: %s\n", e.c_str());
  return rt.contentErrors().empty() ? 0 : 1;
}

}  // namespace rd::app
