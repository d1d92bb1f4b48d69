// runner_pilot.h — the bot's hands on a runner level: it keeps a finger on the screen and steers
// through the gaps of the walls ahead, and presses up or down a moment before a barrel or a low
// bar, as a player would. It reads where the obstacles are from the level; everything it does
// reaches the game as pointer and key input.
//
//   RunnerPilot pilot;
//   if (pilot.play(rt, aimFor)) return;   // a runner level: this frame's input is queued
//
// aimFor is asked once per obstacle (a whole wall, not each of its sides) whether to clear it (a
// skill draw); a pilot that never aims still holds its lane and runs into the first obstacle.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace rd {
class Runtime;
class Object;
class RunnerObstacle;
}  // namespace rd

namespace rd::app {

class RunnerPilot {
 public:
  // Plays this frame when the current level is a runner level and the game runs; false otherwise.
  bool play(Runtime& rt, const std::function<bool()>& aimFor);
  // Lifts the finger if it is down (before the bot taps a button).
  void release(Runtime& rt);

 private:
  struct Seen {
    Ref<Object> obstacle;  // a whole obstacle: a wall's two sides are one
    bool aim = false;
    bool pressed = false;
  };
  Seen& seen(RunnerObstacle* o, const std::function<bool()>& aimFor);
  float targetX(Object& runner, float x, const std::function<bool()>& aimFor);
  void steer(Runtime& rt, Object& runner, float x, float target);

  std::vector<Seen> seen_;
  bool fingerDown_ = false;
  Vec2 downAt_, finger_;
};

}  // namespace rd::app
