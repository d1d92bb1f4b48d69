/*
 * Deforms a mesh by adding blend-shape deltas, then transforming each vertex by its bones and
 * averaging the results by weight. Unskinned vertices are written out first, so returning early
 * still leaves a complete mesh.
 */
#include "platform/skinning.h"

namespace rd {

void deformMesh(const MeshData& mesh, std::span<const Mat4> skin, std::span<const float> blendWeights,
                DeformedMesh& out) {
  const size_t n = mesh.positions.size();
  out.positions.assign(mesh.positions.begin(), mesh.positions.end());
  out.normals.resize(n);
  for (size_t i = 0; i < n; ++i) out.normals[i] = i < mesh.normals.size() ? mesh.normals[i] : Vec3::up();

  for (size_t k = 0; k < mesh.blendShapes.size() && k < blendWeights.size(); ++k) {
    float s = blendWeights[k] / 100.0f;
    if (s == 0) continue;
    const std::vector<Vec3>& deltas = mesh.blendShapes[k].positionDeltas;
    for (size_t i = 0, m = std::min(n, deltas.size()); i < m; ++i) out.positions[i] += deltas[i] * s;
  }

  // Incomplete bone data for any vertex turns skinning off for the whole mesh.
  if (skin.empty() || mesh.boneIndices.size() < n || mesh.boneWeights.size() < n) return;
  static const Mat4 kIdentity;
  for (size_t i = 0; i < n; ++i) {
    Vec3 p = out.positions[i], nrm = out.normals[i];
    Vec3 sp, sn;
    float total = 0;
    for (int j = 0; j < 4; ++j) {
      float w = mesh.boneWeights[i][size_t(j)];
      if (w == 0) continue;
      uint8_t b = mesh.boneIndices[i][size_t(j)];
      const Mat4& m = b < skin.size() ? skin[b] : kIdentity;
      sp += m.transformPoint(p) * w;
      sn += m.transformDirection(nrm) * w;
      total += w;
    }
    if (total == 0) continue;
    // Dividing by the sum makes weights that do not add up to 1 a true average. The normal needs
    // no division, as normalizing removes the factor.
    out.positions[i] = sp / total;
    out.normals[i] = sn.normalized();
  }
}

}  // namespace rd
