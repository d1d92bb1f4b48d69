/*
 * Maintains a tree of objects whose effective active flags are pushed down when they change, while
 * world poses are merely marked stale and worked out on reading. Local setters store a value and
 * call invalidateWorld; position and rotation go through ensureWorld, which settles a pending
 * pose, rebuilds the local matrix if needed and combines it with the parent's world pose.
 * setParent touches both mechanisms and reports the move to the runtime if the object has one.
 * Declared tags sit in one set shared by the whole process.
 */
#include "platform/core/scene.h"

#include <algorithm>
#include <cassert>
#include <set>

#include "platform/core/runtime.h"

namespace rd {

Component::~Component() {
  if (object_ && object_->runtime()) object_->runtime()->hierarchyChanged();
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (object_ && object_->runtime()) object_->runtime()->enabledChanged(*this);
}

namespace {
std::set<std::string, std::less<>>& tags() {
  // Built on the first call, so declareTag works even from another file's static initialiser,
  // whatever the initialisation order.
  static std::set<std::string, std::less<>> t;
  return t;
}
}  // namespace

void declareTag(std::string tag) { tags().insert(std::move(tag)); }
bool isDeclaredTag(std::string_view tag) { return tags().contains(tag); }
std::vector<std::string> declaredTags() { return {tags().begin(), tags().end()}; }

Object::Object(std::string n) : name(std::move(n)) {}
Object::~Object() = default;

void Object::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A root counts as having an active parent. Below an inactive parent the effective flag stays
  // false, so this ends without callbacks.
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::refreshActive(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  // Flags first for the whole subtree, callbacks after, so callbacks see a consistent hierarchy.
  std::vector<Object*> changed;
  std::vector<Object*> stack{this};
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    // The parent was popped and updated before its children were pushed, so its flag is already
    // the new one.
    bool pa = o == this ? parentActive : o->parent_->activeInHierarchy_;
    bool v = pa && o->activeSelf_;
    // A child that is itself switched off stays inactive either way, so its whole subtree is
    // skipped.
    if (v == o->activeInHierarchy_) continue;
    o->activeInHierarchy_ = v;
    changed.push_back(o);
    // Pushed in reverse so that children pop in sibling order; callbacks then run parent first.
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  if (runtime_)
    for (Object* o : changed) runtime_->activeChanged(*o);
}

Object* Object::child(int index) const {
  return index >= 0 && index < int(children_.size()) ? children_[size_t(index)] : nullptr;
}

Object* Object::findChild(std::string_view n) const {
  for (Object* c : children_)
    if (c->name == n) return c;
  return nullptr;
}

Object* Object::findPath(std::string_view path) const {
  const Object* o = this;
  while (!path.empty() && o) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    // Empty and "." steps stay on the same object: "A//B" finds what "A/B" does, and an empty path
    // returns this object.
    o = part.empty() || part == "." ? o : o->findChild(part);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Object*>(o);
}

bool Object::isDescendantOf(const Object* a) const {
  for (const Object* o = parent_; o; o = o->parent_)
    if (o == a) return true;
  return false;
}

std::string Object::path() const {
  std::string p = name;
  for (const Object* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
  return p;
}

Object* Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

void Object::removeChild(Object* c) {
  auto it = std::find(children_.begin(), children_.end(), c);
  if (it != children_.end()) children_.erase(it);
}

void Object::setParent(Object* np, bool keepWorldPose) {
  if (np == parent_) return;
  settlePose();
  if (np == this || (np && np->isDescendantOf(this))) {
    assert(!"an object cannot become a child of itself or of its descendants");
    return;
  }
  // The world pose must be read before parent_ changes, since it derives from the old parent.
  // Reading it also clears worldDirty_, so the invalidateWorld below really reaches the subtree
  // and bumps the version.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (parent_)
    parent_->removeChild(this);
  else if (runtime_)
    runtime_->rootRemoved(this);
  parent_ = np;
  if (runtime_) runtime_->hierarchyChanged();
  if (np)
    np->children_.push_back(this);
  else if (runtime_)
    runtime_->rootAdded(this);
  if (keepWorldPose) {
    if (np) {
      localPosition_ = np->inverseTransformPoint(wp);
      localRotation_ = (np->rotation().inverse() * wr).normalized();
      Vec3 ps = np->lossyScale();
      // A world scale of 2 under a parent scale of 4 gives 0.5 locally; under a parent scale of
      // about zero the world value is kept instead of dividing.
      auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
      localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
    localDirty_ = true;
  }
  invalidateWorld();
  refreshActive(np ? np->activeInHierarchy_ : true);
}

void Object::invalidateWorld() {
  // Several writes with no read between them bump the version once; ensureWorld must clear the
  // flag before the next change counts.
  if (worldDirty_) return;
  worldDirty_ = true;
  ++poseVersion_;
  for (Object* c : children_) c->invalidateWorld();
}

void Object::setPendingPose(PendingPose* p, bool staleBelow) {
  pendingPose_ = p;
  if (staleBelow) invalidateWorld();
}

void Object::ensureWorld() const {
  if (!worldDirty_) return;
  // Must come before the localDirty_ test, because settling may write the local transform.
  settlePose();
  if (localDirty_) {
    localMatrix_ = Mat4::trs(localPosition_, localRotation_, localScale_);
    localDirty_ = false;
  }
  if (parent_) {
    // Cleaning the ancestors first keeps the rule that nothing clean sits below a dirty object.
    parent_->ensureWorld();
    worldMatrix_ = parent_->worldMatrix_ * localMatrix_;
    worldRotation_ = parent_->worldRotation_ * localRotation_;
  } else {
    worldMatrix_ = localMatrix_;
    worldRotation_ = localRotation_;
  }
  worldDirty_ = false;
  inverseDirty_ = true;
}

const Mat4& Object::worldToLocal() const {
  ensureWorld();
  if (inverseDirty_) {
    inverseMatrix_ = worldMatrix_.inverse();
    inverseDirty_ = false;
  }
  return inverseMatrix_;
}

// Writing the value a transform already holds leaves its world pose (and its subtree's) cached:
// animators and layouts rewrite every bone and control each frame, most of them unchanged. Bits
// are compared, so that even a zero's sign is kept as written.
void Object::setLocalPosition(Vec3 p) {
  // An owed pose settled after this write could overwrite the new value.
  settlePose();
  if (sameBits(p, localPosition_)) return;
  localPosition_ = p;
  localDirty_ = true;
  invalidateWorld();
}
void Object::setLocalRotation(Quat q) {
  settlePose();
  // Normalised before comparing, because the stored rotation is normalised too.
  q = q.normalized();
  if (sameBits(q, localRotation_)) return;
  localRotation_ = q;
  localDirty_ = true;
  invalidateWorld();
}
void Object::setLocalScale(Vec3 s) {
  settlePose();
  if (sameBits(s, localScale_)) return;
  localScale_ = s;
  localDirty_ = true;
  invalidateWorld();
}

Vec3 Object::position() const {
  const Mat4& m = localToWorld();
  return {m.at(0, 3), m.at(1, 3), m.at(2, 3)};
}
Quat Object::rotation() const {
  ensureWorld();
  return worldRotation_;
}
Vec3 Object::lossyScale() const {
  // Multiplies scales up the parent chain and ignores rotations, so it is approximate below a
  // rotated, unevenly scaled parent.
  return parent_ ? rd::scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Object::setPosition(Vec3 p) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p); }
void Object::setRotation(Quat q) { setLocalRotation(parent_ ? parent_->rotation().inverse() * q : q); }

void Object::lookAt(Vec3 target, Vec3 worldUp) {
  Vec3 d = target - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation is left alone.
  if (d.lengthSq() < 1e-12f) return;
  setRotation(Quat::lookRotation(d, worldUp));
}

Component* Object::addComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = this;
  if (SlotTable* slots = slotTable()) raw->track(*slots);
  // Stored before the runtime is told, so callbacks can already find the component on its object.
  components_.push_back(std::move(c));
  if (runtime_) {
    runtime_->hierarchyChanged();
    runtime_->componentAdded(*raw);
  }
  return raw;
}

}  // namespace rd
