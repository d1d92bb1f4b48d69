#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "app/bot.h"
#include "app/host.h"
#include "app/input_script.h"
#include "app/offscreen_render.h"
#include "app/session.h"
#include "game/online/OnlineDuel.h"
#ifdef RD_AUDIO_OPENAL
#include "backend/audio/openal_output.h"
#endif
#ifdef RD_NET_BEAST
#include "backend/net/beast_network.h"
#endif
#include "platform/core/content.h"
#include "platform/ui/ui.h"

namespace rd::app {
namespace {
constexpr float kFrame = 1.0f / 60.0f;
// A bot plays until it has moved on from its levels, or this much game time per level at most.
constexpr double kBotSecondsPerLevel = 600;

// Feeds one scripted event to the runtime's input; false (with a message) when it cannot apply.
bool apply(const InputEvent& e, Runtime& rt) {
  Input& in = rt.input();
  switch (e.kind) {
    case InputEvent::Tap:
      in.pointerDown(e.position, e.lead);
      in.pointerUp(e.position);
      break;
    case InputEvent::Down:
      in.pointerDown(e.position, e.lead);
      break;
    case InputEvent::Move:
      in.pointerMove(e.position);
      break;
    case InputEvent::Up:
      in.pointerUp();
      break;
    case InputEvent::KeyPress:
      in.keyDown(e.key);
      break;
    case InputEvent::Type:
      in.textTyped(e.path);
      break;
    case InputEvent::Click: {
      Object* target = rt.find(e.path);
      std::optional<Vec2> centre = target ? screenCenterOf(*target) : std::nullopt;
      if (!centre) {
        std::fprintf(stderr, "error: %s: click %s: %s\n", e.where.c_str(), e.path.c_str(),
                     target ? "not a user interface object" : "no such object");
        return false;
      }
      in.pointerDown(*centre, e.lead);
      in.pointerUp(*centre);
      break;
    }
  }
  return true;
}
// The process ends soon after the picture: it takes the GL context and the driver's threads back
// at once, where tearing them down one by one costs more than the frame drawn in them. Held by a
// global, so that a leak checker sees it reachable.
void leaveToTheEnd(std::unique_ptr<OffscreenRender> render) {
  static auto* held = new std::unique_ptr<OffscreenRender>;
  *held = std::move(render);
}
}  // namespace

int runHeadless(const Options& o) {
  auto wallStart = std::chrono::steady_clock::now();
  std::unique_ptr<FilePrefStore> prefs;
  if (!o.prefsFile.empty()) prefs = openPlayerPrefs(o.prefsFile);
  // Only a run told of a server reaches the network; it then keeps to real time, as a person
  // over there plays in it.
  std::unique_ptr<Network> network;
#ifdef RD_NET_BEAST
  if (!o.online.empty()) network = std::make_unique<BeastNetwork>();
#endif
  const bool realTime = o.sound || network;
  Session session(o, prefs.get(), network.get());
  Runtime& rt = session.runtime();
  session.printer().tellStory = true;
#ifdef RD_AUDIO_OPENAL
  // --sound: through the sound card as well, at the pace of real time so that it sounds as played.
  std::unique_ptr<OpenAlOutput> sound = o.sound ? OpenAlOutput::open() : nullptr;
  session.printer().alsoAudio = sound.get();
#endif

  std::vector<InputEvent> events;
  if (!o.inputFile.empty()) {
    std::vector<std::string> errors;
    events = readInputScript(o.inputFile, errors);
    for (auto& e : errors) std::fprintf(stderr, "error: %s\n", e.c_str());
    if (!errors.empty()) return 2;
    scheduleInputScript(events, kFrame);
  }
  std::optional<Bot> bot;
  if (!o.bot.empty()) {
    std::string botError;
    bot = Bot::named(o.bot, o.seed, botError);
    if (!bot) {
      std::fprintf(stderr, "error: %s\n", botError.c_str());
      return 2;
    }
  }
  // Without a picture nothing is ever drawn: the runtime is told before the scene is made.
  if (!OffscreenRender::wanted(o)) rt.setNeverDrawn();
  if (!session.start()) return 1;
  std::string renderError;
  auto offscreen = OffscreenRender::create(o, rt, wallStart, renderError);
  if (!renderError.empty()) {
    std::fprintf(stderr, "error: %s\n", renderError.c_str());
    return 1;
  }

  double defaultSeconds = bot ? kBotSecondsPerLevel * std::max(1, o.levels) : 10.0;
  int64_t frames =
      o.frames ? *o.frames : int64_t(std::llround((o.seconds ? *o.seconds : defaultSeconds) * 60.0));
  auto loopStart = std::chrono::steady_clock::now();
  double loopGameStart = 0;
  size_t next = 0;
  for (int64_t f = 0; f < frames; ++f) {
    double now = double(f) * kFrame;  // unscaled time at the start of this frame
    while (next < events.size() && events[next].frame <= f)
      if (!apply(events[next++], rt)) return 2;
    if (bot) bot->beforeFrame(rt, session.printer().completed + session.printer().failed);
    bool botDone = bot && o.levels > 0 && bot->movedOn() >= o.levels;
    bool last = f == frames - 1 || botDone;
    if (offscreen) offscreen->beforeFrame(last);
    rt.frame(kFrame);
    if (offscreen) offscreen->afterFrame(last);
    if (realTime) std::this_thread::sleep_until(wallStart + std::chrono::microseconds(int64_t(now * 1e6)));
    // Content that failed to build leaves nothing to play: the run ends as failed at once.
    if (botDone || !rt.contentErrors().empty()) frames = f + 1;
    // The speedup leaves out the first frame: it spawns the first level and draws its pictures once.
    if (f == 0) {
      loopStart = std::chrono::steady_clock::now();
      loopGameStart = rt.time().time;
    }
  }
  double loopWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - loopStart).count();

  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  nlohmann::ordered_json summary;
  summary["frames"] = frames;
  summary["game_seconds"] = std::round(rt.time().time * 1000.0) / 1000.0;
  summary["wall_seconds"] = std::round(wall * 1000.0) / 1000.0;
  summary["physics_steps"] = rt.physicsSteps();
  summary["objects"] = rt.objectCount();
  summary["log_lines"] = session.printer().lines;
  summary["analytics_events"] = session.printer().events;
  summary["haptics"] = session.printer().impacts;
  summary["sounds"] = session.printer().sounds;
  summary["levels_completed"] = session.printer().completed;
  summary["levels_failed"] = session.printer().failed;
  summary["level"] = rt.prefs().getInt("Level");
  summary["results"] = session.printer().results.json();
  if (!rt.contentErrors().empty()) summary["content_errors"] = rt.contentErrors();
  if (!o.online.empty()) {
    // Online: whether the last duel was against a person (its finish came from the server) and
    // who won it.
    auto* match = dynamic_cast<OnlineDuel*>(instanceOf<RemoteMatch>(rt).get());
    const bool person = match && match->lastAgainstPerson;
    summary["opponent"] = person ? "person" : "game";
    if (person) summary["opponent_nick"] = match->lastOpponentNick;
    const nlohmann::ordered_json& results = summary["results"];
    if (!results.empty()) summary["winner"] = results.back()["won"].get<bool>() ? "you" : "opponent";
  }
  // Game time simulated per second of wall time in the frame loop.
  summary["speedup"] = std::round((rt.time().time - loopGameStart) / std::max(loopWall, 1e-6));
  if (offscreen && !offscreen->finish(summary, renderError)) {
    std::fprintf(stderr, "error: %s\n", renderError.c_str());
    return 1;
  }
  std::printf("%s\n", summary.dump().c_str());
  if (offscreen) leaveToTheEnd(std::move(offscreen));
  for (const std::string& e : rt.contentErrors()) std::fprintf(stderr, "error: %s\n", e.c_str());
  return rt.contentErrors().empty() ? 0 : 1;
}

}  // namespace rd::app
