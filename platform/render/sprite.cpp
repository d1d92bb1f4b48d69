#include "platform/render/sprite.h"

#include <map>
#include <memory>
#include <mutex>

namespace rd {

namespace {
struct Entry {
  SpriteRecipe recipe;
  std::unique_ptr<Sprite> built;
};
// Never destroyed: what it built lives as long as the process (renderers may point at it to the
// end), and freeing all of it at exit would only cost the exit time.
std::map<std::string, Entry, std::less<>>& registry() {
  static auto* r = new std::map<std::string, Entry, std::less<>>;
  return *r;
}
// Sprites whose recipe was replaced after they were built: pointers handed out stay valid.
std::vector<std::unique_ptr<Sprite>>& retired() {
  static std::vector<std::unique_ptr<Sprite>> r;
  return r;
}
// Recipes are registered before any runtime starts; runtimes in several threads then ask at once,
// so building (which may ask for other recipes) is under one recursive lock.
std::recursive_mutex& registryLock() {
  static std::recursive_mutex m;
  return m;
}
}  // namespace

const Image& Sprite::pixels() const {
  // Sprites are shared by every runtime; two renderers may ask first at once.
  std::lock_guard lock(registryLock());
  if (!isPainted_) {
    painted_ = Image(width, height);
    if (paint) paint(painted_);
    isPainted_ = true;
  }
  return painted_;
}

void registerSpriteRecipe(std::string name, SpriteRecipe recipe) {
  std::lock_guard lock(registryLock());
  Entry& e = registry()[std::move(name)];
  if (e.built) retired().push_back(std::move(e.built));
  e = Entry{std::move(recipe), nullptr};
}

const Sprite* findSprite(std::string_view name) {
  std::lock_guard lock(registryLock());
  auto& r = registry();
  auto it = r.find(name);
  if (it == r.end()) return nullptr;
  if (!it->second.built) {
    it->second.built = std::make_unique<Sprite>(it->second.recipe());
    it->second.built->name = std::string(name);
  }
  return it->second.built.get();
}

std::vector<std::string> spriteRecipeNames() {
  std::vector<std::string> names;
  for (auto& [k, v] : registry()) names.push_back(k);
  return names;
}

}  // namespace rd
