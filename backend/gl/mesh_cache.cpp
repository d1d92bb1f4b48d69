/*
 * Uploads each mesh once, on the first get(), and finds it again by the address of its MeshData,
 * so that object must stay alive and unchanged while the cache is in use. Positions sit alone at
 * attribute 0; normal, colour, bones and weights are interleaved at attributes 1 to 4. That split
 * lets morphed() pair a slot's own positions with the base mesh's attribute and index buffers,
 * which is why it calls get() first. The destructor deletes every GL object, so the context must
 * still be current then.
 */
#include "backend/gl/mesh_cache.h"

#include <cstddef>
#include <cstdio>

namespace rd {

namespace {

struct Attributes {
  float normal[3];
  uint8_t color[4];
  uint8_t bones[4];
  uint8_t weights[4];
};

// Clamps before scaling, then rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t unorm(float v) { return uint8_t(clamp01(v) * 255 + 0.5f); }

// The vertex array to set up must already be bound: it records the pointer together with the
// buffer bound at this moment.
void bindPositions(GLuint buffer) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
}

// Colour and weights are normalised, so byte 255 reads as 1.0; bone indices are not, so bone 7
// reads as 7.0.
void bindAttributes(GLuint buffer) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const GLsizei stride = sizeof(Attributes);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Attributes, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(Attributes, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Attributes, bones)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(Attributes, weights)));
}

}  // namespace

MeshCache::~MeshCache() {
  for (auto& [mesh, g] : meshes_) {
    glDeleteVertexArrays(1, &g.vao);
    GLuint buffers[] = {g.positions, g.attributes, g.indices};
    glDeleteBuffers(3, buffers);
  }
  // Slots that a resize skipped over still hold zero names, which GL ignores.
  for (MorphSlot& s : slots_) {
    glDeleteVertexArrays(1, &s.vao);
    glDeleteBuffers(1, &s.positions);
  }
}

const GpuMesh& MeshCache::get(const MeshData& m) {
  auto it = meshes_.find(&m);
  if (it != meshes_.end()) return it->second;
  GpuMesh g;
  if (m.boneNames.size() > size_t(maxBones_))
    std::fprintf(stderr, "renderer: mesh '%s' has %zu bones; the ones past %d follow bone 0\n",
                 m.name.c_str(), m.boneNames.size(), maxBones_);
  std::vector<Attributes> attrs(m.positions.size());
  for (size_t i = 0; i < attrs.size(); ++i) {
    Attributes& a = attrs[i];
    // Streams shorter than the positions are filled in: normals point up, colours take the
    // default, and vertices without skin data hang wholly on bone 0.
    Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3::up();
    Color c = i < m.colors.size() ? m.colors[i] : Color{};
    a = {{n.x, n.y, n.z}, {unorm(c.r), unorm(c.g), unorm(c.b), unorm(c.a)}, {0, 0, 0, 0}, {255, 0, 0, 0}};
    if (i < m.boneIndices.size() && i < m.boneWeights.size())
      for (int k = 0; k < 4; ++k) {
        uint8_t bone = m.boneIndices[i][size_t(k)];
        // Only the index is replaced, not the weight, so the vertex's weights keep their sum.
        a.bones[k] = bone < maxBones_ ? bone : 0;
        a.weights[k] = unorm(m.boneWeights[i][size_t(k)]);
      }
  }
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.positions);
  glBindBuffer(GL_ARRAY_BUFFER, g.positions);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.positions.size() * sizeof(Vec3)), m.positions.data(),
               GL_STATIC_DRAW);
  bindPositions(g.positions);
  glGenBuffers(1, &g.attributes);
  glBindBuffer(GL_ARRAY_BUFFER, g.attributes);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(attrs.size() * sizeof(Attributes)), attrs.data(), GL_STATIC_DRAW);
  bindAttributes(g.attributes);
  glGenBuffers(1, &g.indices);
  // The element buffer binding belongs to the bound vertex array, so this must come before the
  // array is unbound below.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
               GL_STATIC_DRAW);
  g.indexCount = GLsizei(m.indices.size());
  glBindVertexArray(0);
  // References into an unordered_map survive later insertions, so callers may hold the result
  // while other meshes are added.
  return meshes_.emplace(&m, g).first->second;
}

GLuint MeshCache::morphed(size_t slot, const MeshData& m, const std::vector<float>& weights) {
  const GpuMesh& base = get(m);
  // Growing the vector can move the slots, so the reference is taken only afterwards.
  if (slot >= slots_.size()) slots_.resize(slot + 1);
  MorphSlot& s = slots_[slot];
  if (s.mesh != &m) {
    if (!s.vao) {
      glGenVertexArrays(1, &s.vao);
      glGenBuffers(1, &s.positions);
    }
    s.mesh = &m;
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.positions);
    // Reserves room for this mesh's positions without filling it; the upload at the end writes
    // them.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.positions.size() * sizeof(Vec3)), nullptr, GL_DYNAMIC_DRAW);
    bindPositions(s.positions);
    bindAttributes(base.attributes);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, base.indices);
    glBindVertexArray(0);
    s.weights.clear();
  } else if (s.weights == weights) {
    return s.vao;
  }
  s.weights = weights;
  // Starts from the unmorphed positions each time, so deltas never pile up from one frame to the
  // next.
  scratch_ = m.positions;
  for (size_t k = 0; k < m.blendShapes.size() && k < weights.size(); ++k) {
    // Weights are percentages: 50 adds half of each delta.
    float w = weights[k] / 100.0f;
    const auto& deltas = m.blendShapes[k].positionDeltas;
    if (w == 0) continue;
    for (size_t i = 0; i < scratch_.size() && i < deltas.size(); ++i) scratch_[i] += deltas[i] * w;
  }
  glBindBuffer(GL_ARRAY_BUFFER, s.positions);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(scratch_.size() * sizeof(Vec3)), scratch_.data());
  return s.vao;
}

}  // namespace rd
