// animation_clip.h — keyframed clips on transforms, and the registry of clip recipes.
//
// A clip is a set of tracks; each track moves one channel (local rotation or local position) of one
// object, named by the object's name below the animator ("" is the animator's own object). Keys hold
// absolute values: Euler degrees (applied Z, X, Y) for rotations, a local position otherwise. Values
// between keys are interpolated on the Euler numbers, so one segment may turn further than 180
// degrees. Like meshes, every clip is made by code: content names a recipe ("clip": "idle"), and
// the registry builds it once, on first use, and keeps it for the life of the process.
//
//   registerClipRecipe("stick_swing", [] {
//     AnimationClip c;
//     c.length = 2;
//     c.rotation("", {{0, {200, 0, 0}}, {1, {340, 0, 0}}, {2, {200, 0, 0}}}, Interpolation::Linear);
//     return c;
//   });
//   const AnimationClip* clip = findClip("stick_swing");   // nullptr when no recipe has that name
//
// Not here: playing clips (platform/animation/animation.h does: the animator binds tracks to bone objects).
// Errors: a track without keys is skipped; keys must come in increasing time (asserted).
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace rd {

enum class ClipChannel { LocalRotation, LocalPosition };
enum class Interpolation {
  Linear,  // constant speed between keys
  Smooth,  // eases in and out of every key (breathing, sways)
};

struct ClipTrack {
  std::string bone;  // object name below the animator; "" is the animator's own object
  ClipChannel channel = ClipChannel::LocalRotation;
  Interpolation interpolation = Interpolation::Smooth;
  std::vector<float> times;  // seconds, increasing
  std::vector<Vec3> values;  // Euler degrees or a local position, one per time

  // The value at t seconds; held before the first key and after the last one.
  Vec3 sample(float t) const;
};

struct AnimationClip {
  std::string name;
  float length = 1;  // seconds
  bool loop = true;
  std::vector<ClipTrack> tracks;

  // Where in the clip a state that has played for t seconds stands: wrapped when looping, held at
  // the end otherwise.
  float clipTime(float t) const;

  using Keys = std::initializer_list<std::pair<float, Vec3>>;
  // Adds a track; returns *this so that recipes read as a list.
  AnimationClip& rotation(std::string bone, Keys keys, Interpolation i = Interpolation::Smooth);
  AnimationClip& position(std::string bone, Keys keys, Interpolation i = Interpolation::Smooth);
};

using ClipRecipe = std::function<AnimationClip()>;

// Registers a recipe under a name; a later registration under the same name replaces it.
void registerClipRecipe(const std::string& name, ClipRecipe recipe);
// The clip built from the named recipe; built once, owned by the registry, never freed.
// nullptr when no recipe has that name.
const AnimationClip* findClip(std::string_view name);
std::vector<std::string> clipRecipeNames();

}  // namespace rd
