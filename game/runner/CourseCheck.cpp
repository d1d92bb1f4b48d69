/*
 * Decides from a level's content alone whether its runner can reach the finish, without playing
 * it. courseError is handed to checkLevelFiles as the test for a level: it grows the finish's box
 * into a world volume, then picks the spline or the straight-line test by what the level holds.
 * Both tests walk sample points along the path and look for one inside the volume. An empty string
 * means no error was found.
 */
#include "game/runner/CourseCheck.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/flow/LevelFileCheck.h"
#include "game/runner/FinishPlatform.h"
#include "game/runner/Joystick.h"
#include "game/runner/RunnerMotion.h"
#include "platform/animation/spline.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"

namespace rd {

namespace {

constexpr float kMaxCourseSeconds = 3600;
constexpr float kRunnerReach = 0.5f;  // about a runner's half width: touching the volume counts
constexpr float kStep = 0.25f;        // path samples this far apart, far thinner than a finish volume
// At kStep apart this covers 250000 units; a longer path keeps the count and spreads its samples
// wider.
constexpr int kMaxSamples = 1000000;

struct Box {
  Vec3 min, max;
  bool contains(Vec3 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
};

// The finish's trigger volume in world space, grown by the runner's reach (its turn left aside:
// finish lines lie across the course).
std::optional<Box> finishVolume(const FinishPlatform& finish) {
  const BoxCollider* box = finish.object().get<BoxCollider>();
  if (!box) return std::nullopt;
  Vec3 centre = finish.object().transformPoint(box->center), scale = finish.object().lossyScale();
  // The absolute value keeps min below max when a mirrored object has a negative scale. A size of
  // 4 at scale 2 gives a half extent of 4.5, reach included.
  Vec3 half{std::fabs(box->size.x * scale.x) * 0.5f + kRunnerReach,
            std::fabs(box->size.y * scale.y) * 0.5f + kRunnerReach,
            std::fabs(box->size.z * scale.z) * 0.5f + kRunnerReach};
  return Box{centre - half, centre + half};
}

std::string splineCourse(const SplineFollower& runner, const Box& finish) {
  const Spline& path = *runner.spline;
  float length = path.length();
  // At least one step, so a path of zero length does not divide by zero below. A length of 10
  // gives 40 steps and 41 points, both ends tested.
  int samples = countWithin(length / kStep, 1, kMaxSamples);
  float reached = -1;
  for (int i = 0; i <= samples && reached < 0; ++i) {
    float d = length * float(i) / float(samples);
    if (finish.contains(path.positionAt(d))) reached = d;
  }
  if (reached < 0) return "its spline never passes through the finish";
  // Time counts to the first sample inside the volume, not to the path's end: 8000 units at speed
  // 2 is 4000 s, over the limit.
  if (reached / runner.speed > kMaxCourseSeconds)
    return "the finish is " + std::to_string(int(reached / runner.speed)) + " s away at the spline speed";
  return "";
}

std::string straightCourse(const RunnerMotion& runner, const Box& finish) {
  Vec3 from = runner.object().position(), ahead = runner.object().forward();
  ahead.y = 0;
  // Tested before normalizing, since a runner facing straight up or down has no direction left
  // once y is dropped.
  if (ahead.lengthSq() < 1e-12f || runner.speed <= 0) return "it runs nowhere";
  ahead = ahead.normalized();
  float step = kStep, reach = runner.speed * kMaxCourseSeconds;
  int samples = countWithin(reach / step, 1, kMaxSamples);
  for (int i = 0; i <= samples; ++i) {
    Vec3 p = from + ahead * (reach * float(i) / float(samples));
    // Height therefore never decides the result; only x and z can miss the volume.
    p.y = std::clamp(from.y, finish.min.y, finish.max.y);  // it runs on the ground the finish stands on
    if (finish.contains(p)) return "";
  }
  return "running straight ahead it never reaches the finish within an hour";
}

// What keeps the level's runner from its finish, or "".
std::string courseError(Object& level) {
  const FinishPlatform* finish = level.getInChildren<FinishPlatform>(true);
  std::optional<Box> volume = finish ? finishVolume(*finish) : std::nullopt;
  if (finish && !volume) return "its finish has no box volume to cross";
  const SplineFollower* follower = level.getInChildren<SplineFollower>(true);
  const RunnerMotion* motion = level.getInChildren<RunnerMotion>(true);
  // A spline takes precedence over RunnerMotion when a level has both; a follower with no spline
  // falls through to the straight test. A level without a finish passes.
  if (volume && follower && follower->spline) return splineCourse(*follower, *volume);
  if (volume && motion && !motion->object().get<Joystick>()) return straightCourse(*motion, *volume);
  return "";
}

}  // namespace

std::vector<std::string> courseErrors(Runtime& rt, const std::string& dir) {
  return checkLevelFiles(rt, dir, courseError);
}

}  // namespace rd
