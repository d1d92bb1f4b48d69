#include "game/runner/CourseCheck.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "game/runner/FinishPlatform.h"
#include "game/runner/Joystick.h"
#include "game/runner/RunnerMotion.h"
#include "platform/animation/spline.h"
#include "platform/core/content.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"

namespace rd {

namespace {

constexpr float kMaxCourseSeconds = 3600;
constexpr float kRunnerReach = 0.5f;  // about a runner's half width: touching the volume counts
constexpr float kStep = 0.25f;        // path samples this far apart, far thinner than a finish volume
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
  Vec3 half{std::fabs(box->size.x * scale.x) * 0.5f + kRunnerReach,
            std::fabs(box->size.y * scale.y) * 0.5f + kRunnerReach,
            std::fabs(box->size.z * scale.z) * 0.5f + kRunnerReach};
  return Box{centre - half, centre + half};
}

std::string splineCourse(const SplineFollower& runner, const Box& finish) {
  const Spline& path = *runner.spline;
  float length = path.length();
  int samples = countWithin(length / kStep, 1, kMaxSamples);
  float reached = -1;
  for (int i = 0; i <= samples && reached < 0; ++i) {
    float d = length * float(i) / float(samples);
    if (finish.contains(path.positionAt(d))) reached = d;
  }
  if (reached < 0) return "its spline never passes through the finish";
  if (reached / runner.speed > kMaxCourseSeconds)
    return "the finish is " + std::to_string(int(reached / runner.speed)) + " s away at the spline speed";
  return "";
}

std::string straightCourse(const RunnerMotion& runner, const Box& finish) {
  Vec3 from = runner.object().position(), ahead = runner.object().forward();
  ahead.y = 0;
  if (ahead.lengthSq() < 1e-12f || runner.speed <= 0) return "it runs nowhere";
  ahead = ahead.normalized();
  float step = kStep, reach = runner.speed * kMaxCourseSeconds;
  int samples = countWithin(reach / step, 1, kMaxSamples);
  for (int i = 0; i <= samples; ++i) {
    Vec3 p = from + ahead * (reach * float(i) / float(samples));
    p.y = std::clamp(from.y, finish.min.y, finish.max.y);  // it runs on the ground the finish stands on
    if (finish.contains(p)) return "";
  }
  return "running straight ahead it never reaches the finish within an hour";
}

std::string levelError(Runtime& rt, const std::string& path) {
  std::vector<std::string> errors;
  Template t = rt.content().loadTemplate(path, &errors);
  if (!errors.empty() || !t) return "";  // the load check reports these
  Object* level = rt.instantiate(t);
  if (!level) return "";
  std::string error, name = level->name;
  const FinishPlatform* finish = level->getInChildren<FinishPlatform>(true);
  std::optional<Box> volume = finish ? finishVolume(*finish) : std::nullopt;
  if (finish && !volume) error = "its finish has no box volume to cross";
  const SplineFollower* follower = level->getInChildren<SplineFollower>(true);
  const RunnerMotion* motion = level->getInChildren<RunnerMotion>(true);
  if (volume && follower && follower->spline)
    error = splineCourse(*follower, *volume);
  else if (volume && motion && !motion->object().get<Joystick>())
    error = straightCourse(*motion, *volume);
  rt.destroy(level);
  rt.frame(0);  // destruction happens at the end of a frame
  return error.empty() ? "" : path + ": " + name + ": " + error;
}

}  // namespace

std::vector<std::string> courseErrors(Runtime& rt, const std::string& dir) {
  namespace fs = std::filesystem;
  fs::path root = !dir.empty() && dir[0] == '/' ? fs::path(dir) : fs::path(rt.content().root()) / dir;
  std::vector<std::string> paths;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->path().extension() == ".json" && it->path().parent_path().filename() == "levels")
      paths.push_back(dir[0] == '/' ? it->path().string()
                                    : fs::relative(it->path(), rt.content().root(), ec).string());
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> errors;
  for (const std::string& p : paths)
    if (std::string e = levelError(rt, p); !e.empty()) errors.push_back(e);
  return errors;
}

}  // namespace rd
