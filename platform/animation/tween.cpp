/*
 * Moves object properties and plain values from a captured start to a target, one step per frame.
 * TweenSystem::run calls advance on its tweens, then drops those that completed or were killed.
 * advance is the shared clock: it counts down the delay, calls begin once to read the start value,
 * apply with eased progress while time remains, and finish at the end. The structs below supply
 * those three hooks, and the free functions at the bottom build them through make.
 */
#include "platform/animation/tween.h"

#include <cmath>

namespace rd {

float applyEase(Ease e, float t) {
  // The tweens interpolate with lerpUnclamped, so this clamp is what keeps them from overshooting.
  t = clamp01(t);
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InQuad:
      return t * t;
    case Ease::InOutQuad:
      // The two halves meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
  }
  return t;
}

void Tween::advance(float dt) {
  // A paused tween does not use up its delay either.
  if (finished() || paused_) return;
  Object* o = target_.get();
  if (!o) {
    killed_ = true;  // the object is gone: end without touching it
    return;
  }
  if (delay_ > 0) {
    delay_ -= dt;
    if (delay_ > 0) return;
    // Time left over from the delay goes into the motion: a delay of 0.1 and a dt of 0.25 leave a
    // step of 0.15.
    dt = -delay_;
    delay_ = 0;
  }
  if (!started_) {
    started_ = true;
    begin(*o);
  }
  elapsed_ += dt;
  // The small tolerance absorbs rounding from summing frame times. A duration of 0 also ends here,
  // before the division below.
  if (elapsed_ + 1e-6f >= duration_) {
    elapsed_ = duration_;
    finish(*o);
    completed_ = true;
    // Called last, so the callback already sees the tween as completed.
    if (onComplete_) onComplete_();
    return;
  }
  apply(*o, applyEase(ease_, elapsed_ / duration_));
}

void TweenSystem::run(Phase phase, float dt) {
  if (phase != Phase::Tweens) return;
  // Index loop: tweens created by completion callbacks start next frame.
  size_t n = tweens_.size();
  // Each tween is looked up afresh because a callback that adds one may reallocate the vector.
  for (size_t i = 0; i < n; ++i) tweens_[i]->advance(dt);
  // Compacts in order: with [A, finished B, C], C moves into slot 1 and the resize leaves two.
  // Going to the full size keeps tweens added during the loop above.
  size_t out = 0;
  for (size_t i = 0; i < tweens_.size(); ++i)
    if (!tweens_[i]->finished()) tweens_[out++] = std::move(tweens_[i]);
  tweens_.resize(out);
}

void TweenSystem::killAllOf(const Object* target) {
  // Only sets flags, so a completion callback can call this while run is iterating; the sweep in
  // run does the removal.
  for (auto& t : tweens_)
    if (t->target() == target) t->kill();
}

RD_FACILITY(TweenSystem, 20)

