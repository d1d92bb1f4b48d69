// rig_mesh.h — assembling character meshes from simple shapes (private to the character recipes).
//
// A RigMesh builds a skinned mesh for a skeleton: each shape is placed in one bone's rest space and
// bound to that bone, or placed in the mesh's own space with weights from a function of the vertex
// position (for parts that bend between bones, like the torso). appendShape places a shape into
// a rigid mesh; unlike MeshData::append it keeps normals right under non-uniform scale, which
// the squashed spheres of faces and hands need.
//
//   RigMesh body(*findSkeleton("humanoid"));
//   body.add(makeSphere(0.1f, 8, 6, skin), "Head", Mat4::translation({0, 0.2f, 0}));
//   MeshData mesh = body.finish();
#pragma once

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/animation/skeleton.h"
#include "platform/render/mesh.h"

namespace rd {

// Appends shape transformed by m; returns the index of its first vertex.
uint32_t appendShape(MeshData& into, const MeshData& shape, const Mat4& m);
// Scales positions and blend-shape deltas by s about the mesh's origin.
void scaleMesh(MeshData& mesh, float s);

// Mat4 of a translation, Euler rotation (degrees) and scale.
inline Mat4 place(Vec3 position, Vec3 euler = {}, Vec3 size = Vec3::one()) {
  return Mat4::trs(position, Quat::euler(euler), size);
}

struct BoneWeights {
  std::array<uint8_t, 4> bones{};
  std::array<float, 4> weights{};
};

class RigMesh {
 public:
  explicit RigMesh(const Skeleton& skeleton);

  // shape placed by `local` in the bone's rest space, every vertex bound to that bone alone.
  void add(const MeshData& shape, std::string_view bone, const Mat4& local);
  // shape placed by `m` in mesh space (the skeleton root's), weighted by its placed positions.
  void add(const MeshData& shape, const Mat4& m, const std::function<BoneWeights(Vec3)>& weigh);
  // Weights that blend from bone a (at or below y0) to bone b (at or above y1) by height.
  BoneWeights blendByHeight(std::string_view a, std::string_view b, float y0, float y1, float y) const;

  const Mat4& rest(std::string_view bone) const { return rest_[index(bone)]; }
  MeshData finish();

 private:
  uint8_t index(std::string_view bone) const;

  const Skeleton& skeleton_;
  std::vector<Mat4> rest_;
  MeshData mesh_;
};

}  // namespace rd
