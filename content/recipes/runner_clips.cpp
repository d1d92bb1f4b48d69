// The runner's animation clips on the humanoid skeleton (content/templates/runner_player.json), each
// registered under its name where it is written.
//
// Rotations follow the game's rules (math.h): about x, a positive angle swings a hanging limb
// backwards and tips the spine forwards. The hips' position carries the whole body's height, so a
// jump lifts the character and a slide lowers it; the root object stays where the steering puts it.
#include <array>

#include "content/recipes/named.h"
#include "platform/animation/animation_clip.h"
#include "platform/animation/skeleton.h"

namespace rd {
namespace {

namespace h = humanoid;

Vec3 hipsRest() {
  const Skeleton& s = *findSkeleton(h::kSkeleton);
  return s.bones[size_t(s.find(h::kHips))].position;
}

// One looping stride: four evenly spaced rotations about x (and an optional z) over `period`;
// the left side plays the same values half a period later.
void stride(AnimationClip& c, const char* right, const char* left, float period, std::array<float, 4> x,
            float z = 0) {
  auto keys = [&](int shift, float side) {
    std::array<std::pair<float, Vec3>, 5> k;
    for (int i = 0; i <= 4; ++i)
      k[size_t(i)] = {period * float(i) / 4, {x[size_t((i + shift) % 4)], 0, z * side}};
    return k;
  };
  auto add = [&](const char* bone, int shift, float side) {
    auto k = keys(shift, side);
    c.rotation(bone, {k[0], k[1], k[2], k[3], k[4]});
  };
  add(right, 0, 1);
  add(left, 2, -1);
}

// An easy stride, 1 s, looping.
AnimationClip walk() {
  Vec3 hips = hipsRest();
  AnimationClip c;
  c.length = 1;
  c.position(h::kHips, {{0, hips},
                        {0.25f, hips + Vec3{0, 0.02f, 0}},
                        {0.5f, hips},
                        {0.75f, hips + Vec3{0, 0.02f, 0}},
                        {1, hips}})
      .rotation(h::kSpine, {{0, {4, 0, 0}}, {1, {4, 0, 0}}});
  stride(c, h::kRightUpperLeg, h::kLeftUpperLeg, 1, {-24, 0, 22, 0});
  stride(c, h::kRightLowerLeg, h::kLeftLowerLeg, 1, {4, 8, 30, 45});
  stride(c, h::kRightUpperArm, h::kLeftUpperArm, 1, {20, 0, -20, 0}, 6);
  stride(c, h::kRightLowerArm, h::kLeftLowerArm, 1, {-20, -25, -20, -25});
  return c;
}
const Named<registerClipRecipe> walkClip("walk", walk);

// A forward-leaning sprint with pumping arms, 0.6 s, looping.
AnimationClip run() {
  Vec3 hips = hipsRest();
  Vec3 low = hips - Vec3{0, 0.05f, 0}, high = hips + Vec3{0, 0.03f, 0};
  AnimationClip c;
  c.length = 0.6f;
  c.position(h::kHips, {{0, low}, {0.15f, high}, {0.3f, low}, {0.45f, high}, {0.6f, low}})
      .rotation(h::kSpine, {{0, {12, 0, 0}}, {0.6f, {12, 0, 0}}})
      .rotation(h::kChest, {{0, {4, -8, 0}}, {0.3f, {4, 8, 0}}, {0.6f, {4, -8, 0}}})
      .rotation(h::kHead, {{0, {-12, 6, 0}}, {0.3f, {-12, -6, 0}}, {0.6f, {-12, 6, 0}}});
  stride(c, h::kRightUpperLeg, h::kLeftUpperLeg, 0.6f, {-48, -5, 38, 0});
  stride(c, h::kRightLowerLeg, h::kLeftLowerLeg, 0.6f, {14, 25, 70, 100});
  stride(c, h::kRightUpperArm, h::kLeftUpperArm, 0.6f, {40, 0, -50, 0}, 10);
  stride(c, h::kRightLowerArm, h::kLeftLowerArm, 0.6f, {-70, -90, -80, -90});
  return c;
}
const Named<registerClipRecipe> runClip("run", run);

// Crouch, leap with tucked legs and raised arms, land, 0.75 s, once.
AnimationClip jump() {
  Vec3 hips = hipsRest();
  AnimationClip c;
  c.length = 0.75f;
  c.loop = false;
  c.position(h::kHips, {{0, hips - Vec3{0, 0.12f, 0}},
                        {0.12f, hips},
                        {0.36f, hips + Vec3{0, 0.85f, 0}},
                        {0.62f, hips + Vec3{0, 0.1f, 0}},
                        {0.75f, hips - Vec3{0, 0.06f, 0}}})
      .rotation(h::kSpine, {{0, {18, 0, 0}}, {0.36f, {-6, 0, 0}}, {0.75f, {12, 0, 0}}})
      .rotation(h::kHead, {{0, {-10, 0, 0}}, {0.36f, {-14, 0, 0}}, {0.75f, {-10, 0, 0}}})
      .rotation(h::kRightUpperLeg, {{0, {-30, 0, 0}}, {0.36f, {-75, 0, 4}}, {0.75f, {-25, 0, 0}}})
      .rotation(h::kLeftUpperLeg, {{0, {-30, 0, 0}}, {0.36f, {-55, 0, -4}}, {0.75f, {-25, 0, 0}}})
      .rotation(h::kRightLowerLeg, {{0, {55, 0, 0}}, {0.36f, {105, 0, 0}}, {0.75f, {45, 0, 0}}})
      .rotation(h::kLeftLowerLeg, {{0, {55, 0, 0}}, {0.36f, {95, 0, 0}}, {0.75f, {45, 0, 0}}})
      .rotation(h::kRightUpperArm, {{0, {30, 0, 10}}, {0.36f, {-150, 0, 25}}, {0.75f, {20, 0, 10}}})
      .rotation(h::kLeftUpperArm, {{0, {30, 0, -10}}, {0.36f, {-150, 0, -25}}, {0.75f, {20, 0, -10}}})
      .rotation(h::kRightLowerArm, {{0, {-40, 0, 0}}, {0.36f, {-15, 0, 0}}, {0.75f, {-60, 0, 0}}})
      .rotation(h::kLeftLowerArm, {{0, {-40, 0, 0}}, {0.36f, {-15, 0, 0}}, {0.75f, {-60, 0, 0}}});
  return c;
}
const Named<registerClipRecipe> jumpClip("jump", jump);

// Drop low on the back leg with the front leg out, arms back, 0.9 s, once.
AnimationClip slide() {
  Vec3 hips = hipsRest();
  Vec3 down = hips - Vec3{0, 0.5f, 0};
  AnimationClip c;
  c.length = 0.9f;
  c.loop = false;
  c.position(h::kHips, {{0, hips}, {0.15f, down}, {0.72f, down}, {0.9f, hips}})
      .rotation(h::kSpine, {{0, {10, 0, 0}}, {0.15f, {-38, 0, 0}}, {0.72f, {-38, 0, 0}}, {0.9f, {10, 0, 0}}})
      .rotation(h::kHead, {{0, {0, 0, 0}}, {0.15f, {22, 0, 0}}, {0.72f, {22, 0, 0}}, {0.9f, {-8, 0, 0}}})
      .rotation(h::kRightUpperLeg,
                {{0, {-20, 0, 0}}, {0.15f, {-88, 0, 0}}, {0.72f, {-88, 0, 0}}, {0.9f, {-20, 0, 0}}})
      .rotation(h::kRightLowerLeg,
                {{0, {30, 0, 0}}, {0.15f, {4, 0, 0}}, {0.72f, {4, 0, 0}}, {0.9f, {30, 0, 0}}})
      .rotation(h::kLeftUpperLeg,
                {{0, {10, 0, 0}}, {0.15f, {-30, 0, -10}}, {0.72f, {-30, 0, -10}}, {0.9f, {10, 0, 0}}})
      .rotation(h::kLeftLowerLeg,
                {{0, {40, 0, 0}}, {0.15f, {110, 0, 0}}, {0.72f, {110, 0, 0}}, {0.9f, {40, 0, 0}}})
      .rotation(h::kRightUpperArm,
                {{0, {20, 0, 10}}, {0.15f, {55, 0, 40}}, {0.72f, {55, 0, 40}}, {0.9f, {20, 0, 10}}})
      .rotation(h::kLeftUpperArm,
                {{0, {20, 0, -10}}, {0.15f, {55, 0, -40}}, {0.72f, {55, 0, -40}}, {0.9f, {20, 0, -10}}});
  return c;
}
const Named<registerClipRecipe> slideClip("slide", slide);

// A straight punch of the right arm, 0.5 s, once.
AnimationClip attack() {
  AnimationClip c;
  c.length = 0.5f;
  c.loop = false;
  c.rotation(h::kChest, {{0, {0, 20, 0}}, {0.18f, {6, -25, 0}}, {0.5f, {0, 0, 0}}})
      .rotation(h::kRightUpperArm, {{0, {30, 0, 20}}, {0.18f, {-88, 0, 8}}, {0.5f, {10, 0, 8}}})
      .rotation(h::kRightLowerArm, {{0, {-110, 0, 0}}, {0.18f, {-5, 0, 0}}, {0.5f, {-40, 0, 0}}})
      .rotation(h::kLeftUpperArm, {{0, {-30, 0, -20}}, {0.5f, {0, 0, -8}}})
      .rotation(h::kLeftLowerArm, {{0, {-100, 0, 0}}, {0.5f, {-40, 0, 0}}});
  return c;
}
const Named<registerClipRecipe> attackClip("attack", attack);

// A hop to the side and back, 0.5 s, once.
AnimationClip dodge() {
  Vec3 hips = hipsRest();
  AnimationClip c;
  c.length = 0.5f;
  c.loop = false;
  c.position(h::kHips, {{0, hips}, {0.2f, hips + Vec3{0.25f, -0.08f, 0}}, {0.5f, hips}})
      .rotation(h::kSpine, {{0, {8, 0, 0}}, {0.2f, {8, 0, -22}}, {0.5f, {8, 0, 0}}})
      .rotation(h::kRightUpperLeg, {{0, {-10, 0, 0}}, {0.2f, {-10, 0, 18}}, {0.5f, {-10, 0, 0}}})
      .rotation(h::kLeftUpperArm, {{0, {0, 0, -10}}, {0.2f, {0, 0, -55}}, {0.5f, {0, 0, -10}}});
  return c;
}
const Named<registerClipRecipe> dodgeClip("dodge", dodge);

// The stumble: thrown back with the arms up before the face, 0.8 s, once.
AnimationClip block() {
  Vec3 hips = hipsRest();
  AnimationClip c;
  c.length = 0.8f;
  c.loop = false;
  c.position(h::kHips, {{0, hips}, {0.2f, hips - Vec3{0, 0.12f, 0.05f}}, {0.8f, hips - Vec3{0, 0.06f, 0}}})
      .rotation(h::kSpine, {{0, {10, 0, 0}}, {0.2f, {-22, 0, 6}}, {0.8f, {4, 0, 0}}})
      .rotation(h::kHead, {{0, {-10, 0, 0}}, {0.2f, {-16, 0, -8}}, {0.8f, {10, 0, 0}}})
      .rotation(h::kRightUpperArm, {{0, {20, 0, 10}}, {0.2f, {-105, 0, 25}}, {0.8f, {-70, 0, 20}}})
      .rotation(h::kLeftUpperArm, {{0, {20, 0, -10}}, {0.2f, {-105, 0, -25}}, {0.8f, {-70, 0, -20}}})
      .rotation(h::kRightLowerArm, {{0, {-40, 0, 0}}, {0.2f, {-110, 0, 0}}, {0.8f, {-100, 0, 0}}})
      .rotation(h::kLeftLowerArm, {{0, {-40, 0, 0}}, {0.2f, {-110, 0, 0}}, {0.8f, {-100, 0, 0}}})
      .rotation(h::kRightUpperLeg, {{0, {-10, 0, 0}}, {0.2f, {-35, 0, 0}}, {0.8f, {-15, 0, 0}}})
      .rotation(h::kLeftUpperLeg, {{0, {10, 0, 0}}, {0.2f, {15, 0, 0}}, {0.8f, {5, 0, 0}}})
      .rotation(h::kLeftLowerLeg, {{0, {20, 0, 0}}, {0.2f, {35, 0, 0}}, {0.8f, {20, 0, 0}}});
  return c;
}
const Named<registerClipRecipe> blockClip("block", block);

// Arms spread, legs trailing, a slow bob, 1 s, looping.
AnimationClip fly() {
  Vec3 hips = hipsRest();
  AnimationClip c;
  c.length = 1;
  c.position(h::kHips, {{0, hips}, {0.5f, hips + Vec3{0, 0.06f, 0}}, {1, hips}})
      .rotation(h::kSpine, {{0, {-8, 0, 0}}, {1, {-8, 0, 0}}})
      .rotation(h::kRightUpperArm, {{0, {0, 0, 80}}, {0.5f, {0, 0, 72}}, {1, {0, 0, 80}}})
      .rotation(h::kLeftUpperArm, {{0, {0, 0, -80}}, {0.5f, {0, 0, -72}}, {1, {0, 0, -80}}})
      .rotation(h::kRightUpperLeg, {{0, {20, 0, 4}}, {0.5f, {26, 0, 4}}, {1, {20, 0, 4}}})
      .rotation(h::kLeftUpperLeg, {{0, {26, 0, -4}}, {0.5f, {20, 0, -4}}, {1, {26, 0, -4}}})
      .rotation(h::kRightLowerLeg, {{0, {30, 0, 0}}, {1, {30, 0, 0}}})
      .rotation(h::kLeftLowerLeg, {{0, {30, 0, 0}}, {1, {30, 0, 0}}});
  return c;
}
const Named<registerClipRecipe> flyClip("fly", fly);

}  // namespace
}  // namespace rd
