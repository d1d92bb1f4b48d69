// web.cpp — the browser host: the game in the page's canvas (web/index.html), one frame per
// animation frame of the browser.
//
// The page sizes the canvas in CSS pixels; the host makes the drawing buffer that size times the
// device pixel ratio, capped and lowered on a slow device (app/pixel_ratio.h). The game works in
// device pixels at the capped ratio like the window does, whatever the buffer came down to; the user
// interface keeps inside the screen's safe insets.
// It measures the canvas at start, after the window's resize events (rotation, zoom, the browser's
// bars) and when the ratio goes down, not every frame: asking the page for a layout each frame costs
// time on a phone. Input is the page's (backend/web/web_input.h), services are the browser's
// (backend/web/web_services.h), the log and analytics also print through stdout to the console.
// The game and its sound stand still while the page is hidden, unfocused or held sideways
// (app/page_pause.h), keeps the screen on while a level runs, and draws again after the browser restores a
// lost WebGL context.
//
// What it cannot do: run when the browser has no WebGL2 (the page says so instead); pace itself
// above the display's refresh rate; keep the screen on where the browser has no wake lock.
//
// Index of this file:
//   [SECTION] The host
//   [SECTION] Page events
//   [SECTION] Frames
//   [SECTION] What the page reads
//   [SECTION] Entry points
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/bot.h"
#include "app/host.h"
#include "app/options.h"
#include "app/page_pause.h"
#include "app/pixel_ratio.h"
#include "app/session.h"
#include "backend/audio/openal_output.h"
#include "backend/gl/renderer.h"
#include "backend/web/page.h"
#include "backend/web/web_input.h"
#include "backend/web/web_network.h"
#include "backend/web/web_services.h"
#include "game/flow/GameManager.h"
#include "platform/audio/audio.h"
#include "platform/core/content.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rd::app {

namespace {

constexpr const char* kCanvas = "#canvas";
// A tab coming back from the background resumes where it was instead of jumping ahead.
constexpr double kMaxFrameSeconds = 0.1;

// [SECTION] The host
class WebHost {
 public:
  // False when the game cannot run; the page then shows why.
  bool start(const Options& options);
  void frame();
  // RGBA of one pixel (x right, y up) of a freshly drawn frame.
  uint32_t readPixel(int x, int y);
  // The live object at path ("Canvas/InGame/LevelText") with its components as JSON; "null" when
  // there is none.
  std::string inspect(const char* path);
  // The UI object at path as the page shows it: [left, top, width, height] in CSS pixels from the
  // canvas's top left; "null" when there is none.
  std::string rectOf(const char* path);
  // Every object active in the scene that carries a component of the named type, as JSON: its path,
  // world position and, with a box collider, the box's world bounds (min, max) and where its centre
  // shows on the canvas in CSS pixels (null behind the camera).
  std::string objectsOf(const char* type);
  // Text typed on the phone's keyboard (UTF-8, '\b' erases, '\n' ends the entry).
  void type(const char* utf8) { session_->runtime().input().textTyped(utf8); }
  double gameSeconds() { return session_->runtime().time().time; }

 private:
  void listenToPage();
  void fitCanvas();
  void draw();
  void followFrameRate(int target);
  void followTextField();
  void openSound();
  bool levelRunning() const;
  // A pause reason came or went: the time away does not count as a frame, and the sound stops or
  // goes on with the game (a hidden page gets no frames, so the page's events call this too).
  void pageChanged() {
    lastSeconds_ = 0;
    if (sound_) sound_->setPaused(pause_.paused());
  }
  static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self);
  static EM_BOOL onFocus(int type, const EmscriptenFocusEvent*, void* self);
  static EM_BOOL onResumeTap(int, const EmscriptenMouseEvent*, void* self);
  static EM_BOOL onContextLost(int, const void*, void* self);
  static EM_BOOL onContextRestored(int, const void*, void* self);

