// named.h — a recipe registered under its name at start-up, beside its definition (private to
// content/recipes), so that each name is written once, where the recipe is:
//
//   AnimationClip idle() { ... }
//   const Named<registerClipRecipe> idleClip("idle", idle);
//
// Register is the facility's registration function (registerClipRecipe, registerMeshRecipe,
// registerSkeletonRecipe, registerSoundRecipe); it keeps the recipe for the program's life.
#pragma once

#include <utility>

namespace rd {

template <auto Register>
struct Named {
  template <class Recipe>
  Named(const char* name, Recipe recipe) {
    Register(name, std::move(recipe));
  }
};

}  // namespace rd
