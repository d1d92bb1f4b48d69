// The game's animation clips, each registered under the name content files give it ("clip": "idle")
// where it is written.
//
// Humanoid clips hold absolute local rotations of the humanoid skeleton's bones (all of which rest at
// the identity but the hands, which these clips leave alone).
#include "content/recipes/named.h"
#include "game/duel/NeedleSwing.h"
#include "platform/animation/animation_clip.h"
#include "platform/animation/skeleton.h"

namespace rd {
namespace {

namespace h = humanoid;

Vec3 restOf(const char* bone) {
  const Skeleton& s = *findSkeleton(h::kSkeleton);
  return s.bones[size_t(s.find(bone))].position;
}

// The characters' breathing and slight sway, 4 s, looping.
AnimationClip idle() {
  Vec3 hips = restOf(h::kHips);
  AnimationClip c;
  c.length = 4;
  c.position(h::kHips, {{0, hips}, {2, hips - Vec3{0, 0.006f, 0}}, {4, hips}})
      .rotation(h::kSpine, {{0, {0, 0, 1.2f}}, {2, {0, 0, -1.2f}}, {4, {0, 0, 1.2f}}})
      .rotation(h::kChest, {{0, {0, 0, 0}}, {2, {-2.5f, 0, 0}}, {4, {0, 0, 0}}})
      .rotation(h::kHead, {{0, {2, -3, 0}}, {2, {0, 3, 0}}, {4, {2, -3, 0}}})
      .rotation(h::kRightUpperArm, {{0, {4, 0, 6}}, {2, {4, 0, 7.5f}}, {4, {4, 0, 6}}})
      .rotation(h::kLeftUpperArm, {{0, {4, 0, -6}}, {2, {4, 0, -7.5f}}, {4, {4, 0, -6}}})
      .rotation(h::kRightLowerArm, {{0, {-14, 0, 0}}, {2, {-16, 0, 0}}, {4, {-14, 0, 0}}})
      .rotation(h::kLeftLowerArm, {{0, {-14, 0, 0}}, {2, {-16, 0, 0}}, {4, {-14, 0, 0}}});
  return c;
}
const Named<registerClipRecipe> idleClip("idle", idle);

// Slumped shoulders, bowed head, a slow sigh, 4 s, looping.
AnimationClip sad() {
  Vec3 hips = restOf(h::kHips) - Vec3{0, 0.015f, 0};
  AnimationClip c;
  c.length = 4;
  c.position(h::kHips, {{0, hips}, {2.5f, hips - Vec3{0, 0.008f, 0}}, {4, hips}})
      .rotation(h::kSpine, {{0, {6, 0, 0}}, {4, {6, 0, 0}}})
      .rotation(h::kChest, {{0, {8, 0, 0}}, {2.5f, {10, 0, 0}}, {4, {8, 0, 0}}})
      .rotation(h::kNeck, {{0, {12, 0, 0}}, {4, {12, 0, 0}}})
      .rotation(h::kHead, {{0, {16, 0, 2}}, {2.5f, {13, 0, -2}}, {4, {16, 0, 2}}})
      .rotation(h::kRightShoulder, {{0, {0, 0, -7}}, {4, {0, 0, -7}}})
      .rotation(h::kLeftShoulder, {{0, {0, 0, 7}}, {4, {0, 0, 7}}})
      .rotation(h::kRightUpperArm, {{0, {6, 0, 3}}, {4, {6, 0, 3}}})
      .rotation(h::kLeftUpperArm, {{0, {6, 0, -3}}, {4, {6, 0, -3}}})
      .rotation(h::kRightLowerArm, {{0, {-8, 0, 0}}, {4, {-8, 0, 0}}})
      .rotation(h::kLeftLowerArm, {{0, {-8, 0, 0}}, {4, {-8, 0, 0}}});
  return c;
}
const Named<registerClipRecipe> sadClip("sad", sad);

// The timing bar's stick, 2 s, looping. It turns about its local x from 200 to 340 degrees and back
// at an even pace (game/duel/NeedleSwing.h holds the numbers and the same arithmetic as a function). Its
// pointer lies along its local +Z, so at x = 270 it points straight up and x = 270 -/+ a leans it a degrees
// to either side. The bar reads the angle as 360 minus the local x Euler angle, and Euler angles
// read back fold x into [270, 360) and [0, 90]: the reading is the pointer's elevation above the
// level, 90 upright, 80 for x = 260 as for x = 280. A green band 90 - w .. 90 + w on that reading
// (80 .. 100 by default) is the arc within w degrees of upright, local x from 270 - w to 270 + w.
// Readings run from 20 up to 90 and back down on either side of the swing.
AnimationClip stickSwing() {
  AnimationClip c;
  c.length = 2 * kSwingHalfSeconds;
  c.rotation(
      "", {{0, {kSwingLowX, 0, 0}}, {kSwingHalfSeconds, {kSwingHighX, 0, 0}}, {c.length, {kSwingLowX, 0, 0}}},
      Interpolation::Linear);
  return c;
}
const Named<registerClipRecipe> stickSwingClip("stick_swing", stickSwing);

}  // namespace
}  // namespace rd
