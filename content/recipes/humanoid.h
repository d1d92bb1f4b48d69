// humanoid.h — what the humanoid recipes share (private to content/recipes).
//
// The head, its features and the hair are laid out on a head sphere of radius 0.24 around
// (0, 0.2, 0) in the Head bone's space, then scaled by kHeadScale about the Head bone (the top of
// the neck): a big head reads from the far end of the counter.
#pragma once

#include "platform/render/mesh.h"

namespace rd {

inline constexpr float kHeadScale = 1.15f;

// The face's features and blend shapes at the layout size (content/recipes/humanoid_face.cpp).
MeshData makeHumanoidFace();

}  // namespace rd
