#include "app/runner_pilot.h"

#include <algorithm>
#include <cmath>

#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/runner/AnimationSystem.h"
#include "game/runner/Joystick.h"
#include "game/runner/ObstacleDisplay.h"
#include "game/runner/RunnerMotion.h"
#include "game/runner/RunnerObstacle.h"
#include "game/runner/SplinePlayerController.h"
#include "game/runner/Swerve.h"
#include "game/runner/Swipe.h"
#include "platform/animation/spline.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace rd::app {
namespace {

// How far ahead the pilot looks, and how close a barrel or a bar is when it presses its key.
constexpr float kLookAhead = 9, kJumpLead = 1.3f, kSlideLead = 1.5f;
// Room the runner needs either side of its centre, and the most pixels the finger moves a frame.
constexpr float kHalfWidth = 0.55f, kMaxPixels = 14;
// A human's sideways error per second of its timing spread: a finger sliding at about this many
// world units a second stops that much off when it stops early or late.
constexpr float kSteerSpeed = 4;

// The obstacle a part belongs to as the player sees it: the clone its section spawned, so that
// the two sides of a wall are one obstacle and one skill draw; the part itself outside a section.
Object* obstacleOf(RunnerObstacle& part, const std::vector<Object*>& clones) {
  for (Object* o = &part.object(); o; o = o->parent())
    if (std::find(clones.begin(), clones.end(), o) != clones.end()) return o;
  return &part.object();
}

}  // namespace

bool RunnerPilot::Part::worldExtent(Extent& e) {
  if (!box) return false;
  const Object& o = part->object();
  uint64_t pose = o.poseVersion();
  if (!extentKnown || pose != poseVersion || !sameBits(center, box->center) || !sameBits(size, box->size)) {
    extent = {1e9f, -1e9f, 1e9f, -1e9f};
    for (int i = 0; i < 8; ++i) {
      Vec3 corner =
          box->center + Vec3{(i & 1 ? 0.5f : -0.5f) * box->size.x, (i & 2 ? 0.5f : -0.5f) * box->size.y,
                             (i & 4 ? 0.5f : -0.5f) * box->size.z};
      Vec3 w = o.transformPoint(corner);
      extent = {std::min(extent.minX, w.x), std::max(extent.maxX, w.x), std::min(extent.minZ, w.z),
                std::max(extent.maxZ, w.z)};
    }
    extentKnown = true;
    poseVersion = pose;
    center = box->center;
    size = box->size;
  }
  e = extent;
  return true;
}

const RunnerPilot::Runner& RunnerPilot::runnerOf(Object& o) {
  uint64_t version = o.runtime()->hierarchyVersion();
  if (runner_.object == &o && runner_.version == version) return runner_;
  runner_ = {&o,
             version,
             o.get<RunnerMotion>(),
             o.get<AnimationSystem>(),
             o.get<SidewaysSteering>(),
             o.get<SplineFollower>(),
             o.get<SplinePlayerController>(),
             o.get<Joystick>() != nullptr,
             o.get<Swipe>() != nullptr};
  return runner_;
}

// Obstacles only come and go with objects, components or parents, all of which move the
// hierarchy version: until it moves, the parts found last time are still all there are.
void RunnerPilot::findParts(Runtime& rt) {
  if (partsOf_ == &rt && partsVersion_ == rt.hierarchyVersion()) return;
  partsOf_ = &rt;
  partsVersion_ = rt.hierarchyVersion();
  std::vector<Object*> clones;
  for (Behaviour* b : rt.behaviours())
    if (auto* section = b ? b->as<ObstacleDisplay>() : nullptr)
      for (const Ref<Object>& clone : section->obstacleObjectList) clones.push_back(clone.get());
  parts_.clear();
  for (Behaviour* b : rt.behaviours())
    if (auto* o = b ? b->as<RunnerObstacle>() : nullptr)
      parts_.push_back({o, obstacleOf(*o, clones), o->object().get<BoxCollider>()});
}

