// mesh_cache.h — GPU copies of registry meshes, uploaded on first use and kept for the process.
//
// Positions live in a buffer of their own so that a mesh drawn with blend shapes can swap in
// positions morphed on the CPU this frame (one buffer per morph slot, reused from frame to frame)
// while sharing the mesh's other attributes and indices.
#pragma once

#include <unordered_map>
#include <vector>

#include "backend/gl/gl.h"
#include "platform/mesh.h"

namespace rd {

struct GpuMesh {
  GLuint vao = 0, positions = 0, attributes = 0, indices = 0;
  GLsizei indexCount = 0;
};

class MeshCache {
 public:
  MeshCache() = default;
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;
  ~MeshCache();

  const GpuMesh& get(const MeshData& mesh);
  // The vertex array of morph slot `slot` holding `mesh` with the given blend-shape weights (0..100).
  GLuint morphed(size_t slot, const MeshData& mesh, const std::vector<float>& weights);

 private:
  struct MorphSlot {
    const MeshData* mesh = nullptr;
    GLuint vao = 0, positions = 0;
  };
  std::unordered_map<const MeshData*, GpuMesh> meshes_;
  std::vector<MorphSlot> slots_;
  std::vector<Vec3> scratch_;
};

}  // namespace rd
