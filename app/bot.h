// bot.h — a stand-in player for the headless host: answers the lobby's start panel when it is up
// (taps the nickname field, types its own nickname "RingBot", taps play), taps tap-to-play, times
// its taps on the timing bar like a person would (a reaction delay, then a tap in or out of the
// green band), presses next after a win and retry after a loss.
//
//   Bot bot(*skill, seed);
//   for (;;) { bot.beforeFrame(rt, printer.completed + printer.failed); rt.frame(1 / 60.f); ... }
//
// The skill is the chance, 0..1, that a tap on the bar lands in the green band, or that the runner
// clears an obstacle; a negative skill never taps the bar and never touches a runner level (it still
// starts each level and presses next or retry). The bot reads the
// game's state only to decide when to tap; everything it does reaches the game as pointer input.
// Its own random numbers are seeded apart from the game's, so a run is the same for one seed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/human_model.h"
#include "app/runner_pilot.h"
#include "platform/core/random.h"

namespace rd {
class Runtime;
}

namespace rd::app {

class Bot {
 public:
  static constexpr float kNeverTaps = -1;
  // "perfect" = 1, "none" = never taps the bar, or a number from 0 to 1; nullopt with a message.
  static std::optional<float> parseSkill(const std::string& text, std::string& error);

  Bot(float skill, uint64_t seed);
  // Looks at the game as the last frame left it and queues this frame's tap, if any.
  // finishedLevels: levels completed or failed so far.
  void beforeFrame(Runtime& rt, int finishedLevels);
  // How many times the bot has moved on after a finished level (next or retry).
  int movedOn() const { return movedOn_; }
  // Runner levels played as a person of this model would, not by the skill's draws.
  void playRunnerAs(const HumanModel& model) { pilot_ = RunnerPilot(model, seed_); }

 private:
  void playBar(Runtime& rt);
  void tap(Runtime& rt, float x, float y);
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
  RunnerPilot pilot_;  // runner levels
};

}  // namespace rd::app
