// scene.h — scene objects, their transforms and their components.
//
// An Object has a name, a tag, an active flag, a transform (parent, children by index, local
// position / rotation / scale; world pose computed on demand) and a list of components. Objects are
// owned by the runtime's world (platform/core/runtime.h): create them with createObject() or by
// instantiating content, release them with destroy() (a runtime's members; a behaviour has the same
// shorthands, platform/core/behaviour.h) — destruction takes effect at the end of the
// frame, so pointers obtained this frame stay valid until then. Hold them across frames as Ref<Object>.
//
//   Object* ring = createObject("Ring");
//   ring->setParent(peg);                      // keeps the world pose
//   ring->setLocalEulerAngles({0, 90, 0});
//   auto* body = ring->add<RigidBody>();
//   if (ring->activeInHierarchy()) ...
//
// Components are added with add<T>() and found with get<T>() (the first component of type T or a type
// derived from it), getInParents<T>() and getInChildren<T>(). Every component type is described for
// content (platform/core/reflect.h); its defaults are its member initialisers.
//
// Tags are declared once (declareTag; the game's list is content/recipes/tags.cpp): content giving an
// object an undeclared tag is a load error, and code comparing with one is asserted in debug builds.
//
// Errors: programmer mistakes (parenting an object under its own descendant) are asserted and refused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/assert.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace rd {

class Behaviour;
class Object;
class Runtime;
struct TypeInfo;

// A pose this object still owes for the frame, worked out only when something needs it (an
// animator's IK, which a run that draws nothing mostly never reads). It is settled before the
// object's local rotation or world pose is read or any local transform written; settle() releases
// every object it held (setPendingPose(nullptr)) before it writes them.
class PendingPose {
 public:
  virtual void settle() = 0;

 protected:
  ~PendingPose() = default;
};

// A small dense number for each C++ type that code looks up by type (components, facilities,
// runtime state), handed out on first use, from any thread.
constexpr int kMaxTypeQueries = 1024;
int newTypeQuery();
template <class T>
int typeQuery() {
  static const int id = newTypeQuery();
  return id;
}

class Component : public Tracked {
 public:
  ~Component() override;
  Object& object() const { return *object_; }
  // The runtime this component's object lives in (once the object is in one).
  Runtime& runtime() const;
  // The registered description of this component's dynamic type (platform/core/reflect.h).
  const TypeInfo& typeInfo() const;

  // This component as a T (its type or a base of it), or nullptr. Component types are answered
  // from the type's description, once per pair of types, instead of a run-time cast per call.
  template <class T>
  T* as() {
    if constexpr (std::is_base_of_v<Component, T>) {
      return isA(typeQuery<T>(), [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; })
                 ? static_cast<T*>(this)
                 : nullptr;
    } else {
      return dynamic_cast<T*>(this);
    }
  }

  // Components that can be switched off (behaviours, renderers, colliders) honour this flag.
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool activeAndEnabled() const;  // inline (below): asked of every component in every callback loop

  // This component as a behaviour, or nullptr: the callback loops ask it of every component, and a
  // virtual call is far cheaper than a cast.
  virtual Behaviour* asBehaviour() { return nullptr; }

  // Called by the runtime when the component's object has been fully created (after its fields are
  // loaded or cloned) and first becomes active; once. Facilities use it to register themselves.
  virtual void attached() {}
  // Called once, right before the component is freed.
  virtual void detached() {}
  // Called when enabled() or the object's activeInHierarchy() changes the effective state.
  virtual void activeChanged(bool /*nowActive*/) {}

 private:
  friend class Object;
  friend class Runtime;
  bool isA(int query, bool (*test)(Component&));

  Object* object_ = nullptr;
  mutable const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool attached_ = false;
  bool lastActive_ = false;
};

// The tags that content gives objects and code compares, each declared once; filled at start-up and
// shared by every runtime.
void declareTag(std::string tag);
bool isDeclaredTag(std::string_view tag);
std::vector<std::string> declaredTags();  // in name order, for messages

class Object : public Tracked {
 public:
  explicit Object(std::string name = "Object");
  ~Object() override;

  std::string name;
  std::string tag;  // empty means untagged
  bool compareTag(std::string_view t) const {
    RD_ASSERT(isDeclaredTag(t) && "an undeclared tag (declareTag)");
    return tag == t;
  }