RunnerPilot::Seen& RunnerPilot::seen(const Part& p, const AimFor& aimFor) {
  for (Seen& s : seen_)
    if (s.obstacle.get() == p.obstacle) return s;
  if (!human_) {
    seen_.push_back({p.obstacle, aimFor(), false});
  } else {
    float react = human_->reaction(random_), press = human_->timingError(random_);
    float steer = human_->timingError(random_) * kSteerSpeed;
    seen_.push_back({p.obstacle, true, false, now_ + react, press, steer});
  }
  return seen_.back();
}

RunnerPilot::Seen* RunnerPilot::ready(const Part& p, const AimFor& aimFor) {
  if (!human_) return &seen(p, aimFor);
  for (Seen& s : seen_)
    if (s.obstacle.get() == p.obstacle) return now_ >= s.actAt ? &s : nullptr;
  return nullptr;
}

void RunnerPilot::look(Runtime& rt, const AimFor& aimFor) {
  const Camera* camera = Camera::main(rt);
  if (!human_ || !camera) return;
  Vec2 screen = rt.screenSize();
  for (Part* part : live_) {
    if (!part->box) continue;
    std::optional<Vec2> at =
        camera->worldToScreenPoint(part->part->object().transformPoint(part->box->center));
    if (at && at->x >= 0 && at->x <= screen.x && at->y >= 0 && at->y <= screen.y) seen(*part, aimFor);
  }
}

// The obstacle hit is still ahead: the skill pilot draws again for everything, a person takes in
// the stumble, one reaction time, and tries anew with fresh errors.
void RunnerPilot::restartAfterStumble() {
  if (!human_) return seen_.clear();
  for (Seen& s : seen_) {
    s.pressed = false;
    s.actAt = now_ + human_->reaction(random_);
    s.pressError = human_->timingError(random_);
    s.steerError = human_->timingError(random_) * kSteerSpeed;
  }
}

void RunnerPilot::release(Runtime& rt) {
  if (!fingerDown_) return;
  rt.input().pointerUp(finger_);
  fingerDown_ = false;
}

// The x to steer for: the free place nearest the runner in the nearest row of walls ahead that
// the pilot means to pass. Barrels and bars are jumped or slid, not steered round, except by a
// joystick runner: its finger only steers, as on a phone.
float RunnerPilot::targetX(const Runner& runner, float x, const AimFor& aimFor) {
  Vec3 p = runner.object->position();
  walls_.clear();
  float row = 1e9f, error = 0;
  for (Part* part : live_) {
    Extent e;
    bool steerRound = part->part->passState.empty() || runner.joystick;
    if (!steerRound || !part->worldExtent(e) || e.maxZ < p.z - 0.3f || e.minZ > p.z + kLookAhead) continue;
    const Seen* s = ready(*part, aimFor);
    if (!s || !s->aim) continue;
    walls_.push_back(e);
    if (e.minZ < row) row = e.minZ, error = s->steerError;
  }
  blocking_.clear();
  for (const Extent& e : walls_)
    if (e.minZ < row + 0.8f) blocking_.push_back({e.minX - kHalfWidth, e.maxX + kHalfWidth, e.minZ, e.maxZ});
  // Where the steering can take the runner: its bound, or the spline controller's around the path.
  float lo = -1e9f, hi = 1e9f;
  if (runner.sideways) lo = -SidewaysSteering::kBound, hi = SidewaysSteering::kBound;
  if (runner.follower && runner.spline) {
    float path = x - runner.follower->motionOffset.x;
    lo = path - SplinePlayerController::kBound, hi = path + SplinePlayerController::kBound;
  }
  auto free = [&](float c) {
    if (c < lo + 0.05f || c > hi - 0.05f) return false;
    return std::none_of(blocking_.begin(), blocking_.end(),
                        [c](const Extent& b) { return c > b.minX && c < b.maxX; });
  };
  rowAhead_ = row - p.z;
  if (free(x)) return x;
  // The middle of a gap between two walls of the row is the safest aim; else round the nearest end.
  float best = x, bestDistance = 1e9f;
  for (const Extent& a : blocking_)
    for (const Extent& b : blocking_)
      if (float middle = (a.maxX + b.minX) / 2;
          a.maxX < b.minX && free(middle) && std::fabs(middle - x) < bestDistance)
        best = middle, bestDistance = std::fabs(middle - x);
  if (bestDistance < 1e9f) return best + error;
  for (const Extent& b : blocking_)
    for (float c : {b.minX - 0.05f, b.maxX + 0.05f})
      if (free(c) && std::fabs(c - x) < bestDistance) best = c, bestDistance = std::fabs(c - x);
  return best + error;
}

