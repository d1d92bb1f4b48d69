// recipe_registry.h — a name-to-recipe table for assets that code builds once, on first use.
//
// Private helper of the clip and skeleton registries (platform/animation/animation_clip.h,
// platform/animation/skeleton.h): a recipe is registered under a name, built the first time someone asks for
// it, and kept for the life of the process, so pointers handed out never dangle. Runtimes in several
// threads may ask at once: finding and building are under the table's lock.
//
//   RecipeRegistry<Skeleton>& r = ...;
//   r.add("humanoid", makeHumanoid);
//   const Skeleton* s = r.find("humanoid");   // nullptr when no recipe has that name
//
// Not here: mesh and sprite recipes (platform/render/mesh.h and platform/render/sprite.h keep their own
// tables).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rd {

template <class T>
class RecipeRegistry {
 public:
  using Recipe = std::function<T()>;

  // A later registration under the same name replaces the earlier one.
  void add(std::string name, Recipe recipe) {
    std::lock_guard lock(mutex_);
    entries_[std::move(name)] = Entry{std::move(recipe), nullptr};
  }

  const T* find(std::string_view name) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(name);
    if (it == entries_.end()) return nullptr;
    if (!it->second.built) it->second.built = std::make_unique<T>(it->second.recipe());
    return it->second.built.get();
  }

  std::vector<std::string> names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& [name, entry] : entries_) out.push_back(name);
    return out;
  }

 private:
  struct Entry {
    Recipe recipe;
    std::unique_ptr<T> built;
  };
  mutable std::recursive_mutex mutex_;  // a recipe may ask for another
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace rd
