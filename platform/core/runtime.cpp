// runtime.cpp — the runtime: facilities, objects and their lifetime, content, and the frame.
//
// Index of this file:
//   [SECTION] Facilities
//   [SECTION] Objects
//   [SECTION] Content
//   [SECTION] The frame
#include "platform/core/runtime.h"

#include <algorithm>
#include <cassert>
#include <map>

#include "platform/core/behaviour.h"
#include "platform/core/content.h"
#include "platform/core/files.h"

namespace rd {
namespace {
// A frame's physics steps are counted with this margin, so float time does not lose a step.
constexpr double kStepEpsilon = 1e-7;

// [SECTION] Facilities
std::multimap<int, std::function<std::unique_ptr<Facility>()>>& facilityMakers() {
  static std::multimap<int, std::function<std::unique_ptr<Facility>()>> m;
  return m;
}
}  // namespace

// Takes effect for runtimes constructed afterwards. The order decides both when a facility is made
// and its turn within every phase.
void registerFacility(int order, std::function<std::unique_ptr<Facility>()> make) {
  facilityMakers().emplace(order, std::move(make));
}

Runtime::Runtime(Services s) : services_(std::move(s)), random_(s.seed) {
  if (!services_.log) services_.log = (ownLog_ = std::make_unique<RecordingLog>()).get();
  if (!services_.prefs) services_.prefs = (ownPrefs_ = std::make_unique<MemoryPrefStore>()).get();
  if (!services_.analytics)
    services_.analytics = (ownAnalytics_ = std::make_unique<RecordingAnalytics>()).get();
  if (!services_.haptics) services_.haptics = (ownHaptics_ = std::make_unique<RecordingHaptics>()).get();
  if (!services_.files) services_.files = &systemFiles();
  haptics_.out = services_.haptics;
  random_.setSeed(services_.seed);
  content_ = std::make_unique<Content>(services_.contentRoot, *services_.files, slots_);
  for (auto& [order, make] : facilityMakers()) {
    facilities_.push_back(make());
    facilities_.back()->runtime_ = this;
  }
  for (size_t p = 0; p < kPhaseCount; ++p)
    for (auto& f : facilities_)
      if (f->phases() & phaseBit(Phase(p))) phaseFacilities_[p].push_back(f.get());
  objects_.reserve(1024);
  for (auto& list : behaviourLists_) list.reserve(1024);
}

Runtime::~Runtime() {
  // Free everything while the runtime is still whole, so detach callbacks can reach it.
  for (Object* r : std::vector<Object*>(roots_)) destroy(r);
  runDestruction();
  facilityBySlot_.clear();
  facilities_.clear();
}

// Asks the facilities in creation order; cast gives null for one of another type. A hit is cached
// under slot, growing the table if needed (slot 5 in an empty table makes 6 entries). A miss is
// not cached, so a facility is searched for again next time.
void* Runtime::findFacility(size_t slot, void* (*cast)(Facility&)) const {
  for (auto& f : facilities_)
    if (void* t = cast(*f)) {
      if (slot >= facilityBySlot_.size()) facilityBySlot_.resize(slot + 1);
      facilityBySlot_[slot] = t;
      return t;
    }
  return nullptr;
}

// [SECTION] Objects

Object* Runtime::createObject(std::string name, Object* parent) {
  std::vector<std::unique_ptr<Object>> all;
  all.push_back(std::make_unique<Object>(std::move(name)));
  all[0]->track(slots_);
  Object* o = all[0].get();
  adopt(std::move(all), {o}, parent);
  return o;
}

void Runtime::adopt(std::vector<std::unique_ptr<Object>> all, const std::vector<Object*>& roots,
                    Object* parent) {
  for (auto& o : all) {
    o->runtime_ = this;
    o->ownerIndex_ = objects_.size();
    objects_.push_back(std::move(o));
  }
  ++hierarchyVersion_;  // the batch's components and parents were set up outside this runtime
  for (Object* r : roots) {
    if (parent) {
      r->parent_ = parent;
      parent->children_.push_back(r);
      r->invalidateWorld();
    } else {
      rootAdded(r);
    }
  }
  // Every object of the batch is complete and in place before the first callback runs.
  std::vector<Object*> tree(roots.begin(), roots.end());
  for (size_t i = 0; i < tree.size(); ++i)
    for (Object* c : tree[i]->children_) tree.push_back(c);
  for (Object* o : tree) {
    bool pa = o->parent_ ? o->parent_->activeInHierarchy_ : true;
    o->activeInHierarchy_ = pa && o->activeSelf_;
    for (auto& c : o->components_)
      if (auto* b = c->asBehaviour()) listBehaviour(*b);
  }
  for (Object* o : tree) o->created_ = true;
  for (Object* o : tree) createCallbacks(*o);
}

// An object that starts inactive gets no callbacks here; its components are attached and created
// when activeChanged() first finds it active.
void Runtime::createCallbacks(Object& o) {
  if (!o.activeInHierarchy_) return;
  // Walked by index because a callback may add components. Such a component has already been
  // refreshed by componentAdded(), and a second refresh changes nothing.
  for (size_t i = 0; i < o.components_.size(); ++i) refreshComponent(*o.components_[i]);
}

// Compares the component's state with what it was last told and sends the difference, so repeated
// calls are harmless. A disabled component on an active object is still attached and created, but
// not enabled.
void Runtime::refreshComponent(Component& c) {
  Object& o = *c.object_;
  bool active = o.activeInHierarchy_;
  auto* b = c.asBehaviour();
  if (active && !c.attached_) {
    // Set before the callbacks, so one that changes the active or enabled state and re-enters this
    // function does not attach twice.
    c.attached_ = true;
    c.attached();
    if (b) {
      b->createdCalled_ = true;
      b->onCreate();
    }
  }
  if (!c.attached_) return;
  // Read afresh instead of using active, since attached() or onCreate() may have deactivated the
  // object.
  bool effective = o.activeInHierarchy_ && c.enabled_;
  if (effective != c.lastActive_) {
    c.lastActive_ = effective;
    c.activeChanged(effective);
    if (b) {
      if (effective) {
        // Pairs the callbacks: onDisable() is sent only after an onEnable() that has not been
        // answered yet.
        b->enableCalled_ = true;
        b->onEnable();
        // Switching off and on before the first frame queues the behaviour twice; runFirstFrames()
        // drops the repeat because firstFrameDone_ is set by then.
        if (!b->firstFrameDone_) pendingFirstFrame_.push_back(b->handle());
      } else if (b->enableCalled_) {
        b->enableCalled_ = false;
        b->onDisable();
      }
    }
  }
  // Deactivation ends what the behaviour had running.
  if (b && !o.activeInHierarchy_) routines_.stopOwnedBy(*b);
}

void Runtime::componentAdded(Component& c) {
  Object& o = *c.object_;
  if (auto* b = c.asBehaviour()) listBehaviour(*b);
  if (o.created_) refreshComponent(c);
}

void Runtime::activeChanged(Object& o) {
  if (!o.created_) return;
  for (size_t i = 0; i < o.components_.size(); ++i) refreshComponent(*o.components_[i]);
}

void Runtime::enabledChanged(Component& c) {
  if (c.object_->created_) refreshComponent(c);
}

void Runtime::rootAdded(Object* o) {
  o->rootIndex_ = roots_.size();
  roots_.push_back(o);
}
// Keeps the order of the remaining roots, which find() depends on. Removing B from A, B, C moves C
// from index 2 to 1. An object that is not a root is ignored.
void Runtime::rootRemoved(Object* o) {
  size_t i = o->rootIndex_;
  if (i >= roots_.size() || roots_[i] != o) return;
  o->rootIndex_ = SIZE_MAX;
  roots_.erase(roots_.begin() + std::ptrdiff_t(i));
  for (; i < roots_.size(); ++i)
    if (roots_[i]) roots_[i]->rootIndex_ = i;
}

// Freeing many roots at once (a scene load, a level reset) leaves holes that one pass closes, so a
// teardown of N roots stays linear; callbacks that run meanwhile see the holes as null entries.
void Runtime::freeRoot(Object* o) {
  size_t i = o->rootIndex_;
  if (i >= roots_.size() || roots_[i] != o) return;
  o->rootIndex_ = SIZE_MAX;
  roots_[i] = nullptr;
  rootHoles_ = true;
}

void Runtime::closeRootHoles() {
  if (!rootHoles_) return;
  rootHoles_ = false;
  std::erase(roots_, nullptr);
  for (size_t i = 0; i < roots_.size(); ++i) roots_[i]->rootIndex_ = i;
}

void Runtime::destroy(Object* o, float delaySeconds) {
  // An object already marked is not queued again by a direct call. Marking its parent later can
  // queue it twice, which does no harm because runDestruction() works through handles.
  if (!o || o->destroyPending_) return;
  if (delaySeconds > 0) {
    // Kept as a handle, as the object may be freed by other means before the delay is over. It is
    // not marked pending until then.
    delayedDestroy_.push_back({time_.time + delaySeconds, o->handle()});
    return;
  }
  // Every marked object is queued, not just the top one: one that moves out of the subtree before
  // the end of the frame (re-parented to the root, say) is still destroyed wherever it went.
  std::vector<Object*> stack{o};
  while (!stack.empty()) {
    Object* x = stack.back();
    stack.pop_back();
    x->destroyPending_ = true;
    destroyQueue_.push_back(x);
    for (Object* c : x->children_) stack.push_back(c);
  }
}

void Runtime::destroy(Component* c) {
  // The queue itself is searched, so asking twice for the same component adds one entry.
  if (c && std::find(componentDestroyQueue_.begin(), componentDestroyQueue_.end(), c) ==
               componentDestroyQueue_.end())
    componentDestroyQueue_.push_back(c);
}

void Runtime::keepAcrossLoads(Object* o) {
  if (!o) return;
  // Moved to the root because a scene change checks the flag on roots only; under a parent that
  // goes, it would go too.
  if (o->parent_) o->setParent(nullptr);
  o->keepAcrossLoads_ = true;
}

// For "A/B/C" the first root named A is taken and asked for "B/C". Another root of the same name
// is not tried, and inactive objects are found as well.
Object* Runtime::find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (Object* r : roots_)
    if (r && r->name == first)
      return slash == std::string_view::npos ? r : r->findPath(path.substr(slash + 1));
  return nullptr;
}

