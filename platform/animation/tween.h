// tween.h — interpolating one property of an object to a target over a duration.
//
//   TweenRef t = localMoveTo(ring, {0, 0, 0}, 0.5f);            // default ease: ease-out quadratic
//   localRotateTo(ring, {0, 0, 0}, 0.5f, RotateMode::Shortest)->setEase(Ease::Linear);
//   co_await waitFor(t);                                          // in a routine: until done or killed
//   killTweens(ring);                                             // stop where they are, no completion
//
// A tween captures the property's value on its first update (so a new move after a kill starts from
// where the old one stopped), then advances in scaled game time during the frame's tween phase; a
// duration of 0 lands on the target at that first update. A tween whose target object is destroyed
// or deactivated-and-destroyed ends as killed and never touches the object again.
//
// Kinds: world position, one axis of world position, local position, local rotation (Euler as read,
// or the shortest way, never beyond 360 degrees), local scale, a position shake, a jump, and generic
// float / colour tweens over a getter and setter (material colours and alphas build on these in
// platform/render/render.h and platform/ui/ui.h).
//
// Not here: sequences, loops, paths. Errors: none; tweens of a null object are not created (empty ref).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"

namespace rd {

enum class Ease { Linear, OutQuad, InQuad, InOutQuad };
float applyEase(Ease e, float t);

enum class RotateMode {
  Euler,     // interpolate each Euler angle from its read-back value: 350 -> 10 turns by -340
  Shortest,  // by the shortest path between the two rotations: 350 -> 10 turns by +20
};

class Tween : public Waitable {
 public:
  Tween& setEase(Ease e) {
    ease_ = e;
    return *this;
  }
  Tween& setDelay(float seconds) {
    delay_ = seconds;
    return *this;
  }
  Tween& onComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
  }
  void pause() { paused_ = true; }
  void play() { paused_ = false; }
  void kill() { killed_ = true; }
  bool paused() const { return paused_; }
  bool completed() const { return completed_; }
  bool finished() const override { return completed_ || killed_; }
  float duration() const { return duration_; }
  float elapsed() const { return elapsed_; }
  Object* target() const { return target_.get(); }

  // Advances by dt; the tween facility calls this once per frame.
  void advance(float dt);

 protected:
  Tween(Object* target, float duration) : target_(target), duration_(duration) {}
  virtual void begin(Object& o) = 0;           // capture the start value
  virtual void apply(Object& o, float t) = 0;  // t is the eased progress 0..1
  virtual void finish(Object& o) { apply(o, 1); }

 private:
  friend class TweenSystem;
  Ref<Object> target_;
  float duration_;
  float elapsed_ = 0, delay_ = 0;
  Ease ease_ = Ease::OutQuad;
  bool started_ = false, paused_ = false, killed_ = false, completed_ = false;
  std::function<void()> onComplete_;
};

using TweenRef = Ref<Tween>;

// The facility that owns and advances every tween.
class TweenSystem : public Facility {
 public:
  template <class T, class... A>
  TweenRef add(A&&... args) {
    auto t = std::unique_ptr<T>(new T(std::forward<A>(args)...));
    t->track(runtime().slots());
    TweenRef r(t.get());
    tweens_.push_back(std::move(t));
    return r;
  }
  void run(Phase phase, float dt) override;
  unsigned phases() const override { return phaseBit(Phase::Tweens); }
  void killAllOf(const Object* target);
  size_t count() const { return tweens_.size(); }

 private:
  std::vector<std::unique_ptr<Tween>> tweens_;
};

TweenRef moveTo(Object* o, Vec3 worldTarget, float duration);
TweenRef moveAxisTo(Object* o, int axis, float worldValue, float duration);  // axis 0 x, 1 y, 2 z
TweenRef localMoveTo(Object* o, Vec3 localTarget, float duration);
TweenRef localRotateTo(Object* o, Vec3 eulerTarget, float duration, RotateMode mode = RotateMode::Euler);
TweenRef scaleTo(Object* o, Vec3 localScale, float duration);
// Shakes the local position around where it was and returns there at the end. vibrato: shakes per
// second; randomness: 0..180 degrees of direction change between shakes; fadeOut: strength falls to 0.
TweenRef shakePosition(Object* o, float duration, Vec3 strength, int vibrato = 10, float randomness = 90,
                       bool fadeOut = true);
// Hops to a world position: jumps times, each jumpHeight high, over duration.
TweenRef jumpTo(Object* o, Vec3 worldTarget, float jumpHeight, int jumps, float duration);
// A float or colour behind a getter and setter; owner is the object whose destruction ends it.
TweenRef tweenFloat(Object* owner, std::function<float()> get, std::function<void(float)> set, float to,
                    float duration);
TweenRef tweenColor(Object* owner, std::function<Color()> get, std::function<void(Color)> set, Color to,
                    float duration);
// Kills every tween whose target is o, without completing them.
void killTweens(const Object* o);

}  // namespace rd