namespace {

// A shake turns at most this many times, however long and fast content makes it.
constexpr int kMaxShakeSegments = 100000;

TweenSystem* systemOf(const Object* o) {
  return o && o->runtime() ? o->runtime()->facility<TweenSystem>() : nullptr;
}

template <class T, class... A>
TweenRef make(Object* o, A&&... a) {
  TweenSystem* s = systemOf(o);
  if (!s) return {};
  return s->add<T>(o, std::forward<A>(a)...);
}

struct WorldMove : Tween {
  Vec3 from, to;
  WorldMove(Object* o, Vec3 target, float d) : Tween(o, d), to(target) {}
  void begin(Object& o) override { from = o.position(); }
  void apply(Object& o, float t) override { o.setPosition(lerpUnclamped(from, to, t)); }
};

// Rereads the position on every update and changes one component, so tweens on other axes can run
// alongside it.
struct AxisMove : Tween {
  int axis;
  float from = 0, to;
  AxisMove(Object* o, int a, float target, float d) : Tween(o, d), axis(a), to(target) {}
  void begin(Object& o) override { from = o.position()[axis]; }
  void apply(Object& o, float t) override {
    Vec3 p = o.position();
    p[axis] = lerpUnclamped(from, to, t);
    o.setPosition(p);
  }
};

struct LocalMove : Tween {
  Vec3 from, to;
  LocalMove(Object* o, Vec3 target, float d) : Tween(o, d), to(target) {}
  void begin(Object& o) override { from = o.localPosition(); }
  void apply(Object& o, float t) override { o.setLocalPosition(lerpUnclamped(from, to, t)); }
};

struct LocalRotate : Tween {
  Vec3 toEuler, fromEuler;
  Quat from, to;
  RotateMode mode;
  LocalRotate(Object* o, Vec3 target, float d, RotateMode m) : Tween(o, d), toEuler(target), mode(m) {}
  void begin(Object& o) override {
    from = o.localRotation();
    fromEuler = o.localEulerAngles();
    to = Quat::euler(toEuler);
  }
  void apply(Object& o, float t) override {
    // Going from 0 to 270 about one axis turns by +270 in Euler mode and by -90 in Shortest.
    if (mode == RotateMode::Shortest)
      o.setLocalRotation(slerp(from, to, t));
    else
      o.setLocalEulerAngles(lerpUnclamped(fromEuler, toEuler, t));
  }
};

struct LocalScale : Tween {
  Vec3 from, to;
  LocalScale(Object* o, Vec3 target, float d) : Tween(o, d), to(target) {}
  void begin(Object& o) override { from = o.localScale(); }
  void apply(Object& o, float t) override { o.setLocalScale(lerpUnclamped(from, to, t)); }
};

struct Shake : Tween {
  Vec3 origin, strength;
  int segments;
  float randomness;
  bool fadeOut;
  // The shake runs through waypoints: the origin, random offsets, and the origin again at the end.
  Vec3 from, to;
  int toIndex = 0;
  // 10 shakes per second over 0.5 s make 5 segments. The minimum of 1 keeps the divisions by
  // segments valid for very short shakes.
  Shake(Object* o, float d, Vec3 s, int vibrato, float r, bool f)
      : Tween(o, d),
        strength(s),
        segments(countWithin(std::round(float(std::max(1, vibrato)) * d), 1, kMaxShakeSegments)),
        randomness(r),
        fadeOut(f) {}
  void begin(Object& o) override { origin = o.localPosition(); }
  // Returns an offset from origin, not a position. With 5 segments and fadeOut, waypoint 1 has 0.8
  // of the strength and waypoint 4 has 0.2.
  Vec3 waypoint(int index, Vec3 last, Random& random) {
    if (index >= segments) return {};
    float fade = fadeOut ? 1.0f - float(index) / float(segments) : 1.0f;
    // Each new direction turns at most `randomness` degrees away from straight back.
    Vec3 dir = last.lengthSq() > 1e-12f ? -last.normalized() : Vec3{1, 0, 0};
    // These draws come from the runtime's own generator, so a shake advances the sequence other
    // users of it see.
    float yaw = random.range(-randomness, randomness), pitch = random.range(-randomness, randomness);
    return rd::scale((Quat::euler({pitch, yaw, 0}) * dir).normalized(), strength) * fade;
  }
  void apply(Object& o, float) override {
    // Shakes run on linear time; the ease does not bend them.
    float pos = elapsed() / duration() * float(segments);
    int seg = std::min(segments - 1, int(pos));
    // A long frame can cross several segments. Each skipped waypoint is still generated, since its
    // direction depends on the one before; at pos 2.4 the loop stops with toIndex 3.
    while (toIndex < seg + 1) {
      from = to;
      ++toIndex;
      to = waypoint(toIndex, from, o.runtime()->random());
    }
    o.setLocalPosition(origin + lerpUnclamped(from, to, pos - float(seg)));
  }
  // Bypasses apply, which would divide by a zero duration and draw random numbers for waypoints
  // not yet reached.
  void finish(Object& o) override { o.setLocalPosition(origin); }
};

struct Jump : Tween {
  Vec3 from, to;
  float height;
  int jumps;
  Jump(Object* o, Vec3 target, float h, int n, float d)
      : Tween(o, d), to(target), height(h), jumps(std::max(1, n)) {}
  void begin(Object& o) override { from = o.position(); }
  void apply(Object& o, float t) override {
    Vec3 p = lerpUnclamped(from, to, t);
    float hop = std::fmod(t * float(jumps), 1.0f);
    // A parabola that is 0 at both ends of a hop and height in the middle: with 2 jumps, t = 0.25
    // gives hop 0.5. Since t is eased, hops take equal time only under Ease::Linear.
    p.y += height * 4.0f * hop * (1.0f - hop);
    o.setPosition(p);
  }
  void finish(Object& o) override { o.setPosition(to); }
};

// The object only bounds the tween's life: advance checks it before get or set can run. get is
// read once, so changes made elsewhere during the tween are overwritten.
struct FloatTween : Tween {
  std::function<float()> get;
  std::function<void(float)> set;
  float from = 0, to;
  FloatTween(Object* o, std::function<float()> g, std::function<void(float)> s, float target, float d)
      : Tween(o, d), get(std::move(g)), set(std::move(s)), to(target) {}
  void begin(Object&) override { from = get(); }
  void apply(Object&, float t) override { set(lerpUnclamped(from, to, t)); }
};

struct ColorTween : Tween {
  std::function<Color()> get;
  std::function<void(Color)> set;
  Color from, to;
  ColorTween(Object* o, std::function<Color()> g, std::function<void(Color)> s, Color target, float d)
      : Tween(o, d), get(std::move(g)), set(std::move(s)), to(target) {}
  void begin(Object&) override { from = get(); }
  void apply(Object&, float t) override {
    set({lerpUnclamped(from.r, to.r, t), lerpUnclamped(from.g, to.g, t), lerpUnclamped(from.b, to.b, t),
         lerpUnclamped(from.a, to.a, t)});
  }
};

}  // namespace

TweenRef moveTo(Object* o, Vec3 t, float d) { return make<WorldMove>(o, t, d); }
TweenRef moveAxisTo(Object* o, int axis, float v, float d) { return make<AxisMove>(o, axis, v, d); }
TweenRef localMoveTo(Object* o, Vec3 t, float d) { return make<LocalMove>(o, t, d); }
TweenRef localRotateTo(Object* o, Vec3 e, float d, RotateMode m) { return make<LocalRotate>(o, e, d, m); }
TweenRef scaleTo(Object* o, Vec3 s, float d) { return make<LocalScale>(o, s, d); }
TweenRef shakePosition(Object* o, float d, Vec3 s, int vibrato, float randomness, bool fadeOut) {
  return make<Shake>(o, d, s, vibrato, randomness, fadeOut);
}
TweenRef jumpTo(Object* o, Vec3 t, float h, int n, float d) { return make<Jump>(o, t, h, n, d); }
TweenRef tweenFloat(Object* o, std::function<float()> g, std::function<void(float)> s, float to, float d) {
  return make<FloatTween>(o, std::move(g), std::move(s), to, d);
}
TweenRef tweenColor(Object* o, std::function<Color()> g, std::function<void(Color)> s, Color to, float d) {
  return make<ColorTween>(o, std::move(g), std::move(s), to, d);
}
void killTweens(const Object* o) {
  // Does nothing for a null object or one without a runtime.
  if (TweenSystem* s = systemOf(o)) s->killAllOf(o);
}

}  // namespace rd