  WebPrefs prefs_;
  WebNetwork network_;  // opened only while online play is on and a server is known
  PageLog log_;
  PageAnalytics analytics_;
  VibrationHaptics haptics_;
  std::unique_ptr<OpenAlOutput>
      sound_;  // opened after the first frame; the browser starts it on the first touch
  std::unique_ptr<Session> session_;
  std::unique_ptr<PageInput> input_;
  std::unique_ptr<GlRenderer> renderer_;  // empty while the WebGL context is lost
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  PixelRatioCap pixelRatio_;
  PagePause pause_;
  bool cardShown_ = false, screenKeptOn_ = false;
  RenderSystem* scene_ = nullptr;  // the runtime's, builds the draw list each frame
  std::unique_ptr<Bot> bot_;       // ?bot=SKILL: plays instead of the player
  int width_ = 0, height_ = 0;
  double cssWidth_ = 0;  // the canvas's width in CSS pixels, as last measured
  double lastSeconds_ = 0;
  int frameInterval_ = 1;  // display refreshes per game frame
  bool shown_ = false;
  bool typing_ = false;  // a text field had the keyboard after the last frame
  bool resized_ = true;  // the canvas may have changed size since it was last measured
  bool soundOpened_ = false;
};

bool WebHost::start(const Options& options) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.alpha = EM_FALSE;
  attributes.antialias = EM_TRUE;  // web/index.html asks for the context first, with these attributes
  // The renderer needs nothing beyond WebGL 2 itself; turning on every extension the browser offers
  // costs 30-50 ms of the first frame in software WebGL.
  attributes.enableExtensionsByDefault = EM_FALSE;
  context_ = emscripten_webgl_create_context(kCanvas, &attributes);
  if (context_ <= 0 || emscripten_webgl_make_context_current(context_) != EMSCRIPTEN_RESULT_SUCCESS) {
    web::showFatal("Ring Duel needs WebGL 2, which this browser does not offer.");
    return false;
  }
  // The browser compiles the shaders while the content loads below.
  std::string error;
  renderer_ = GlRenderer::start(error);
  if (!renderer_) {
    web::showFatal("Ring Duel cannot draw here: " + error);
    return false;
  }

  if (!options.bot.empty()) {
    std::string why;
    std::optional<Bot> bot = Bot::named(options.bot, options.seed, why);
    if (!bot) {
      web::showFatal(why);
      return false;
    }
    bot_ = std::make_unique<Bot>(std::move(*bot));
  }
  Options o = options;
  if (o.contentRoot.empty()) o.contentRoot = "/content";  // where the site's data package puts it
  for (const char* key : kRisingPrefs) prefs_.keepHighest(key);
  session_ = std::make_unique<Session>(o, &prefs_, &network_);
  session_->printer().alsoLog = &log_;
  session_->printer().alsoAnalytics = &analytics_;
  session_->printer().alsoHaptics = &haptics_;
  input_ = std::make_unique<PageInput>(session_->runtime().input(), kCanvas);
  // A tap on a text field raises the keyboard in the tap's own handler, where every browser allows it.
  input_->onRelease = [this](Vec2 pixel) {
    UiSystem* ui = session_->runtime().facility<UiSystem>();
    if (UiInputField* field = ui ? ui->fieldAt(pixel) : nullptr)
      web::showKeyboard(field->text, field->maxLength);
  };
  scene_ = session_->runtime().facility<RenderSystem>();
  scene_->setCapture(true);
  // The page may have sized the drawing buffer already (web/index.html): keeping it spares making
  // a new one.
  emscripten_get_canvas_element_size(kCanvas, &width_, &height_);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE,
                                 [](int, const EmscriptenUiEvent*, void* host) {
                                   static_cast<WebHost*>(host)->resized_ = true;
                                   return EM_FALSE;
                                 });
  fitCanvas();
  if (!session_->start()) {
    web::showFatal("Ring Duel could not load its content (the console says why).");
    return false;
  }
  if (!renderer_->ready(error)) {
    web::showFatal("Ring Duel cannot draw here: " + error);
    return false;
  }
  listenToPage();
  return true;
}