// Returns active objects only, including those queued for destruction but not yet freed. The order
// is not creation order, since freeObject() moves the last object into a freed slot.
std::vector<Object*> Runtime::findWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  for (auto& o : objects_)
    if (o->tag == tag && o->activeInHierarchy_) out.push_back(o.get());
  return out;
}

void Runtime::freeObject(Object* o) {
  // Children first, so every behaviour below sees its parents still in place.
  while (!o->children_.empty()) freeObject(o->children_.back());
  for (auto& c : o->components_) {
    if (auto* b = c->asBehaviour()) {
      if (b->enableCalled_) {
        b->enableCalled_ = false;
        b->onDisable();
      }
      // Only flags the routines; their frames are destroyed by the next collect().
      routines_.behaviourDestroyed(*b);
      unlistBehaviour(*b);
    }
    if (c->attached_) c->detached();
  }
  for (auto& f : facilities_) f->objectDestroyed(*o);
  if (o->parent_)
    o->parent_->removeChild(o);
  else
    freeRoot(o);
  // Read this late because freeing the children may have moved o to another slot.
  size_t idx = o->ownerIndex_;
  assert(idx < objects_.size() && objects_[idx].get() == o);
  // Fills the gap with the last object instead of shifting. With five objects, freeing index 1
  // moves the one at index 4 there and updates its ownerIndex_.
  if (idx + 1 != objects_.size()) {
    objects_[idx] = std::move(objects_.back());
    objects_[idx]->ownerIndex_ = idx;
  }
  objects_.pop_back();  // frees o and its components
}

