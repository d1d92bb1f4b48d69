#include "platform/animation/ik.h"

namespace rd {
namespace {

// The share of a head turn that the neck takes; the head does the rest.
constexpr float kNeckShare = 0.4f;

// v without its component along unit n, normalised; zero when v is (nearly) along n.
Vec3 perpendicular(Vec3 v, Vec3 n) {
  Vec3 p = v - n * dot(v, n);
  return p.lengthSq() > 1e-10f ? p.normalized() : Vec3{};
}

Quat partial(Quat q, float t) { return slerp(Quat::identity(), q, t); }

// dir pulled back into the cone of half-angle maxDegrees around axis.
Vec3 limitToCone(Vec3 dir, Vec3 axis, float maxDegrees) {
  float angle = angleBetween(dir, axis);
  if (angle <= maxDegrees) return dir;
  if (maxDegrees <= 0) return axis;
  return partial(Quat::fromTo(axis, dir), maxDegrees / angle) * axis;
}

// The turn that brings the joint's forward the given fraction of the way onto the (limited)
// direction to target. It swings the forward within the frame of up, so that a level joint stays
// level whatever the fraction.
Quat aimTurn(const IkJoint& joint, Vec3 target, Vec3 forward, Vec3 up, float maxDegrees, float fraction) {
  Vec3 dir = target - joint.position;
  if (dir.lengthSq() < 1e-10f) return {};
  Vec3 now = joint.rotation * Vec3::forward();
  Vec3 goal = partial(Quat::fromTo(now, limitToCone(dir.normalized(), forward, maxDegrees)), fraction) * now;
  return Quat::lookRotation(goal, up) * Quat::lookRotation(now, up).conjugate();
}

// Turns chain[k] and every joint after it about chain[k]'s position.
template <size_t N>
void turnFrom(std::array<IkJoint, N>& chain, size_t k, Quat turn) {
  Vec3 pivot = chain[k].position;
  for (size_t i = k; i < N; ++i) {
    chain[i].position = pivot + turn * (chain[i].position - pivot);
    chain[i].rotation = (turn * chain[i].rotation).normalized();
  }
}

void reach(std::array<IkJoint, 3>& arm, Vec3 target, Vec3 elbowHint, float weight) {
  Vec3 s = arm[0].position, e = arm[1].position, h = arm[2].position;
  float a = distance(s, e), b = distance(e, h), d = distance(s, target);
  if (a < 1e-6f || b < 1e-6f || d < 1e-6f) return;
  Vec3 axis = (target - s) / d;
  // Law of cosines for the shoulder's angle; out of reach the arm lies straight along the axis.
  float dc = clamp(d, std::fabs(a - b) + 1e-5f, a + b);
  float cosA = clamp((a * a + dc * dc - b * b) / (2 * a * dc), -1, 1);
  float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
  Vec3 bend = perpendicular(elbowHint, axis);
  if (bend.lengthSq() == 0) bend = perpendicular(e - s, axis);
  if (bend.lengthSq() == 0) bend = perpendicular(Vec3::up(), axis);
  if (bend.lengthSq() == 0) bend = perpendicular(Vec3::right(), axis);
  Vec3 elbow = s + axis * (a * cosA) + bend * (a * sinA);

  // Full solution: the upper arm swings onto the new elbow, then the lower arm onto the target.
  Quat toElbow = Quat::fromTo(e - s, elbow - s);
  Quat upper = toElbow * arm[0].rotation;
  Vec3 wrist = s + toElbow * (h - s);
  Quat lower = Quat::fromTo(wrist - elbow, target - elbow) * toElbow * arm[1].rotation;

  // Blend with the given pose joint by joint, as local rotations blend.
  Quat upperW = slerp(arm[0].rotation, upper, weight);
  Quat lowerLocal = slerp(arm[0].rotation.conjugate() * arm[1].rotation, upper.conjugate() * lower, weight);
  Quat lowerW = (upperW * lowerLocal).normalized();
  Quat handLocal = arm[1].rotation.conjugate() * arm[2].rotation;
  Vec3 elbowW = s + upperW * (arm[0].rotation.conjugate() * (e - s));
  Vec3 wristW = elbowW + lowerW * (arm[1].rotation.conjugate() * (h - e));
  arm[0].rotation = upperW;
  arm[1] = {elbowW, lowerW};
  arm[2] = {wristW, (lowerW * handLocal).normalized()};
}

}  // namespace

void solveArm(std::array<IkJoint, 3>& arm, const HandGoal& goal, Vec3 elbowHint) {
  float w = clamp01(goal.positionWeight);
  if (w > 0) reach(arm, goal.position, elbowHint, w);
  float rw = clamp01(goal.rotationWeight);
  if (rw > 0) arm[2].rotation = slerp(arm[2].rotation, goal.rotation.normalized(), rw);
}

void solveLookAt(std::array<IkJoint, 4>& chain, const LookAtGoal& goal, Vec3 forward, Vec3 up) {
  float w = clamp01(goal.weight);
  if (w <= 0) return;
  float maxDegrees = (1 - clamp01(goal.clamp)) * 180;
  forward = forward.normalized();

  float body = w * clamp01(goal.body);
  if (body > 0) {
    // The spine takes half of the chest's turn and the chest the other half.
    Quat turn = aimTurn(chain[1], goal.position, forward, up, maxDegrees, body * 0.5f);
    Quat half = partial(turn, 0.5f);
    turnFrom(chain, 0, half);
    turnFrom(chain, 1, half);
  }
  float head = w * clamp01(goal.head);
  if (head > 0) {
    float neck = head * kNeckShare;
    turnFrom(chain, 2, aimTurn(chain[3], goal.position, forward, up, maxDegrees, neck));
    // The head aims again from where the neck put it, so that a full weight ends exactly on the point.
    turnFrom(chain, 3, aimTurn(chain[3], goal.position, forward, up, maxDegrees, (head - neck) / (1 - neck)));
  }
}

}  // namespace rd