void WebHost::listenToPage() {
  emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onFocus);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onFocus);
  emscripten_set_click_callback("#resume", this, EM_FALSE, onResumeTap);
  emscripten_set_webglcontextlost_callback(kCanvas, this, EM_FALSE, onContextLost);
  emscripten_set_webglcontextrestored_callback(kCanvas, this, EM_FALSE, onContextRestored);
}

bool WebHost::levelRunning() const { return GameManager::running(session_->runtime()); }

// [SECTION] Page events
EM_BOOL WebHost::onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
  auto& host = *static_cast<WebHost*>(self);
  host.pause_.setHidden(e->hidden, host.levelRunning());
  host.pageChanged();
  return EM_FALSE;
}

EM_BOOL WebHost::onFocus(int type, const EmscriptenFocusEvent*, void* self) {
  auto& host = *static_cast<WebHost*>(self);
  host.pause_.setBlurred(type == EMSCRIPTEN_EVENT_BLUR, host.levelRunning());
  host.pageChanged();
  return EM_FALSE;
}

EM_BOOL WebHost::onResumeTap(int, const EmscriptenMouseEvent*, void* self) {
  auto& host = *static_cast<WebHost*>(self);
  host.pause_.tapped();
  host.pageChanged();
  return EM_TRUE;
}

// Cancelling the loss is what asks the browser to restore the context later.
EM_BOOL WebHost::onContextLost(int, const void*, void* self) {
  // The GL objects are gone with the context; deleting them now is a no-op the browser allows.
  static_cast<WebHost*>(self)->renderer_.reset();
  return EM_TRUE;
}

// A restored context is empty: a new renderer uploads the meshes and sprites again on first use.
EM_BOOL WebHost::onContextRestored(int, const void*, void* self) {
  auto& host = *static_cast<WebHost*>(self);
  std::string error;
  if (emscripten_webgl_make_context_current(host.context_) == EMSCRIPTEN_RESULT_SUCCESS)
    host.renderer_ = GlRenderer::create(error);
  if (!host.renderer_) web::showFatal("Ring Duel lost its picture and could not get it back: " + error);
  return EM_FALSE;
}

// [SECTION] Frames
// The drawing buffer follows the lowered ratio; the game's screen, input and safe insets stay at the
// layout ratio (the renderer stretches the interface over the buffer).
void WebHost::fitCanvas() {
  resized_ = false;
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  cssWidth_ = cssWidth;
  double ratio = pixelRatio_.ratioFor(emscripten_get_device_pixel_ratio());
  double game = pixelRatio_.layoutRatio();
  int width = std::max(1, int(std::lround(cssWidth * ratio)));
  int height = std::max(1, int(std::lround(cssHeight * ratio)));
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    emscripten_set_canvas_element_size(kCanvas, width, height);
  }
  Vec2 screen{float(std::max(1L, std::lround(cssWidth * game))),
              float(std::max(1L, std::lround(cssHeight * game)))};
  if (screen != session_->runtime().screenSize()) session_->runtime().setScreenSize(screen);
  input_->setCanvasSize(cssWidth, cssHeight, int(screen.x), int(screen.y));
  web::Insets in = web::safeInsets(kCanvas);
  double x = cssWidth > 0 ? screen.x / cssWidth : 1, y = cssHeight > 0 ? screen.y / cssHeight : 1;
  session_->runtime().setSafeInsets({.left = float(in.left * x),
                                     .right = float(in.right * x),
                                     .top = float(in.top * y),
                                     .bottom = float(in.bottom * y)});
}

