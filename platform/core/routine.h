// routine.h — timed routines: resumable sequences of steps, written as C++20 coroutines.
//
//   Routine GameAreaDisplay::CallBar() {
//     while (!GameManager::instance->isGameRunning) co_await waitSeconds(0.2f);
//     co_await waitSeconds(1.0f);
//     ...
//   }
//   someBehaviour.start(CallBar());           // first step runs now, inside start()
//
// Waits: waitSeconds(s) (scaled game time; 0 resumes next frame), nextFrame(), nextPhysicsStep(),
// waitFor(x) for anything Waitable (another routine, a tween) to finish or be destroyed, and
// `co_await Other()` which starts Other on the same behaviour and waits for it.
//
// Rules:
//   * A routine belongs to the behaviour that started it (not to the class whose member it is);
//     Behaviour::stopAllRoutines() stops exactly those. It also stops when that behaviour's object is
//     deactivated or destroyed, and when the behaviour whose member function it is gets destroyed.
//   * Routines that wake on the same event resume in the order they were started.
//   * A stopped routine never runs again; its locals are destroyed at a safe point. After any wait,
//     re-check Refs: what they pointed at may be gone.
// A Routine value that is never started is simply destroyed with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/compat_coroutine.h"
#include "platform/core/ref.h"

namespace rd {

class Behaviour;
class RoutineScheduler;

// Something a routine can wait for: a routine, a tween.
class Waitable : public Tracked {
 public:
  virtual bool finished() const = 0;
};

enum class WaitKind : uint8_t { None, Seconds, Frame, PhysicsStep, Waitable };

class Routine {
 public:
  struct promise_type : Waitable {
    promise_type() = default;
    // Member coroutines of a behaviour remember it, so they end if it is destroyed.
    template <class Self, class... Args>
    requires std::is_base_of_v<Behaviour, std::remove_cvref_t<Self>> promise_type(Self& self, Args&...)
        : memberOf(static_cast<const Tracked&>(self).handle()) {}

    Routine get_return_object() { return Routine(co::coroutine_handle<promise_type>::from_promise(*this)); }
    co::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      void await_suspend(co::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    bool finished() const override { return done || stopped; }

    Handle memberOf;  // the behaviour whose member function this is, if any
    Handle owner;     // the behaviour that started it
    RoutineScheduler* scheduler = nullptr;
    WaitKind wait = WaitKind::None;
    double wakeTime = 0;
    uint64_t issuedFrame = 0;
    uint64_t issuedStep = 0;
    Handle waitTarget;
    bool done = false;
    bool stopped = false;
    bool running = false;
  };
  using HandleType = co::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(HandleType h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { reset(); }
  HandleType release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return bool(h_); }

  // `co_await Other()` inside a routine: run Other on the same behaviour and wait for it.
  struct NestedAwaiter {
    HandleType child;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(HandleType parent);
    void await_resume() const noexcept {}
  };
  NestedAwaiter operator co_await() && { return {release()}; }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  HandleType h_;
};

using RoutineRef = Ref<Routine::promise_type>;

struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::HandleType h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::HandleType h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitPhysicsStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::HandleType h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitFor {
  Handle target;
  bool await_ready() const noexcept;
  void await_suspend(Routine::HandleType h) const noexcept;
  void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(float s) { return {s}; }
inline WaitFrame nextFrame() { return {}; }
inline WaitPhysicsStep nextPhysicsStep() { return {}; }
template <class T>
WaitFor waitFor(const Ref<T>& r) {
  static_assert(std::is_base_of_v<Waitable, T>, "waitFor needs a routine or a tween");
  return {r.handle()};
}

// The runtime's list of running routines, in start order. One per Runtime; game code uses
// Behaviour::start and the waits above, never this class directly.
class RoutineScheduler {
 public:
  RoutineScheduler();
  ~RoutineScheduler();
  RoutineRef start(Routine r, Behaviour& owner);
  void stopOwnedBy(const Behaviour& b);
  // A behaviour is going away: stop what it started and what runs as its member function.
  void behaviourDestroyed(const Behaviour& b);
  // Sets the clock that new waits are measured against (start of each frame).
  void setClock(double now, uint64_t frame) {
    now_ = now;
    frame_ = frame;
  }
  // Frame phase: resume routines whose seconds / frame / waitable waits are over.
  void resumeFrame(double now, uint64_t frame);
  // After each physics step: resume routines waiting for the next step.
  void resumePhysicsStep(uint64_t step);
  // Frees finished and stopped routines.
  void collect();
  size_t running() const;
  double now() const { return now_; }
  uint64_t frame() const { return frame_; }
  uint64_t step() const { return step_; }

 private:
  friend struct Routine::promise_type::FinalAwaiter;
  void resume(Routine::promise_type& p);
  bool ownerAlive(const Routine::promise_type& p) const;
  std::vector<Routine::promise_type*> active_;
  double now_ = 0;
  uint64_t frame_ = 0;
  uint64_t step_ = 0;
};

}  // namespace rd
