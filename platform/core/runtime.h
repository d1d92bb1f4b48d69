// runtime.h — the world of scene objects and the frame loop that drives it.
//
// A Runtime owns every live object, the game clock, the input of this frame, the running routines,
// the services (log, preferences, analytics, haptics, random) and the facilities (physics, tweens,
// animation, rendering) that hook into the frame. A host (window, browser, headless) creates one,
// feeds its input, and calls frame(dt) once per displayed frame.
//
// One frame, in this order:
//   1. input has been sampled by the host;
//   2. behaviours that have not yet run get onFirstFrame (creation and enable callbacks ran when
//      their object was created or activated);
//   3. fixed physics steps of 0.02 s scaled time, as many as the frame's scaled time covers; per step:
//      every behaviour's onPhysicsStep, the simulation with its trigger and contact notifications
//      (Phase::PhysicsStep facilities), then routines waiting for the next physics step;
//   4. every behaviour's onFrame, then routines whose waits are over;
//   5. tweens (Phase::Tweens);  6. animation and IK (Phase::Animation);
//   7. every behaviour's onLateFrame;  8. rendering (Phase::Render, when a host draws);
//   9. deferred destruction (destroy() and delays that ran out), then a requested scene load.
//
// Runtimes share nothing that changes: each has its own objects, references, clock, input, random,
// caches and facilities, so several can run side by side, one per thread. Everything reaches its
// own runtime: a component through its object (component.runtime()), a behaviour through the
// shorthands of platform/core/behaviour.h (time(), input(), log()...), a facility through runtime().
//
// Errors: content problems come back from loadScene as messages; programmer mistakes are asserted.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/analytics.h"
#include "platform/core/haptics.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/net.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "platform/core/reflect_fwd.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace rd {

class Behaviour;
class Content;
class Files;

// How far, in pixels, the screen's edges are covered by notches, rounded corners or the home
// indicator. Screen-space user interface lays out inside what is left.
struct ScreenInsets {
  float left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const ScreenInsets&) const = default;
};

enum class Phase { FrameStart, PhysicsStep, Tweens, Animation, Render };
constexpr unsigned phaseBit(Phase p) { return 1u << unsigned(p); }
constexpr size_t kPhaseCount = 5;
constexpr unsigned kEveryPhase = (1u << kPhaseCount) - 1;

// A facility hooks into the frame (physics, tweens, animation, rendering). Registered facilities are
// created with every runtime; find one with runtime.facility<T>().
class Facility {
 public:
  virtual ~Facility() = default;
  // The runtime that made this facility; set before the first call into it.
  Runtime& runtime() const { return *runtime_; }
  virtual void run(Phase /*phase*/, float /*dt*/) {}
  // The phases run() has work in (phaseBit each): the frame calls it in those alone. Asked once, as
  // the runtime is made.
  virtual unsigned phases() const { return kEveryPhase; }
  // An object is about to be freed (its components' detached() have run).
  virtual void objectDestroyed(Object& /*o*/) {}

 private:
  friend class Runtime;
  Runtime* runtime_ = nullptr;
};
void registerFacility(int order, std::function<std::unique_ptr<Facility>()> make);
#define RD_FACILITY(T, order)                          \
  [[maybe_unused]] static const bool rd_facility_##T = \
      (::rd::registerFacility(order, [] { return std::unique_ptr<::rd::Facility>(new T()); }), true);

struct Services {
  LogSink* log = nullptr;      // default: a RecordingLog owned by the runtime
  PrefStore* prefs = nullptr;  // default: an in-memory store
  AnalyticsSink* analytics = nullptr;
  HapticsSink* haptics = nullptr;
  Network* network = nullptr;   // none: the game never touches the network
  std::string serverAddress{};  // the match server the host was told of; "" when none
  uint64_t seed = 1;
  std::string contentRoot = "content";
  Files* files = nullptr;  // where content is read from; default: systemFiles(), the machine's
};

