/*
 * Builds keyframed clips from registered recipes and evaluates their tracks. A recipe appends
 * tracks through rotation() and position(), and findClip gives the registry's clip for a name.
 * Running time goes through clipTime before sample, because sample holds the end values and never
 * wraps.
 */
#include "platform/animation/animation_clip.h"

#include <cassert>

#include "platform/core/internal/recipe_registry.h"

namespace rd {

Vec3 ClipTrack::sample(float t) const {
  size_t n = std::min(times.size(), values.size());
  if (n == 0) return {};
  if (n == 1 || t <= times[0]) return values[0];
  if (t >= times[n - 1]) return values[n - 1];
  // The checks above leave times[0] < t < times[n - 1], so the scan stops inside the keys and i -
  // 1 stays valid.
  size_t i = 1;
  while (times[i] < t) ++i;  // keys are few; a scan beats a search here
  float span = times[i] - times[i - 1];
  float u = span > 0 ? (t - times[i - 1]) / span : 1;
  // With keys at 0 and 2 s, t = 0.5 gives u = 0.25, which eases to 0.0625 * 2.5 = 0.156.
  if (interpolation == Interpolation::Smooth) u = u * u * (3 - 2 * u);
  return lerpUnclamped(values[i - 1], values[i], u);
}

float AnimationClip::clipTime(float t) const {
  if (length <= 0) return 0;
  return loop ? repeat(t, length) : clamp(t, 0, length);
}

namespace {

ClipTrack makeTrack(std::string bone, ClipChannel channel, AnimationClip::Keys keys, Interpolation i) {
  ClipTrack track{std::move(bone), channel, i, {}, {}};
  for (auto& [time, value] : keys) {
    assert((track.times.empty() || time > track.times.back()) && "clip keys must come in increasing time");
    track.times.push_back(time);
    track.values.push_back(value);
  }
  return track;
}

RecipeRegistry<AnimationClip>& registry() {
  static RecipeRegistry<AnimationClip> r;
  return r;
}

}  // namespace

AnimationClip& AnimationClip::rotation(std::string bone, Keys keys, Interpolation i) {
  tracks.push_back(makeTrack(std::move(bone), ClipChannel::LocalRotation, keys, i));
  return *this;
}

AnimationClip& AnimationClip::position(std::string bone, Keys keys, Interpolation i) {
  tracks.push_back(makeTrack(std::move(bone), ClipChannel::LocalPosition, keys, i));
  return *this;
}

void registerClipRecipe(const std::string& name, ClipRecipe recipe) {
  // The registered name overrides whatever the recipe set, so the name written to content is one
  // findClip accepts.
  registry().add(name, [name, recipe = std::move(recipe)] {
    AnimationClip c = recipe();
    c.name = name;
    return c;
  });
}

const AnimationClip* findClip(std::string_view name) { return registry().find(name); }

std::vector<std::string> clipRecipeNames() { return registry().names(); }

}  // namespace rd
