/*
 * Keeps skeleton recipes in one shared registry and turns a bone list into root-space matrices or
 * a tree of objects. Both conversions walk the bones once in list order and take the parent's
 * result from those already made.
 */
#include "platform/animation/skeleton.h"

#include "platform/core/internal/recipe_registry.h"
#include "platform/core/runtime.h"

namespace rd {

namespace {
RecipeRegistry<Skeleton>& registry() {
  static RecipeRegistry<Skeleton> r;
  return r;
}
bool hasParent(const Skeleton& s, size_t i) {
  // Bone 2 with parent 5 counts as having none, because entry 5 does not exist yet when bone 2 is
  // handled.
  return s.bones[i].parent >= 0 && size_t(s.bones[i].parent) < i;
}
}  // namespace

int Skeleton::find(std::string_view name) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == name) return int(i);
  return -1;
}

std::vector<Mat4> Skeleton::restPoses() const {
  std::vector<Mat4> out;
  out.reserve(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    Mat4 local = Mat4::trs(bones[i].position, bones[i].rotation, Vec3::one());
    // The parent's matrix stands on the left, so a point goes through the bone's own pose first.
    out.push_back(hasParent(*this, i) ? out[size_t(bones[i].parent)] * local : local);
  }
  return out;
}

void registerSkeletonRecipe(std::string name, SkeletonRecipe recipe) {
  registry().add(std::move(name), std::move(recipe));
}

const Skeleton* findSkeleton(std::string_view name) { return registry().find(name); }

std::vector<Object*> buildSkeleton(const Skeleton& skeleton, Object* root) {
  std::vector<Object*> made;
  made.reserve(skeleton.bones.size());
  for (size_t i = 0; i < skeleton.bones.size(); ++i) {
    const SkeletonBone& b = skeleton.bones[i];
    // The root must not be null, even for bones with parents: it supplies the runtime.
    Object* o = root->runtime()->createObject(b.name, hasParent(skeleton, i) ? made[size_t(b.parent)] : root);
    o->setLocalPosition(b.position);
    o->setLocalRotation(b.rotation);
    made.push_back(o);
  }
  return made;
}

}  // namespace rd