class Runtime {
 public:
  explicit Runtime(Services services = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // ---- objects ----
  // A new, empty, active object (at the root, or under parent keeping a zero local pose).
  Object* createObject(std::string name = "Object", Object* parent = nullptr);
  // Destroys the object and everything below it at the end of this frame, or once delaySeconds of
  // scaled game time have passed.
  void destroy(Object* o, float delaySeconds = 0);
  void destroy(Component* c);
  // The object (a root) moves unchanged into the next loaded scene.
  void keepAcrossLoads(Object* o);
  // The root objects in the order they became roots. While deferred destruction frees objects, the
  // callbacks it runs may see null entries where freed roots were.
  const std::vector<Object*>& roots() const { return roots_; }
  // "Root/Child/Leaf" from the roots; the first match; nullptr when missing.
  Object* find(std::string_view path) const;
  std::vector<Object*> findWithTag(std::string_view tag) const;
  size_t objectCount() const { return objects_.size(); }
  // Clones a template (platform/core/content.h has the rest): under parent, or as a root.
  Object* instantiate(const Template& t, Object* parent = nullptr);
  // Clones a live object with every field; references inside the copied tree point into the copy.
  Object* instantiate(const Object& source, Object* parent = nullptr);

  // ---- content ----
  Content& content() { return *content_; }
  // Loads a scene file at once, adding its objects (for hosts and tests). Returns the errors; on any
  // error nothing is added.
  std::vector<std::string> loadScene(const std::string& path);
  // Scene list for loading by build index (content-relative scene paths); loadBuildList reads
  // scenes/build.json (platform/core/content.h) and returns its errors.
  void setBuildScenes(std::vector<std::string> scenes) { buildScenes_ = std::move(scenes); }
  std::vector<std::string> loadBuildList();
  const std::vector<std::string>& buildScenes() const { return buildScenes_; }
  // Replaces the scene at once with build scene index: every root not kept across loads is
  // destroyed, then the scene's objects are created. On an error (an index outside the list, bad
  // content) the current scene stays as it is and the errors come back.
  std::vector<std::string> loadBuildScene(int buildIndex);
  // The same at the end of this frame, for game code; errors go to the log. The last request wins.
  void requestSceneLoad(int buildIndex) { pendingScene_ = buildIndex; }
  // Content that failed to build while the game ran (a scene requested by index, a template's
  // instance), each error as it went to the log. Hosts end a run that has any as failed.
  const std::vector<std::string>& contentErrors() const { return contentErrors_; }
  void reportContentError(std::string error);
  // The build index of the scene last loaded by index; -1 before the first.
  int activeSceneIndex() const { return activeScene_; }

  // ---- the frame ----
  void frame(float unscaledDeltaSeconds);
  Time& time() { return time_; }
  Input& input() { return input_; }
  RoutineScheduler& routines() { return routines_; }
  Vec2 screenSize() const { return screenSize_; }
  void setScreenSize(Vec2 pixels) { screenSize_ = pixels; }
  ScreenInsets safeInsets() const { return safeInsets_; }
  void setSafeInsets(ScreenInsets pixels) { safeInsets_ = pixels; }
  uint64_t physicsSteps() const { return physicsSteps_; }
  // A host that will never draw this runtime (headless without a picture) says so before anything
  // is created: the render phase then does nothing, and behaviours are not called for the frame
  // callbacks their type declares picture-only (TypeBuilder::pictureOnly, platform/core/reflect.h).
  void setNeverDrawn();
  bool neverDrawn() const { return neverDrawn_; }
  // Where this runtime's objects, components, routines and tweens get their slots (platform/core/ref.h).
  SlotTable& slots() { return slots_; }

  // ---- services ----
  LogSink& logSink() { return *services_.log; }
  PrefStore& prefs() { return *services_.prefs; }
  AnalyticsSink& analytics() { return *services_.analytics; }
  HapticsSink& haptics() { return haptics_; }  // the services' sink behind the player's switch
  HapticsSwitch& hapticsSwitch() { return haptics_; }
  Random& random() { return random_; }
  Network* network() { return services_.network; }  // null when the host offers none
  Files& files() { return *services_.files; }
  const std::string& serverAddress() const { return services_.serverAddress; }

  // Called every phase: the answer is kept per type, as the facilities never change.
  template <class T>
  T* facility() const {
    size_t slot = size_t(typeQuery<T>());
    if (slot < facilityBySlot_.size() && facilityBySlot_[slot]) return static_cast<T*>(facilityBySlot_[slot]);
    return static_cast<T*>(findFacility(slot, [](Facility& f) -> void* { return dynamic_cast<T*>(&f); }));
  }

  // One T for this runtime, value-initialised on first use, freed with it: what the instances of a
  // kind of component share (a manager's one instance, a live list), so that it is never a static
  // that another runtime would see.
  template <class T>
  T& state() {
    size_t slot = size_t(typeQuery<T>());
    if (slot >= states_.size()) states_.resize(slot + 1);
    std::shared_ptr<void>& s = states_[slot];
    if (!s) s = std::make_shared<T>();
    return *static_cast<T*>(s.get());
  }
  // Moves on whenever an object of this runtime gains or loses a component or changes parent: a
  // cache of something found by walking the hierarchy (a collider's body) is good while this holds.
  uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  void hierarchyChanged() { ++hierarchyVersion_; }

  // ---- used by scene.cpp and the content loader ----
  // Takes ownership of freshly built objects (not yet in any runtime: the roots and all their
  // descendants), attaches the roots under parent (or as roots) and then runs the creation callbacks
  // of the active part, in tree order.
  void adopt(std::vector<std::unique_ptr<Object>> all, const std::vector<Object*>& roots, Object* parent);
  void componentAdded(Component& c);
  void activeChanged(Object& o);
  void enabledChanged(Component& c);
  void rootAdded(Object* o);
  void rootRemoved(Object* o);
  const std::vector<Behaviour*>& behaviours() const { return behaviourLists_[kAllBehaviours]; }

 private:
  void createCallbacks(Object& o);
  void refreshComponent(Component& c);
  void runFirstFrames();
  void physicsStep();
  void runPhase(Phase phase, float dt);
  void runDestruction();
  void freeObject(Object* o);
  void freeRoot(Object* o);
  void closeRootHoles();
  void loadPendingScene();
  // The behaviour lists, in creation order and null where destroyed until runDestruction closes the
  // gaps: every behaviour, then those defining onPhysicsStep, onFrame and onLateFrame themselves, so
  // that a pass visits only the behaviours it has something to call on.
  enum BehaviourList { kAllBehaviours, kPhysicsStepBehaviours, kFrameBehaviours, kLateFrameBehaviours };
  void listBehaviour(Behaviour& b);
  void unlistBehaviour(Behaviour& b);
  void closeBehaviourGaps();
  template <class Fn>
  void forEachBehaviour(BehaviourList list, Fn fn);
  void* findFacility(size_t slot, void* (*cast)(Facility&)) const;

  SlotTable slots_;  // first: freed last, after everything tracked in it
  Services services_;
  std::unique_ptr<RecordingLog> ownLog_;
  std::unique_ptr<MemoryPrefStore> ownPrefs_;
  std::unique_ptr<RecordingAnalytics> ownAnalytics_;
  std::unique_ptr<RecordingHaptics> ownHaptics_;
  HapticsSwitch haptics_;
  Random random_;
  Time time_;
  Input input_;
  RoutineScheduler routines_;
  std::unique_ptr<Content> content_;
  std::vector<std::unique_ptr<Facility>> facilities_;
  mutable std::vector<void*> facilityBySlot_;  // by typeQuery<T>(): the facility as a T*
  std::array<std::vector<Facility*>, kPhaseCount> phaseFacilities_;  // by Phase: those with work in it

  std::vector<std::shared_ptr<void>> states_;  // by typeQuery<T>(): state<T>()
  uint64_t hierarchyVersion_ = 1;
  std::vector<std::unique_ptr<Object>> objects_;  // every live object, owner
  std::vector<Object*> roots_;
  std::array<std::vector<Behaviour*>, 4> behaviourLists_;
  std::vector<Handle> pendingFirstFrame_;
  std::vector<Object*> destroyQueue_;
  struct Delayed {
    double at;
    Handle object;
  };
  std::vector<Delayed> delayedDestroy_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<std::string> buildScenes_;
  std::vector<std::string> contentErrors_;
  std::optional<int> pendingScene_;
  int activeScene_ = -1;
  double physicsAccumulator_ = 0;
  uint64_t physicsSteps_ = 0;
  Vec2 screenSize_{540, 960};
  ScreenInsets safeInsets_;
  bool behavioursDirty_ = false;
  bool neverDrawn_ = false;
  bool rootHoles_ = false;
};

}  // namespace rd
