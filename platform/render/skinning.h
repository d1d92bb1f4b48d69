// skinning.h — a skinned mesh's deformed vertices, computed on the CPU.
//
// The GL backend skins on the GPU; this is the same deformation for code that needs the vertices
// themselves (tests, measurements, a host without vertex skinning): blend shapes first (weights
// 0..100, the mesh's position deltas), then linear blend skinning with one matrix per mesh bone.
// Skin matrices are what the renderer draws with (SkinnedDraw::skin: bone world x inverse bind
// pose), so the output is in world space; with no skin matrices the mesh stays in its own space.
//
//   DeformedMesh out;
//   deformMesh(*findMesh("humanoid_player"), skin, weights, out);   // out.positions, out.normals
//
// Not here: finding bones (SkinnedMeshRenderer::resolvedBones), drawing. Errors: a bone index with
// no skin matrix counts as the identity; a vertex without weights keeps its (blended) position;
// missing blend weights count as 0. Normals turn with the bones; blend shapes leave them as they are.
#pragma once

#include <span>
#include <vector>

#include "platform/render/mesh.h"

namespace rd {

struct DeformedMesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
};

// Fills out (resized to the mesh's vertex count; its storage is reused from call to call).
void deformMesh(const MeshData& mesh, std::span<const Mat4> skin, std::span<const float> blendWeights,
                DeformedMesh& out);

}  // namespace rd
