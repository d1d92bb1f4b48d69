/*
 * Builds skinned meshes by baking simple shapes into mesh space and appending one set of bone
 * indices and weights per vertex. The constructor fixes the bone order and bind poses; both add
 * overloads then go through appendShape. finish moves the mesh out, so it comes last. The skeleton
 * is held by reference and must outlive the builder.
 */
#include "content/recipes/rig_mesh.h"

#include <cassert>

namespace rd {

uint32_t appendShape(MeshData& into, const MeshData& shape, const Mat4& m) {
  uint32_t base = uint32_t(into.positions.size());
  // The inverse needs m to be invertible, so no axis may have zero scale.
  Mat4 normalMatrix = m.inverse().transposed();
  for (size_t i = 0; i < shape.positions.size(); ++i) {
    into.positions.push_back(m.transformPoint(shape.positions[i]));
    Vec3 n = i < shape.normals.size() ? shape.normals[i] : Vec3::up();
    into.normals.push_back(normalMatrix.transformDirection(n).normalized());
    into.colors.push_back(i < shape.colors.size() ? shape.colors[i] : Color{});
  }
  for (uint32_t idx : shape.indices) into.indices.push_back(base + idx);
  return base;
}

void scaleMesh(MeshData& mesh, float s) {
  for (Vec3& p : mesh.positions) p *= s;
  for (BlendShape& b : mesh.blendShapes)
    for (Vec3& d : b.positionDeltas) d *= s;
  mesh.computeBounds();
}

RigMesh::RigMesh(const Skeleton& skeleton) : skeleton_(skeleton), rest_(skeleton.restPoses()) {
  assert(skeleton.bones.size() <= 256 && "bone indices are bytes");
  for (size_t i = 0; i < skeleton.bones.size(); ++i) {
    mesh_.boneNames.push_back(skeleton.bones[i].name);
    // Undoes the rest pose, so a bone at rest leaves its vertices where add placed them.
    mesh_.bindPoses.push_back(rest_[i].inverse());
  }
}

uint8_t RigMesh::index(std::string_view bone) const {
  int i = skeleton_.find(bone);
  assert(i >= 0 && "a part names a bone the skeleton lacks");
  return uint8_t(i);
}

void RigMesh::add(const MeshData& shape, std::string_view bone, const Mat4& local) {
  BoneWeights only;
  only.bones[0] = index(bone);
  only.weights[0] = 1;
  add(shape, rest(bone) * local, [&](Vec3) { return only; });
}

void RigMesh::add(const MeshData& shape, const Mat4& m, const std::function<BoneWeights(Vec3)>& weigh) {
  uint32_t first = appendShape(mesh_, shape, m);
  for (size_t i = first; i < mesh_.positions.size(); ++i) {
    BoneWeights w = weigh(mesh_.positions[i]);
    mesh_.boneIndices.push_back(w.bones);
    mesh_.boneWeights.push_back(w.weights);
  }
}

BoneWeights RigMesh::blendByHeight(std::string_view a, std::string_view b, float y0, float y1,
                                   float y) const {
  // Without a height span this is a hard step at y1, which avoids dividing by zero.
  float t = y1 > y0 ? clamp01((y - y0) / (y1 - y0)) : (y >= y1 ? 1.0f : 0.0f);
  // Eases both ends: between 0.88 and 0.98, y = 0.905 gives t = 0.25, eased to about 0.16, so a
  // keeps 0.84.
  t = t * t * (3 - 2 * t);
  BoneWeights w;
  w.bones = {index(a), index(b), 0, 0};
  w.weights = {1 - t, t, 0, 0};
  return w;
}

MeshData RigMesh::finish() {
  mesh_.computeBounds();
  return std::move(mesh_);
}

}  // namespace rd
