// behaviour.h — game logic attached to a scene object.
//
// A Behaviour is a component with engine callbacks. The runtime calls them in the frame order of
// platform/core/runtime.h; every callback is optional.
//
//   class Spinner : public Behaviour {
//    public:
//     float speed = 90;                              // default; content may override it
//     void onFrame() override { object().setLocalEulerAngles({0, time().time * speed, 0}); }
//     Routine Blink();                               // a timed routine (platform/core/routine.h)
//     static void describe(TypeBuilder<Spinner>& t); // fields and operations for content
//   };
//
// A behaviour reaches the runtime its object lives in, never another: runtime(), and for game code
// the shorthands below (time(), input(), random(), log(), destroy()...), each its runtime's own.
//
// Routines: start(Blink()) runs its first step at once and keeps it running on *this* behaviour:
// stopAllRoutines() on this behaviour stops exactly the routines it started, whoever's member
// function they are; deactivating or destroying this behaviour's object stops them too.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/routine.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"

namespace rd {

class Collider;
class Animator;
struct AnimatorStateInfo;

class Behaviour : public Component {
 public:
  Behaviour* asBehaviour() final { return this; }

  // On creation: once, when the object has been created or cloned and is active (for an object that
  // starts inactive: when it is first activated). All objects of one load or clone exist by then.
  virtual void onCreate() {}
  // Each time the behaviour becomes active and enabled, right after onCreate the first time.
  virtual void onEnable() {}
  virtual void onDisable() {}
  // Once, just before the first onFrame.
  virtual void onFirstFrame() {}
  virtual void onFrame() {}
  // Every fixed physics step (0.02 s of scaled time), before the simulation.
  virtual void onPhysicsStep() {}
  // After every behaviour's onFrame, the routines, the tweens and the animation of this frame.
  virtual void onLateFrame() {}
  // Physics notifications (platform/physics/physics.h): other is the collider of the other object.
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerStay(Collider& /*other*/) {}
  virtual void onTriggerExit(Collider& /*other*/) {}
  virtual void onContactStay(Collider& /*other*/) {}
  // A pointer press hit one of this object's colliders (nearest along the ray from the main camera).
  virtual void onTapped() {}
  // The animator on this object is in its IK pass: set hand goals and look-at here.
  virtual void onIKPass(Animator& /*animator*/) {}
  // An animator state this behaviour is attached to was entered or left (platform/animation/animation.h).
  virtual void onStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
  virtual void onStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}

  // Starts a routine on this behaviour. Its first step runs before start returns. If this behaviour
  // is not active and enabled the routine is not started (the returned reference is empty).
  RoutineRef start(Routine routine);
  void stopRoutine(const RoutineRef& r);
  void stopAllRoutines();

  // Shorthands for this behaviour's runtime (platform/core/runtime.h).
  Time& time() const { return runtime().time(); }
  Input& input() const { return runtime().input(); }
  Random& random() const { return runtime().random(); }
  PrefStore& prefs() const { return runtime().prefs(); }
  AnalyticsSink& analytics() const { return runtime().analytics(); }
  HapticsSink& haptics() const { return runtime().haptics(); }
  void log(std::string_view text) const { runtime().logSink().line(text); }
  Object* createObject(std::string name = "Object", Object* parent = nullptr) const {
    return runtime().createObject(std::move(name), parent);
  }
  void destroy(Object* o, float delaySeconds = 0) const { runtime().destroy(o, delaySeconds); }
  Object* instantiate(const Template& t, Object* parent = nullptr) const {
    return runtime().instantiate(t, parent);
  }
  Object* instantiate(const Object& source, Object* parent = nullptr) const {
    return runtime().instantiate(source, parent);
  }

 private:
  friend class Runtime;
  bool createdCalled_ = false;
  bool firstFrameDone_ = false;
  bool enableCalled_ = false;  // onEnable ran without a matching onDisable
  // Where this behaviour is in each of the runtime's behaviour lists (SIZE_MAX: not in it).
  size_t listSlot_[4] = {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX};
};

}  // namespace rd
