// runner_pilot.h — the bot's hands on a runner level: it keeps a finger on the screen and steers
// through the gaps of the walls ahead, and presses up or down a moment before a barrel or a low
// bar, as a player would. It reads where the obstacles are from the level; everything it does
// reaches the game as pointer and key input.
//
//   RunnerPilot pilot;
//   if (pilot.play(rt, aimFor)) return;   // a runner level: this frame's input is queued
//
// aimFor is asked once per obstacle (a whole wall, not each of its sides) whether to clear it (a
// skill draw); a pilot that never aims still holds its lane and stumbles at the first obstacle.
// It keeps steering through a stumble; after one every obstacle is judged afresh: the one it hit is
// still ahead.
//
// A human pilot (RunnerPilot(model, seed)) plays like a person instead and ignores aimFor: it
// notices an obstacle only once it is revealed and on screen, acts on it one reaction time later,
// presses jump or slide early or late by its timing error, and steers for a gap off by a sideways
// error of the same spread; all drawn per obstacle from its own random numbers, so one seed plays
// one way.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/human_model.h"
#include "platform/core/math.h"
#include "platform/core/plain_function.h"
#include "platform/core/ref.h"

namespace rd {
class Runtime;
class Object;
class RunnerObstacle;
class RunnerMotion;
class AnimationSystem;
class SidewaysSteering;
class SplineFollower;
class SplinePlayerController;
class BoxCollider;
}  // namespace rd

namespace rd::app {

class RunnerPilot {
 public:
  using AimFor = PlainFunction<bool()>;
  RunnerPilot() = default;
  RunnerPilot(const HumanModel& model, uint64_t seed)
      : human_(model), random_(seed * 0x9E3779B97F4A7C15u + 31) {}
  // Plays this frame when the current level is a runner level and the game runs; false otherwise.
  bool play(Runtime& rt, const AimFor& aimFor);
  // Lifts the finger if it is down (before the bot taps a button).
  void release(Runtime& rt);

 private:
  struct Extent {
    float minX, maxX, minZ, maxZ;
  };
  // A part of an obstacle (a barrel, one side of a wall), looked up again only when the scene's
  // objects change: the obstacle it belongs to and its trigger box, whose world extent is kept
  // while the part's pose and the box stay as they are.
  struct Part {
    RunnerObstacle* part;
    Object* obstacle;
    const BoxCollider* box;
    bool extentKnown = false;
    uint64_t poseVersion = 0;
    Vec3 center{}, size{};
    Extent extent{};
    // The box's extent in world x and z; false without a box.
    bool worldExtent(Extent& e);
  };
  // The runner's components that the pilot reads, looked up again only when the scene changes.
  struct Runner {
    Object* object = nullptr;
    uint64_t version = 0;  // the hierarchy version they were found at
    RunnerMotion* motion = nullptr;
    AnimationSystem* gate = nullptr;
    SidewaysSteering* sideways = nullptr;
    SplineFollower* follower = nullptr;
    SplinePlayerController* spline = nullptr;
    bool joystick = false, swipe = false;
  };
  struct Seen {
    Ref<Object> obstacle;  // a whole obstacle: a wall's two sides are one
    bool aim = false;
    bool pressed = false;
    double actAt = 0;      // a human's: the game time it acts from, once it has reacted
    float pressError = 0;  // a human's press timing error, seconds (early below zero)
    float steerError = 0;  // a human's sideways error when it steers for a gap, world units
  };
  const Runner& runnerOf(Object& o);
  void findParts(Runtime& rt);
  Seen& seen(const Part& p, const AimFor& aimFor);
  // The obstacle of p as the pilot acts on it now, or nullptr: a human's only once it has reacted.
  Seen* ready(const Part& p, const AimFor& aimFor);
  // A human notices what is revealed and on screen.
  void look(Runtime& rt, const AimFor& aimFor);
  void restartAfterStumble();
  float targetX(const Runner& runner, float x, const AimFor& aimFor);
  void steer(Runtime& rt, const Runner& runner, float x, float target);

  Runner runner_;
  std::vector<Part> parts_;
  const Runtime* partsOf_ = nullptr;
  uint64_t partsVersion_ = 0;  // the hierarchy version parts_ was found at
  std::vector<Part*> live_;    // this frame's active parts
  std::vector<Extent> walls_, blocking_;
  std::vector<Seen> seen_;
  bool fingerDown_ = false, wasStumbled_ = false;
  Vec2 downAt_, finger_;
  std::optional<HumanModel> human_;
  Random random_;
  double now_ = 0;
  float lastZ_ = 0, speed_ = 0;
  float rowAhead_ = 1e9f;  // how far ahead the nearest row of walls the pilot steers round starts  // the
                           // runner's forward speed as it looks from frame to frame
};

}  // namespace rd::app
