// mesh.h — triangle meshes as plain data, and the registry of procedural mesh recipes.
//
// Every mesh in the game is made by code: content names a recipe ("box", "torus", "humanoid_player"...)
// and the registry builds it once, on first use, and keeps it for the life of the process.
// A mesh may be skinned (bone indices and weights per vertex, bind poses per bone) and may carry
// blend shapes (position deltas, applied with weights 0..100).
//
//   registerMeshRecipe("box", [] { return makeBox({1, 1, 1}, {1, 1, 1, 1}); });
//   const MeshData* box = findMesh("box");     // nullptr when no recipe has that name
//
// Not here: GPU buffers (the backend uploads MeshData itself), materials.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace rd {

struct BlendShape {
  std::string name;
  std::vector<Vec3> positionDeltas;  // one per vertex, at weight 100
};

struct MeshData {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Color> colors;      // per-vertex colour, multiplied by the material colour
  std::vector<uint32_t> indices;  // triangles, clockwise front faces seen from outside (left-handed)
  // Skinning (empty for rigid meshes).
  std::vector<std::array<uint8_t, 4>> boneIndices;
  std::vector<std::array<float, 4>> boneWeights;
  std::vector<std::string> boneNames;  // bone names matched against the skeleton's object names
  std::vector<Mat4> bindPoses;         // inverse bind matrix per bone (mesh space -> bone space)
  std::vector<BlendShape> blendShapes;
  Vec3 boundsMin, boundsMax;

  bool skinned() const { return !boneNames.empty(); }
  int blendShapeIndex(std::string_view shape) const;
  void computeBounds();
  // Appends another mesh, transformed by m, keeping it rigid (no bones). The bounds grow to take
  // it in: they must have been right before (computeBounds() after changing points by hand).
  void append(const MeshData& other, const Mat4& m);
};

using MeshRecipe = std::function<MeshData()>;

// Registers a recipe under a name; a later registration under the same name replaces it.
void registerMeshRecipe(std::string name, MeshRecipe recipe);
// The mesh built from the named recipe; built once, owned by the registry, never freed.
// nullptr when no recipe has that name.
const MeshData* findMesh(std::string_view name);
std::vector<std::string> meshRecipeNames();

}  // namespace rd