void Runtime::runDestruction() {
  // The last entry replaces one that has fired, so i stays put to look at the entry just moved in.
  for (size_t i = 0; i < delayedDestroy_.size();) {
    if (delayedDestroy_[i].at <= time_.time + kStepEpsilon) {
      destroy(static_cast<Object*>(Tracked::resolve(delayedDestroy_[i].object)));
      delayedDestroy_[i] = delayedDestroy_.back();
      delayedDestroy_.pop_back();
    } else {
      ++i;
    }
  }
  // Callbacks may destroy more; keep going until the queue is empty.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // Handles are taken before anything is freed, because freeing one object can free others of
    // the batch. Requests made by callbacks land in the emptied queue for the next round.
    std::vector<Handle> batch;
    for (Object* o : destroyQueue_) batch.push_back(o->handle());
    destroyQueue_.clear();
    // A child queued beside its parent is usually freed with it and resolves to nothing here.
    for (Handle h : batch)
      if (auto* o = static_cast<Object*>(Tracked::resolve(h))) freeObject(o);
    closeRootHoles();
    std::vector<Component*> comps;
    comps.swap(componentDestroyQueue_);
    for (Component* c : comps) {
      Object& o = c->object();
      auto it =
          std::find_if(o.components_.begin(), o.components_.end(), [c](auto& p) { return p.get() == c; });
      if (it == o.components_.end()) continue;
      if (auto* b = c->asBehaviour()) {
        if (b->enableCalled_) b->onDisable();
        routines_.behaviourDestroyed(*b);
        unlistBehaviour(*b);
      }
      if (c->attached_) c->detached();
      o.components_.erase(it);
    }
  }
  closeBehaviourGaps();
}