void RunnerPilot::steer(Runtime& rt, const Runner& runner, float x, float target) {
  Input& in = rt.input();
  Vec2 screen = rt.screenSize();
  Vec2 centre{screen.x * 0.5f, screen.y * 0.4f};
  if (!fingerDown_) {
    finger_ = downAt_ = centre;
    in.pointerDown(finger_);
    fingerDown_ = true;
    return;
  }
  if (runner.joystick) {
    // Run towards the target a few units ahead, as the camera sees it; with a wall just ahead
    // (after a stumble), mostly sideways.
    float ahead = std::clamp(rowAhead_ - 0.5f, 0.2f, 2.0f);
    Vec3 want = Vec3{target - x, 0, ahead}.normalized();
    Camera* camera = Camera::main(rt);
    float yaw = camera ? camera->object().eulerAngles().y : 0;
    Vec3 local = Quat::angleAxis(-yaw, Vec3::up()) * want;
    finger_ = downAt_ + Vec2{local.x, local.z} * 150;
  } else {
    float sensitivity = 0.01f;
    if (runner.sideways) sensitivity = runner.sideways->sensitivity;
    if (runner.spline) sensitivity = runner.spline->sensivity;
    float pixels = std::clamp((target - x) / sensitivity, -kMaxPixels, kMaxPixels);
    if (runner.swipe) {
      finger_.x = downAt_.x + pixels;  // a lever: the distance from the touch-down is the rate
    } else if (std::fabs(finger_.x + pixels - centre.x) > screen.x * 0.45f) {
      // Out of screen to the side: lift and touch down again (the press is a zero drag).
      in.pointerUp(finger_);
      finger_ = downAt_ = centre;
      in.pointerDown(finger_);
      return;
    } else {
      finger_.x += pixels;
    }
  }
  in.pointerMove(finger_);
}

bool RunnerPilot::play(Runtime& rt, const AimFor& aimFor) {
  LevelManager* levels = instanceOf<LevelManager>(rt).get();
  Object* player = levels ? levels->player.get() : nullptr;
  const Runner* runner = player ? &runnerOf(*player) : nullptr;
  if (!runner || !runner->motion) {
    seen_.clear();
    return false;
  }
  now_ = rt.time().time;
  Vec3 p = player->position();
  float dt = rt.time().deltaTime;
  if (dt > 0) speed_ = (p.z - lastZ_) / dt;
  lastZ_ = p.z;
  if (runner->motion->stumbled && !wasStumbled_) restartAfterStumble();
  wasStumbled_ = runner->motion->stumbled;
  findParts(rt);
  live_.clear();
  for (Part& part : parts_)
    if (part.part->activeAndEnabled()) live_.push_back(&part);
  look(rt, aimFor);
  // A barrel or a bar in the runner's lane: its key, once, a moment before it. A joystick runner's
  // finger only steers.
  AnimationSystem* gate = runner->gate;
  for (Part* part : live_) {
    const RunnerObstacle* o = part->part;
    Extent e;
    if (runner->joystick || o->passState.empty() || !part->worldExtent(e) || e.maxX < p.x - kHalfWidth ||
        e.minX > p.x + kHalfWidth)
      continue;
    float ahead = e.minZ - p.z;
    bool jump = o->passState == "Jump";
    if (ahead < 0) continue;
    // A human presses early by its error (the obstacle still further off) or late.
    Seen* s = human_ ? ready(*part, aimFor) : nullptr;
    float lead = (jump ? kJumpLead : kSlideLead) - (s ? s->pressError * std::max(0.0f, speed_) : 0);
    if (ahead > lead) continue;
    if (!human_) s = &seen(*part, aimFor);
    if (!s || !s->aim || s->pressed || (gate && !gate->canDoAction)) continue;
    rt.input().keyDown(jump ? Key::Up : Key::Down);
    s->pressed = true;
  }
  steer(rt, *runner, p.x, targetX(*runner, p.x, aimFor));
  return true;
}

}  // namespace rd::app
