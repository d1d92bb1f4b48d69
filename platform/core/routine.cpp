/*
 * Keeps started coroutines in one list, in start order, and resumes each when its wait is over. A
 * co_await records in the promise what it waits for; resumeFrame and resumePhysicsStep test that
 * record, while a routine that ends wakes its waiters directly. Stopping only sets a flag: listed
 * frames stay allocated until collect or the destructor frees them, so collect must run outside
 * the resume loops.
 */
#include "platform/core/routine.h"

#include <cstdio>
#include <exception>

#include "platform/core/behaviour.h"

namespace rd {
namespace {
// Float game time accumulates rounding; a wait that is due within this margin counts as over.
constexpr double kTimeEpsilon = 1e-6;

Routine::promise_type& promiseOf(Routine::HandleType h) { return h.promise(); }
}  // namespace

void Routine::promise_type::unhandled_exception() {
  std::fprintf(stderr, "fatal: an exception escaped a routine\n");
  std::terminate();
}

void Routine::promise_type::FinalAwaiter::await_suspend(co::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  p.done = true;
  p.running = false;
  // Whoever waits for this routine resumes now, in start order, as the routine ends.
  if (RoutineScheduler* s = p.scheduler) {
    Handle me = p.handle();
    // The size is read again on each pass because a resumed waiter may start routines, which
    // appends to active_.
    for (size_t i = 0; i < s->active_.size(); ++i) {
      promise_type* w = s->active_[i];
      if (w != &p && !w->finished() && !w->running && w->wait == WaitKind::Waitable && w->waitTarget == me)
        s->resume(*w);
    }
  }
}

bool Routine::NestedAwaiter::await_suspend(HandleType parent) {
  promise_type& pp = parent.promise();
  auto* owner = static_cast<Behaviour*>(Tracked::resolve(pp.owner));
  if (!owner || !pp.scheduler) {
    if (child) child.destroy();
    return false;
  }
  RoutineRef r = pp.scheduler->start(Routine(child), *owner);
  // During the child's first step the parent is still running with no wait set, so FinalAwaiter
  // passes it over; returning false is what continues it. An empty ref, from an inactive owner,
  // does the same.
  if (!r || r->finished()) return false;  // finished within its first step: carry on at once
  pp.wait = WaitKind::Waitable;
  pp.waitTarget = r.handle();
  return true;
}

// Issued at time 10 in frame 50, a wait of 0.5 ends in frame 51 or later, once the time reaches
// 10.5 less the margin.
void WaitSeconds::await_suspend(Routine::HandleType h) const noexcept {
  auto& p = promiseOf(h);
  p.wait = WaitKind::Seconds;
  p.wakeTime = (p.scheduler ? p.scheduler->now() : 0) + double(seconds);
  p.issuedFrame = p.scheduler ? p.scheduler->frame() : 0;
}

void WaitFrame::await_suspend(Routine::HandleType h) const noexcept {
  auto& p = promiseOf(h);
  p.wait = WaitKind::Frame;
  p.issuedFrame = p.scheduler ? p.scheduler->frame() : 0;
}

void WaitPhysicsStep::await_suspend(Routine::HandleType h) const noexcept {
  auto& p = promiseOf(h);
  p.wait = WaitKind::PhysicsStep;
  p.issuedStep = p.scheduler ? p.scheduler->step() : 0;
}

bool WaitFor::await_ready() const noexcept {
  auto* w = static_cast<Waitable*>(Tracked::resolve(target));
  return !w || w->finished();
}

void WaitFor::await_suspend(Routine::HandleType h) const noexcept {
  auto& p = promiseOf(h);
  p.wait = WaitKind::Waitable;
  p.waitTarget = target;
}

RoutineScheduler::RoutineScheduler() { active_.reserve(256); }

RoutineScheduler::~RoutineScheduler() {
  for (auto* p : active_) Routine::HandleType::from_promise(*p).destroy();
}

RoutineRef RoutineScheduler::start(Routine r, Behaviour& owner) {
  Routine::HandleType h = r.release();
  if (!h) return {};
  if (!owner.object().activeInHierarchy()) {
    h.destroy();
    return {};
  }
  auto& p = h.promise();
  p.track(*owner.slotTable());
  p.owner = owner.handle();
  p.scheduler = this;
  // Listed before its first step, so that routines started by that step come after it.
  active_.push_back(&p);
  RoutineRef ref(&p);
  resume(p);
  return ref;
}

bool RoutineScheduler::ownerAlive(const Routine::promise_type& p) const {
  auto* owner = static_cast<Behaviour*>(Tracked::resolve(p.owner));
  if (!owner || !owner->object().activeInHierarchy()) return false;
  // A zero index means no behaviour was recorded; a recorded one must still exist but need not be
  // active.
  if (p.memberOf.index != 0 && !Tracked::resolve(p.memberOf)) return false;
  return true;
}

void RoutineScheduler::resume(Routine::promise_type& p) {
  if (p.finished() || p.running) return;
  if (!ownerAlive(p)) {
    p.stopped = true;
    return;
  }
  // Cleared first, because the next co_await in the body writes its own wait here.
  p.wait = WaitKind::None;
  p.running = true;
  Routine::HandleType::from_promise(p).resume();
  p.running = false;
}

// A routine that stops itself here still runs on to its next suspension. Those waiting for a
// stopped routine are picked up by resumeFrame, not woken at once.
void RoutineScheduler::stopOwnedBy(const Behaviour& b) {
  Handle h = b.handle();
  for (auto* p : active_)
    if (p->owner == h) p->stopped = true;
}

void RoutineScheduler::behaviourDestroyed(const Behaviour& b) {
  Handle h = b.handle();
  for (auto* p : active_)
    if (p->owner == h || p->memberOf == h) p->stopped = true;
}

void RoutineScheduler::resumeFrame(double now, uint64_t frame) {
  now_ = now;
  frame_ = frame;
  // Index loop: routines started while resuming are appended and wait for their own next event.
  for (size_t i = 0; i < active_.size(); ++i) {
    Routine::promise_type* p = active_[i];
    if (p->finished() || p->running) continue;
    bool due = false;
    switch (p->wait) {
      case WaitKind::Seconds:
        due = p->issuedFrame < frame && now + kTimeEpsilon >= p->wakeTime;
        break;
      case WaitKind::Frame:
        due = p->issuedFrame < frame;
        break;
      case WaitKind::Waitable: {
        auto* w = static_cast<Waitable*>(Tracked::resolve(p->waitTarget));
        due = !w || w->finished();
        break;
      }
      default:
        break;
    }
    // Routines not yet due are checked too: one whose owner is inactive now stays stopped even if
    // the owner is activated again.
    if (due)
      resume(*p);
    else if (!ownerAlive(*p))
      p->stopped = true;
  }
}

void RoutineScheduler::resumePhysicsStep(uint64_t step) {
  // Set before the loop, so a routine that waits again during step 7 records 7 and is passed over
  // until step 8.
  step_ = step;
  for (size_t i = 0; i < active_.size(); ++i) {
    Routine::promise_type* p = active_[i];
    if (!p->finished() && !p->running && p->wait == WaitKind::PhysicsStep && p->issuedStep < step) resume(*p);
  }
}

void RoutineScheduler::collect() {
  // In-place compaction keeping start order; no allocation on the per-frame path.
  size_t out = 0;
  for (size_t i = 0; i < active_.size(); ++i) {
    Routine::promise_type* p = active_[i];
    // A stopped routine still in mid-step is kept for a later call, as its frame is in use.
    if (p->finished() && !p->running)
      Routine::HandleType::from_promise(*p).destroy();
    else
      active_[out++] = p;
  }
  active_.resize(out);
}

size_t RoutineScheduler::running() const {
  size_t n = 0;
  for (auto* p : active_) n += p->finished() ? 0 : 1;
  return n;
}

}  // namespace rd