void Runtime::setNeverDrawn() {
  // Behaviours are listed for their callbacks as they come: the answer must hold for all of them.
  assert(objects_.empty());
  neverDrawn_ = true;
}

void Runtime::listBehaviour(Behaviour& b) {
  const TypeInfo& type = b.typeInfo();
  uint8_t callbacks = type.frameCallbacks & ~(neverDrawn_ ? type.pictureCallbacks : 0);
  for (size_t k = 0; k < behaviourLists_.size(); ++k)
    if (k == kAllBehaviours || (callbacks & (1u << (k - 1)))) {
      b.listSlot_[k] = behaviourLists_[k].size();
      behaviourLists_[k].push_back(&b);
    }
}

// Nulls the entries without removing them, so the positions used by a running forEachBehaviour()
// stay valid. A slot beyond the end of a list means the behaviour is not in it.
void Runtime::unlistBehaviour(Behaviour& b) {
  for (size_t k = 0; k < behaviourLists_.size(); ++k)
    if (b.listSlot_[k] < behaviourLists_[k].size()) behaviourLists_[k][b.listSlot_[k]] = nullptr;
  behavioursDirty_ = true;
}

void Runtime::closeBehaviourGaps() {
  if (!behavioursDirty_) return;
  for (size_t k = 0; k < behaviourLists_.size(); ++k) {
    std::vector<Behaviour*>& list = behaviourLists_[k];
    // Moves the survivors forward in place, keeping their order and renewing their slots; out
    // cannot overtake the entry being read.
    size_t out = 0;
    for (Behaviour* b : list)
      if (b) {
        b->listSlot_[k] = out;
        list[out++] = b;
      }
    list.resize(out);
  }
  behavioursDirty_ = false;
}

// [SECTION] Content

std::vector<std::string> Runtime::loadScene(const std::string& path) {
  return content_->loadScene(path, *this);
}

std::vector<std::string> Runtime::loadBuildList() { return content_->readBuildList(buildScenes_); }

std::vector<std::string> Runtime::loadBuildScene(int index) {
  if (index < 0 || index >= int(buildScenes_.size()))
    return {"scene index " + std::to_string(index) + " is not in the build list"};
  // The old scene goes only once the new one has built: a bad scene leaves the game where it was.
  auto errors = content_->loadScene(buildScenes_[size_t(index)], *this, [this] {
    for (Object* r : std::vector<Object*>(roots_))
      if (!r->keepAcrossLoads_) destroy(r);
    // Frees the old objects within this callback, without waiting for the end of a frame.
    runDestruction();
  });
  if (errors.empty()) activeScene_ = index;
  return errors;
}

