// skeleton.h — skeleton descriptions (named bones, parents, rest poses) and their recipes.
//
// A character's mesh recipe binds its vertices to a skeleton; content builds the skeleton's bone
// objects (by listing them in a template, or in code with buildSkeleton) so that the animator and
// the skinned mesh renderer find them by name. Bone poses are local to the parent bone (the first
// bone's parent is the character's root object), in metres and unscaled.
//
//   registerSkeletonRecipe("humanoid", makeHumanoidSkeleton);
//   const Skeleton* s = findSkeleton("humanoid");          // nullptr when no recipe has that name
//   std::vector<Object*> bones = buildSkeleton(*s, characterRoot);
//
// The humanoid names below are what the animator's IK looks for (platform/animation/animation.h).
// Not here: posing bones (the animator does), skinning (the character's mesh recipe binds to these).
// Errors: none; a bone whose parent index is not an earlier bone hangs from the root.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace rd {

class Object;

struct SkeletonBone {
  std::string name;
  int parent = -1;  // index of an earlier bone; -1: the root object
  Vec3 position;    // rest pose, local to the parent
  Quat rotation;
};

struct Skeleton {
  std::vector<SkeletonBone> bones;  // parents before their children

  int find(std::string_view name) const;  // -1 when missing
  // Every bone's rest pose in the root object's space.
  std::vector<Mat4> restPoses() const;
};

using SkeletonRecipe = std::function<Skeleton()>;
void registerSkeletonRecipe(std::string name, SkeletonRecipe recipe);
// Built once, owned by the registry, never freed; nullptr when no recipe has that name.
const Skeleton* findSkeleton(std::string_view name);

// Creates one object per bone below root, named and posed at rest; returns them in bone order.
std::vector<Object*> buildSkeleton(const Skeleton& skeleton, Object* root);

// The humanoid rig: its skeleton's recipe name and its bone names.
namespace humanoid {
inline constexpr const char* kSkeleton = "humanoid";
inline constexpr const char* kHips = "Hips";
inline constexpr const char* kSpine = "Spine";
inline constexpr const char* kChest = "Chest";
inline constexpr const char* kNeck = "Neck";
inline constexpr const char* kHead = "Head";
inline constexpr const char* kLeftShoulder = "LeftShoulder";
inline constexpr const char* kLeftUpperArm = "LeftUpperArm";
inline constexpr const char* kLeftLowerArm = "LeftLowerArm";
inline constexpr const char* kLeftHand = "LeftHand";
inline constexpr const char* kRightShoulder = "RightShoulder";
inline constexpr const char* kRightUpperArm = "RightUpperArm";
inline constexpr const char* kRightLowerArm = "RightLowerArm";
inline constexpr const char* kRightHand = "RightHand";
inline constexpr const char* kLeftUpperLeg = "LeftUpperLeg";
inline constexpr const char* kLeftLowerLeg = "LeftLowerLeg";
inline constexpr const char* kLeftFoot = "LeftFoot";
inline constexpr const char* kRightUpperLeg = "RightUpperLeg";
inline constexpr const char* kRightLowerLeg = "RightLowerLeg";
inline constexpr const char* kRightFoot = "RightFoot";
}  // namespace humanoid

}  // namespace rd