void WebHost::frame() {
  double now = emscripten_get_now() / 1000.0;
  if (shown_ && !web::codeLoaded()) {
    // The first picture stays until the code it did not run is in: a frame could need any of it.
    // No game time passes meanwhile.
    lastSeconds_ = now;
    return;
  }
  double wall = lastSeconds_ > 0 ? now - lastSeconds_ : 0;
  double dt = wall > 0 ? std::min(wall, kMaxFrameSeconds) : 1.0 / 60.0;
  lastSeconds_ = now;
  input_->frameStarted(now * 1000.0);
  Runtime& rt = session_->runtime();
  bool running = levelRunning();
  pause_.setSideways(web::turnPromptShown(), running);
  if (sound_) sound_->setPaused(pause_.paused());
  if (pause_.waitsForTap() != cardShown_) web::showResumeCard(cardShown_ = pause_.waitsForTap());
  bool awake = !pause_.paused() && running && rt.time().screenNeverSleeps;
  if (awake != screenKeptOn_) web::keepScreenOn(screenKeptOn_ = awake);
  if (pause_.paused()) {
    pageChanged();
    return;  // no game time passes; the canvas keeps the last picture under the page's card
  }
  if (pixelRatio_.frameTook(wall, frameInterval_ / 60.0)) resized_ = true;  // a lower ratio: measure again
  if (resized_) fitCanvas();
  if (bot_) bot_->beforeFrame(rt, session_->printer().completed + session_->printer().failed);
  rt.frame(float(dt));
  if (!rt.contentErrors().empty()) {
    // Content the game refuses while playing would leave it stuck where it is: the page says so.
    for (const std::string& e : rt.contentErrors()) web::consoleWarning("error: " + e);
    web::showFatal("Ring Duel could not load its content (the console says why).");
    emscripten_cancel_main_loop();
    return;
  }
  followTextField();
  draw();
  if (!shown_) {
    shown_ = true;
    web::firstFrameShown();
  } else if (!soundOpened_) {
    openSound();
  }
  followFrameRate(rt.time().targetFrameRate);
}

// Creating the page's audio context takes a good part of a second in some browsers, so it waits until
// the first frame is on screen (nothing is heard before the first touch anyway); the music already
// playing is handed to it then.
void WebHost::openSound() {
  soundOpened_ = true;
  sound_ = OpenAlOutput::open();
  if (!sound_) return;
  sound_->setPaused(pause_.paused());
  session_->printer().alsoAudio = sound_.get();
  session_->runtime().facility<Audio>()->setOutput(&session_->printer());
}

void WebHost::draw() {
  if (renderer_) renderer_->render(scene_->frame(), width_, height_);
}

// The browser paces frames by the display (60 Hz on most phones); a lower target skips refreshes.
void WebHost::followFrameRate(int target) {
  int interval = target > 0 ? std::max(1, int(std::lround(60.0 / target))) : 1;
  if (interval == frameInterval_) return;
  frameInterval_ = interval;
  emscripten_set_main_loop_timing(EM_TIMING_RAF, interval);
}

// The keyboard goes away with the field's focus (Enter, a tap elsewhere, the panel closing).
void WebHost::followTextField() {
  UiSystem* ui = session_->runtime().facility<UiSystem>();
  bool typing = ui && ui->focusedField();
  if (typing_ && !typing) web::hideKeyboard();
  typing_ = typing;
}

// [SECTION] What the page reads
uint32_t WebHost::readPixel(int x, int y) {
  // The browser clears the drawing buffer once a frame is on screen, so draw it again and read
  // before returning to the browser.
  if (!renderer_) return 0;
  draw();
  unsigned char rgba[4] = {};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
}

