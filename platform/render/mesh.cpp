#include "platform/render/mesh.h"

#include <map>
#include <memory>
#include <mutex>

namespace rd {

int MeshData::blendShapeIndex(std::string_view shape) const {
  for (size_t i = 0; i < blendShapes.size(); ++i)
    if (blendShapes[i].name == shape) return int(i);
  return -1;
}

namespace {

// Widens the mesh's bounds by its points from `from` on.
void growBounds(MeshData& m, size_t from) {
  for (size_t i = from; i < m.positions.size(); ++i) {
    const Vec3& p = m.positions[i];
    m.boundsMin = {std::min(m.boundsMin.x, p.x), std::min(m.boundsMin.y, p.y), std::min(m.boundsMin.z, p.z)};
    m.boundsMax = {std::max(m.boundsMax.x, p.x), std::max(m.boundsMax.y, p.y), std::max(m.boundsMax.z, p.z)};
  }
}

// Recipes are registered before any runtime starts; runtimes in several threads then ask at once,
// so building (which may ask for other recipes) is under one recursive lock.
std::recursive_mutex& registryLock() {
  static std::recursive_mutex m;
  return m;
}
}  // namespace

void MeshData::computeBounds() {
  if (positions.empty()) {
    boundsMin = boundsMax = {};
    return;
  }
  boundsMin = boundsMax = positions[0];
  growBounds(*this, 1);
}

void MeshData::append(const MeshData& o, const Mat4& m) {
  uint32_t base = uint32_t(positions.size());
  for (size_t i = 0; i < o.positions.size(); ++i) {
    positions.push_back(m.transformPoint(o.positions[i]));
    normals.push_back(i < o.normals.size() ? m.transformDirection(o.normals[i]).normalized() : Vec3::up());
    colors.push_back(i < o.colors.size() ? o.colors[i] : Color{});
  }
  for (uint32_t idx : o.indices) indices.push_back(base + idx);
  // The bounds grow by the new points only: a model of many parts is built without going over
  // all its earlier points again at each part.
  if (base == 0)
    computeBounds();
  else
    growBounds(*this, base);
}

namespace {
struct Entry {
  MeshRecipe recipe;
  std::unique_ptr<MeshData> built;
};
// Never destroyed: what it built lives as long as the process (renderers may point at it to the
// end), and freeing all of it at exit would only cost the exit time.
std::map<std::string, Entry, std::less<>>& registry() {
  static auto* r = new std::map<std::string, Entry, std::less<>>;
  return *r;
}
}  // namespace

void registerMeshRecipe(std::string name, MeshRecipe recipe) {
  std::lock_guard lock(registryLock());
  auto& r = registry();
  auto it = r.find(name);
  if (it != r.end() && it->second.built) {
    // Meshes handed out are never freed: renderers may still point at the one being replaced.
    static std::vector<std::unique_ptr<MeshData>> replaced;
    replaced.push_back(std::move(it->second.built));
  }
  r[std::move(name)] = Entry{std::move(recipe), nullptr};
}

const MeshData* findMesh(std::string_view name) {
  std::lock_guard lock(registryLock());
  auto& r = registry();
  auto it = r.find(name);
  if (it == r.end()) return nullptr;
  if (!it->second.built) {
    it->second.built = std::make_unique<MeshData>(it->second.recipe());
    it->second.built->name = std::string(name);
    it->second.built->computeBounds();
  }
  return it->second.built.get();
}

std::vector<std::string> meshRecipeNames() {
  std::vector<std::string> names;
  for (auto& [k, v] : registry()) names.push_back(k);
  return names;
}

}  // namespace rd
