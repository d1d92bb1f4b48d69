// mesh_cache.h — GPU copies of registry meshes, uploaded on first use and kept for the process.
//
// Positions live in a buffer of their own so that a mesh drawn with blend shapes can swap in
// positions morphed on the CPU this frame (one buffer per morph slot, reused from frame to frame)
// while sharing the mesh's other attributes and indices.
#pragma once

#include <unordered_map>
#include <vector>

#include "backend/gl/gl.h"
#include "platform/render/mesh.h"

namespace rd {

struct GpuMesh {
  GLuint vao = 0, positions = 0, attributes = 0, indices = 0;
  GLsizei indexCount = 0;
};

class MeshCache {
 public:
  // maxBones: how many bone matrices the skinning shader holds; vertices tied to bones beyond it
  // are tied to bone 0 instead (reported once per mesh on stderr).
  explicit MeshCache(int maxBones) : maxBones_(maxBones) {}
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;
  ~MeshCache();

  const GpuMesh& get(const MeshData& mesh);
  // The vertex array of morph slot `slot` holding `mesh` with the given blend-shape weights (0..100);
  // positions are morphed again only when the mesh or the weights differ from the slot's last use.
  GLuint morphed(size_t slot, const MeshData& mesh, const std::vector<float>& weights);

 private:
  struct MorphSlot {
    const MeshData* mesh = nullptr;
    std::vector<float> weights;  // what the positions were morphed with
    GLuint vao = 0, positions = 0;
  };
  int maxBones_;
  std::unordered_map<const MeshData*, GpuMesh> meshes_;
  std::vector<MorphSlot> slots_;
  std::vector<Vec3> scratch_;
};

}  // namespace rd