std::string WebHost::inspect(const char* path) {
  Runtime& rt = session_->runtime();
  Object* o = rt.find(path);
  if (!o) return "null";
  return rt.content().dump(*o).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string WebHost::rectOf(const char* path) {
  Runtime& rt = session_->runtime();
  Object* o = rt.find(path);
  if (!o) return "null";
  ScreenRect r = screenRectOf(*o);
  Vec2 screen = rt.screenSize();
  double css = cssWidth_ > 0 ? cssWidth_ / screen.x : 1;
  return Json::array({r.min.x * css, (screen.y - r.max.y) * css, r.width() * css, r.height() * css}).dump();
}

namespace {

bool hasComponent(const Object& o, std::string_view type) {
  for (const auto& c : o.components())
    if (typeInfoOf(*c).name == type) return true;
  return false;
}

Json vec3(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

// The box's corners in the world, folded into an axis-aligned box.
void worldBounds(const Object& o, const BoxCollider& box, Vec3& lo, Vec3& hi) {
  lo = Vec3{1e30f, 1e30f, 1e30f}, hi = Vec3{-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < 8; ++i) {
    Vec3 corner{i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f};
    Vec3 p = o.transformPoint(box.center +
                              Vec3{corner.x * box.size.x, corner.y * box.size.y, corner.z * box.size.z});
    lo = Vec3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = Vec3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
}

}  // namespace

std::string WebHost::objectsOf(const char* type) {
  Runtime& rt = session_->runtime();
  Vec2 screen = rt.screenSize();
  double css = cssWidth_ > 0 ? cssWidth_ / screen.x : 1;
  const Camera* camera = Camera::main(rt);
  Json out = Json::array();
  std::vector<Object*> todo(rt.roots().begin(), rt.roots().end());
  while (!todo.empty()) {
    Object* o = todo.back();
    todo.pop_back();
    if (!o || !o->activeInHierarchy()) continue;
    for (int i = 0; i < o->childCount(); ++i) todo.push_back(o->child(i));
    if (!hasComponent(*o, type)) continue;
    Json entry = {{"path", o->path()}, {"position", vec3(o->position())}};
    if (const BoxCollider* box = o->get<BoxCollider>()) {
      Vec3 lo, hi;
      worldBounds(*o, *box, lo, hi);
      entry["min"] = vec3(lo);
      entry["max"] = vec3(hi);
      std::optional<Vec2> at = camera ? camera->worldToScreenPoint((lo + hi) * 0.5f) : std::nullopt;
      entry["screen"] = at ? Json::array({at->x * css, (screen.y - at->y) * css}) : Json();
    }
    out.push_back(std::move(entry));
  }
  return out.dump();
}

WebHost* g_host = nullptr;  // lives as long as the page

}  // namespace

// [SECTION] Entry points
int runWindow(const Options& options) {
  auto host = std::make_unique<WebHost>();
  if (!host->start(options)) return 1;
  g_host = host.release();
  // The first frame at once, as soon as the page can show it, rather than an animation frame later.
  g_host->frame();
  // Never returns: the browser calls the frame on each animation frame from now on.
  emscripten_set_main_loop([] { g_host->frame(); }, 0, EM_TRUE);
  return 0;
}

}  // namespace rd::app

// The page's pixel hook (window.ringduel.pixel), for tests: WebGL output cannot be read back from
// JavaScript once the browser has shown it.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t rd_web_read_pixel(int x, int y) {
  return rd::app::g_host ? rd::app::g_host->readPixel(x, y) : 0;
}

// The page's text input (web/index.html) hands each edit over as typed text.
extern "C" EMSCRIPTEN_KEEPALIVE void rd_web_type(const char* utf8) {
  if (rd::app::g_host && utf8) rd::app::g_host->type(utf8);
}

// The game clock for the page's tests (window.ringduel.gameSeconds): scaled seconds since start.
extern "C" EMSCRIPTEN_KEEPALIVE double rd_web_game_seconds() {
  return rd::app::g_host ? rd::app::g_host->gameSeconds() : 0;
}

// The page's layout hook (window.ringduel.rect), for tests. The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* rd_web_rect(const char* path) {
  static std::string json;
  json = rd::app::g_host ? rd::app::g_host->rectOf(path) : "null";
  return json.c_str();
}

// The page's scene hook (window.ringduel.objects), for tests. The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* rd_web_objects(const char* type) {
  static std::string json;
  json = rd::app::g_host ? rd::app::g_host->objectsOf(type) : "[]";
  return json.c_str();
}

// The page's inspector hook (window.ringduel.inspect). The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* rd_web_inspect(const char* path) {
  static std::string json;
  json = rd::app::g_host ? rd::app::g_host->inspect(path) : "null";
  return json.c_str();
}