void Runtime::loadPendingScene() {
  int index = *pendingScene_;
  pendingScene_.reset();
  for (auto& e : loadBuildScene(index)) reportContentError(std::move(e));
}

void Runtime::reportContentError(std::string error) {
  logSink().line(error);
  contentErrors_.push_back(std::move(error));
}

Object* Runtime::instantiate(const Template& t, Object* parent) {
  return content_->instantiate(t, parent, *this);
}
Object* Runtime::instantiate(const Object& source, Object* parent) {
  return content_->clone(source, parent, *this);
}

// [SECTION] The frame

template <class Fn>
void Runtime::forEachBehaviour(BehaviourList which, Fn fn) {
  // Index loop: behaviours created during the pass join the list but start next frame.
  const std::vector<Behaviour*>& list = behaviourLists_[which];
  // The count is fixed up front to leave out newcomers. Entries may turn null on the way, and an
  // object merely queued for destruction still gets its callbacks.
  size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = list[i];
    if (b && b->enableCalled_ && b->firstFrameDone_ && b->object_->activeInHierarchy_) fn(*b);
  }
}

void Runtime::runFirstFrames() {
  // Behaviours created by another's onFirstFrame (a spawned level) start in this same pass.
  size_t kept = 0;
  // The size is read on each turn to include late arrivals. Inactive behaviours are written back
  // to the front and wait: from A, inactive B, C only B remains.
  for (size_t i = 0; i < pendingFirstFrame_.size(); ++i) {
    Handle h = pendingFirstFrame_[i];
    auto* b = static_cast<Behaviour*>(Tracked::resolve(h));
    if (!b || b->firstFrameDone_) continue;
    if (!b->activeAndEnabled()) {
      pendingFirstFrame_[kept++] = h;
      continue;
    }
    // Set before the call, so a behaviour that disables and enables itself in onFirstFrame() is
    // not queued again.
    b->firstFrameDone_ = true;
    b->onFirstFrame();
  }
  pendingFirstFrame_.resize(kept);
}

void Runtime::physicsStep() {
  ++physicsSteps_;
  time_.fixedTime += time_.fixedDeltaTime;
  forEachBehaviour(kPhysicsStepBehaviours, [](Behaviour& b) { b.onPhysicsStep(); });
  runPhase(Phase::PhysicsStep, time_.fixedDeltaTime);
  routines_.resumePhysicsStep(physicsSteps_);
}

void Runtime::runPhase(Phase phase, float dt) {
  for (Facility* f : phaseFacilities_[size_t(phase)]) f->run(phase, dt);
}

void Runtime::frame(float unscaledDt) {
  time_.frameCount++;
  time_.unscaledDeltaTime = unscaledDt;
  time_.unscaledTime += unscaledDt;
  time_.deltaTime = unscaledDt * time_.timeScale;
  time_.time += time_.deltaTime;
  routines_.setClock(time_.time, time_.frameCount);

  runPhase(Phase::FrameStart, time_.deltaTime);
  runFirstFrames();

  physicsAccumulator_ += time_.deltaTime;
  while (physicsAccumulator_ + kStepEpsilon >= time_.fixedDeltaTime) {
    physicsAccumulator_ -= time_.fixedDeltaTime;
    physicsStep();
  }

  forEachBehaviour(kFrameBehaviours, [](Behaviour& b) { b.onFrame(); });
  routines_.resumeFrame(time_.time, time_.frameCount);
  runPhase(Phase::Tweens, time_.deltaTime);
  runPhase(Phase::Animation, time_.deltaTime);
  forEachBehaviour(kLateFrameBehaviours, [](Behaviour& b) { b.onLateFrame(); });
  runPhase(Phase::Render, time_.deltaTime);

  runDestruction();
  routines_.collect();
  if (pendingScene_) loadPendingScene();
  input_.endFrame();
}

}  // namespace rd
