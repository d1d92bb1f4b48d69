// bot.h — a stand-in player for the headless host: answers the lobby's start panel when it is up
// (taps the nickname field, types its own nickname "RingBot", taps play), taps tap-to-play, times
// its taps on the timing bar like a person would (a reaction delay, then a tap in or out of the
// green band), presses next after a win and retry after a loss.
//
//   std::optional<Bot> bot = Bot::named("casual", seed, error);
//   for (;;) { bot.beforeFrame(rt, printer.completed + printer.failed); rt.frame(1 / 60.f); ... }
//
// The skill is the chance, 0..1, that a tap on the bar lands in the green band, or that the runner
// clears an obstacle; a negative skill never taps the bar and never touches a runner level (it still
// starts each level and presses next or retry). Such a bot reads the game's state to decide when
// to tap. A human bot (newcomer, casual, expert: app/human_model.h) instead plays by eye, with a
// person's reaction times and timing errors: the bar as app/human_tapper.h says, runner levels as
// the pilot's human mode (app/runner_pilot.h). Everything a bot does reaches the game as pointer
// input. Its own random numbers are seeded apart from the game's, so a run is the same for one seed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/human_model.h"
#include "app/human_tapper.h"
#include "app/runner_pilot.h"
#include "platform/core/random.h"

namespace rd {
class Runtime;
}

namespace rd::app {

class Bot {
 public:
  static constexpr float kNeverTaps = -1;
  // "perfect" (skill 1), "none" (never taps the bar), a skill from 0 to 1, or a human model
  // ("newcomer", "casual", "expert"); nullopt with a message.
  static std::optional<Bot> named(const std::string& text, uint64_t seed, std::string& error);

  Bot(float skill, uint64_t seed);
  Bot(const HumanModel& model, uint64_t seed);
  // Looks at the game as the last frame left it and queues this frame's tap, if any.
  // finishedLevels: levels completed or failed so far.
  void beforeFrame(Runtime& rt, int finishedLevels);
  // How many times the bot has moved on after a finished level (next or retry).
  int movedOn() const { return movedOn_; }
  // Runner levels played as a person of this model would, not by the skill's draws.
  void playRunnerAs(const HumanModel& model) { pilot_ = RunnerPilot(model, seed_); }

 private:
  void playBar(Runtime& rt);
  void tap(Runtime& rt, float x, float y, float lead = 0);
  bool tapObject(Runtime& rt, const Object* o);
  // True while the lobby's start panel is up: one step of answering it per call.
  bool answerStartPanel(Runtime& rt);
  bool tapButton(Runtime& rt, bool next);

  float skill_;
  uint64_t seed_;
  Random random_;
  double now_ = 0;
  // The armed bar: when the bot noticed it, how long it waits before tapping, and what it aims for.
  bool armedSeen_ = false;
  double tapAfter_ = 0;
  bool aimForBand_ = false;
  int handledLevels_ = 0;  // finished levels the bot has moved on from
  double finishSeenAt_ = -1;
  double startAfter_ = -1;
  int movedOn_ = 0;
  RunnerPilot pilot_;               // runner levels
  std::optional<HumanTapper> eye_;  // a human bot's eye on the bar
};

}  // namespace rd::app
