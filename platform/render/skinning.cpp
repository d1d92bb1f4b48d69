/*
 * Blends each vertex's bone matrices into one and transforms the vertex once, after blend shapes
 * have moved the positions. The output is filled with the unskinned mesh first, so each early exit
 * leaves usable vertices.
 */
#include "platform/render/skinning.h"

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

  // Skinning needs four indices and weights for each vertex. If either table is too short, the
  // whole mesh stays in its own space.
  if (skin.empty() || mesh.boneIndices.size() < n || mesh.boneWeights.size() < n) return;
  static const Mat4 kIdentity;
  for (size_t i = 0; i < n; ++i) {
    // The weighted sum of the vertex's bone matrices (upper 3 rows, column-major), then one transform.
    float a[12] = {};
    float total = 0;
    for (size_t j = 0; j < 4; ++j) {
      float w = mesh.boneWeights[i][j];
      if (w == 0) continue;
      uint8_t b = mesh.boneIndices[i][j];
      const float* m = (b < skin.size() ? skin[b] : kIdentity).m;
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) a[c * 3 + r] += m[c * 4 + r] * w;
      total += w;
    }
    if (total == 0) continue;
    // Weights need not add up to 1: a sum of 0.5 would halve the matrix and pull the vertex
    // towards the origin.
    if (total != 1)
      for (float& v : a) v /= total;
    Vec3 p = out.positions[i], nrm = out.normals[i];
    out.positions[i] = {a[0] * p.x + a[3] * p.y + a[6] * p.z + a[9],
                        a[1] * p.x + a[4] * p.y + a[7] * p.z + a[10],
                        a[2] * p.x + a[5] * p.y + a[8] * p.z + a[11]};
    Vec3 sn{a[0] * nrm.x + a[3] * nrm.y + a[6] * nrm.z, a[1] * nrm.x + a[4] * nrm.y + a[7] * nrm.z,
            a[2] * nrm.x + a[5] * nrm.y + a[8] * nrm.z};
    // Bone scale changes a normal's length, so it is restored here; a zero normal stays zero
    // instead of dividing by zero.
    float l2 = sn.lengthSq();
    out.normals[i] = sn * (l2 > 0 ? 1 / std::sqrt(l2) : 0.0f);
  }
}

}  // namespace rd
