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

#include <cstdint>
#include <vector>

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
  };
  const Runner& runnerOf(Object& o);
  void findParts(Runtime& rt);
  Seen& seen(const Part& p, const AimFor& aimFor);
  float targetX(const Runner& runner, float x, const AimFor& aimFor);
  void steer(Runtime& rt, const Runner& runner, float x, float target);

  Runner runner_;
  std::vector<Part> parts_;
  const Runtime* partsOf_ = nullptr;
  uint64_t partsVersion_ = 0;  // the hierarchy version parts_ was found at
  std::vector<Part*> live_;    // this frame's active parts
  std::vector<Extent> walls_, blocking_;
  std::vector<Seen> seen_;
  bool fingerDown_ = false;
  Vec2 downAt_, finger_;
};

}  // namespace rd::app
