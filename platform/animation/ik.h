// ik.h — the humanoid IK solvers, on plain joint poses.
//
// The animator (platform/animation/animation.h) gathers a chain's joints in the character's own space (the
// root object's local space), calls a solver, and writes the turned joints back as local rotations.
// Solvers only turn joints; they never move or stretch them. Bones are the joints' frames: a bone
// runs from its joint to the next joint of the chain, and a bone's forward is its +Z.
//
//   std::array<IkJoint, 3> arm = {upperArm, lowerArm, hand};   // shoulder, elbow, wrist
//   solveArm(arm, HandGoal{cup, {}, 1, 0}, {0.5f, -1, -0.3f});   // position weight 1, rotation weight 0
//   // arm[2].position is on the cup when it is in reach
//
// Not here: finding bones, weights over time, clip poses. Errors: none; degenerate input (a zero-
// length bone, a goal on the shoulder) leaves the chain as it was.
#pragma once

#include <array>

#include "platform/core/math.h"

namespace rd {

struct IkJoint {
  Vec3 position;
  Quat rotation;
};

struct HandGoal {
  Vec3 position;
  Quat rotation;
  float positionWeight = 0;  // 0: the pose as given .. 1: the hand on the goal
  float rotationWeight = 0;  // 0: the hand's own rotation .. 1: the goal's rotation
};

struct LookAtGoal {
  Vec3 position;
  float weight = 0;    // overall: scales the body and head turns
  float body = 0;      // 1: the chest turns half of the way to the point, the spine and chest sharing it
  float head = 1;      // 1: the head's forward ends on the point (the neck takes part of the turn)
  float eyes = 0;      // accepted for completeness: the faces have no eye bones
  float clamp = 0.5f;  // 0: no limit .. 1: no turn; the look may stray (1 - clamp) x 180 degrees from forward
};

// Two-bone arm: arm[0] the upper arm at the shoulder, arm[1] the lower arm at the elbow, arm[2]
// the hand at the wrist. At position weight 1 the wrist lands on the goal when it is in reach;
// out of reach the arm points straight at it. The elbow bends towards elbowHint (a direction in
// the same space); the turn blends with the given pose by the weight. The rotation goal then turns
// the hand towards the goal's rotation by its weight.
void solveArm(std::array<IkJoint, 3>& arm, const HandGoal& goal, Vec3 elbowHint);

// Look-at: chain[0] spine, chain[1] chest, chain[2] neck, chain[3] head. forward and up are the
// character's facing axes in the chain's space; the clamp cone is measured around forward.
void solveLookAt(std::array<IkJoint, 4>& chain, const LookAtGoal& goal, Vec3 forward, Vec3 up);

}  // namespace rd