  // Active flags: activeSelf is this object's own flag; activeInHierarchy is true when it and all its
  // parents are active. Changing it runs the enable / disable callbacks and stops the routines of
  // behaviours that become inactive.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  // Hierarchy. setParent keeps the world pose unless keepWorldPose is false.
  Object* parent() const { return parent_; }
  void setParent(Object* newParent, bool keepWorldPose = true);
  int childCount() const { return int(children_.size()); }
  Object* child(int index) const;
  const std::vector<Object*>& children() const { return children_; }
  Object* findChild(std::string_view name) const;
  // "A/B/C" below this object; nullptr when any step is missing.
  Object* findPath(std::string_view path) const;
  bool isDescendantOf(const Object* ancestor) const;
  // Path from the hierarchy root, "Root/Child/Leaf"; for messages.
  std::string path() const;
  Object* root();

  // Local transform.
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const {
    settlePose();
    return localRotation_;
  }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRotation().eulerAngles(); }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(Quat q);
  void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }
  void setLocalScale(Vec3 s);

  // World transform.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  Vec3 lossyScale() const;
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
  const Mat4& localToWorld() const {
    ensureWorld();
    return worldMatrix_;
  }
  const Mat4& worldToLocal() const;  // worked out once per change of the world pose
  Vec3 transformPoint(Vec3 local) const { return localToWorld().transformPoint(local); }
  Vec3 inverseTransformPoint(Vec3 world) const { return worldToLocal().transformPoint(world); }
  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  // Moves on whenever the world pose or scale may have changed (by this object or any parent), so
  // whoever mirrors the pose elsewhere can tell it still holds.
  uint64_t poseVersion() const {
    ensureWorld();
    return poseVersion_;
  }
  // Whether poseVersion() would now answer anything but version, asked without working out (or
  // settling) the pose: mirrors that kept still can tell so at the cost of one compare.
  bool poseMovedSince(uint64_t version) const { return poseVersion_ != version; }
  // Holds the object's pose until p settles it (nullptr: released). With staleBelow the world poses
  // of the object and its subtree go stale now, so that reading any of them reaches p first.
  void setPendingPose(PendingPose* p, bool staleBelow);
  // Turns the object so that +Z points at target, +Y leaning to worldUp.
  void lookAt(Vec3 target, Vec3 worldUp = Vec3::up());

  // Components.
  template <class T, class... Args>
  T* add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    addComponent(std::move(c));
    return raw;
  }
  Component* addComponent(std::unique_ptr<Component> c);
  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (auto* t = c->as<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getAll() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = c->as<T>()) out.push_back(t);
    return out;
  }
  template <class T>
  T* getInParents() const {
    for (const Object* o = this; o; o = o->parent_)
      if (T* t = o->get<T>()) return t;
    return nullptr;
  }
  template <class T>
  T* getInChildren(bool includeInactive = false) const {
    if (T* t = get<T>()) return t;
    for (Object* c : children_)
      if (includeInactive || c->activeInHierarchy_)
        if (T* t = c->getInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Bookkeeping owned by the runtime.
  Runtime* runtime() const { return runtime_; }
  bool destroyPending() const { return destroyPending_; }
  bool keptAcrossLoads() const { return keepAcrossLoads_; }

 private:
  friend class Runtime;
  void refreshActive(bool parentActive);
  void removeChild(Object* c);
  // World pose cache: a dirty object's descendants are always dirty too, so marking stops early.
  // The local matrix is kept apart: a parent's move re-dirties a whole subtree (a skeleton's bones
  // below a turned spine) whose own local poses mostly hold.
  void invalidateWorld();
  void ensureWorld() const;
  void settlePose() const {
    if (pendingPose_) pendingPose_->settle();
  }

  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_{1, 1, 1};
  mutable Mat4 localMatrix_;
  mutable Mat4 worldMatrix_;
  mutable Quat worldRotation_;
  mutable Mat4 inverseMatrix_;
  mutable bool worldDirty_ = true;
  mutable bool inverseDirty_ = true;  // inverseMatrix_ no longer inverts worldMatrix_
  mutable bool localDirty_ = true;    // localMatrix_ no longer matches the local pose
  uint64_t poseVersion_ = 0;          // bumped as the cached world pose goes stale
  PendingPose* pendingPose_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  bool keepAcrossLoads_ = false;
  bool created_ = false;  // component creation callbacks have run
  Runtime* runtime_ = nullptr;
  size_t ownerIndex_ = SIZE_MAX;  // slot in the runtime's object list
  size_t rootIndex_ = SIZE_MAX;   // slot in the runtime's root list while a root
};

inline Runtime& Component::runtime() const { return *object_->runtime(); }

inline bool Component::activeAndEnabled() const {
  return enabled_ && object_ && object_->activeInHierarchy();
}

}  // namespace rd
