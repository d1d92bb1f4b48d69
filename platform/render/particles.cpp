// ParticleEmitter: emission, simulation and the quads it draws (declared in platform/render/render.h).
#include <algorithm>

#include "platform/core/codec.h"
#include "platform/core/internal/live_list.h"
#include "platform/core/reflect.h"
#include "platform/render/render.h"

namespace rd {

namespace {
// What one emitter may hold or emit at once (and per second): content beyond it is refused.
constexpr int kMaxParticles = 10000;
}  // namespace

void Codec<ParticleBurst>::read(const Json& j, ParticleBurst& v, ReadContext& ctx) {
  if (!j.is_object())
    return ctx.error("expected a burst {\"time\": seconds, \"count\": n}, found " + jsonKind(j));
  for (auto& [key, value] : j.items()) {
    if (key == "time") {
      Codec<float>::read(value, v.time, ctx);
    } else if (key == "count") {
      // An out-of-range count is never stored: the value is read only once checkRange has accepted
      // it against 0 to 10000, so v.count otherwise keeps what it had.
      if (checkRange(value, {0, kMaxParticles}, ctx, "count")) Codec<int>::read(value, v.count, ctx);
    } else {
      ctx.error("unknown burst field '" + key + "' (known: time, count)");
    }
  }
}
Json Codec<ParticleBurst>::write(const ParticleBurst& v, WriteContext&) {
  return Json{{"time", v.time}, {"count", v.count}};
}

float ParticleEmitter::random01() {
  // Seeding waits for the first draw, so a seed set by content or code before then takes effect;
  // changing it later does nothing. Play does not reseed, so a replay continues the sequence
  // instead of repeating it. A seed of 0 is replaced by 1.
  if (!seeded_) {
    rng_.seed(uint32_t(seed) == 0 ? 1u : uint32_t(seed));
    seeded_ = true;
  }
  // Both ends are included: the generator's largest value gives exactly 1, so a caller that turns
  // the result into an index must cap it.
  return float(rng_() - rng_.min()) / float(rng_.max() - rng_.min());
}

void ParticleEmitter::Play() {
  // simulate walks the bursts with one forward index, so they must be in time order. The sort is
  // stable, which keeps bursts of equal time in their listed order.
  std::stable_sort(bursts.begin(), bursts.end(),
                   [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
  playing_ = true;
  cycleTime_ = emitDebt_ = 0;
  nextBurst_ = 0;
}

void ParticleEmitter::Stop() { playing_ = false; }

void ParticleEmitter::Clear() { particles_.clear(); }

// Works whether or not the emitter is playing. Particles beyond maxParticles are dropped, not
// postponed, and a negative count emits nothing.
void ParticleEmitter::Emit(int count) {
  Vec3 origin = object().position();
  Quat rotation = object().rotation();
  for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) spawn(origin, rotation);
}

// All draws come from one random sequence, so adding or removing a random01 call here changes
// every later particle for the same seed.
void ParticleEmitter::spawn(Vec3 origin, Quat rotation) {
  auto between = [&](Vec2 range) { return range.x + (range.y - range.x) * random01(); };
  // A direction in the cone around +Y, uniform over the cap of the sphere.
  float cosMax = std::cos(clamp(angle, 0, 180) * kDeg2Rad);
  // Drawing the cosine evenly, not the angle, is what spreads directions evenly over the cap. An
  // angle of 90 gives cosT from 1 down to 0; an angle of 0 gives 1 each time, straight up. The max
  // keeps rounding from handing sqrt a negative number.
  float cosT = 1 - random01() * (1 - cosMax), sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
  float phi = random01() * 2 * kPi;
  Vec3 dir{sinT * std::cos(phi), cosT, sinT * std::sin(phi)};
  Vec3 offset;
  // A non-zero box takes precedence over the radius. Either offset is in the object's local axes
  // and is rotated below; the object's scale plays no part.
  if (boxSize != Vec3{}) {
    offset = {(random01() - 0.5f) * boxSize.x, (random01() - 0.5f) * boxSize.y,
              (random01() - 0.5f) * boxSize.z};
  } else if (radius > 0) {
    // The square root spreads points evenly over the disc's area: a draw of 0.25 lands at half the
    // radius, which encloses a quarter of the area.
    float r = radius * std::sqrt(random01()), a = random01() * 2 * kPi;
    offset = {r * std::cos(a), 0, r * std::sin(a)};
  }
  Particle p;
  p.position = origin + rotation * offset;
  p.velocity = rotation * dir * between(speed);
  p.axis = Vec3{random01() - 0.5f, random01() - 0.5f, random01() - 0.5f}.normalized();
  if (p.axis == Vec3{}) p.axis = Vec3::up();
  p.age = 0;
  // The floor of a millisecond keeps age / lifetime in appendQuads from dividing by zero.
  p.lifetime = std::max(between(lifetime), 1e-3f);
  p.size = between(size);
  p.angle = random01() * 360;
  p.spin = between(spin) * (random01() < 0.5f ? -1.0f : 1.0f);
  // A draw of exactly 1 would index past the end, hence the cap: with 4 colours it gives 4, cut to
  // 3.
  p.color =
      startColors.empty()
          ? Color{}
          : startColors[std::min(size_t(random01() * float(startColors.size())), startColors.size() - 1)];
  particles_.push_back(p);
}

void ParticleEmitter::attached() { LiveList<ParticleEmitter>::add(this); }
void ParticleEmitter::detached() { LiveList<ParticleEmitter>::remove(this); }

// Living particles move first and new ones are emitted afterwards, so a new particle stays at its
// spawn point with age 0 until the next call.
void ParticleEmitter::simulate(float dt) {
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += Vec3{0, -9.81f * gravity * dt, 0};
    // The clamp stops a long step from reversing the motion: drag 5 with dt 0.3 would give a
    // factor of -0.5, and gives 0 instead.
    p.velocity *= std::max(0.0f, 1 - drag * dt);
    p.position += p.velocity * dt;
    p.angle += p.spin * dt;
  }
  // Dead particles go before anything is emitted, which frees their places under maxParticles for
  // this step.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  if (!playing_) return;
  cycleTime_ += dt;
  while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= cycleTime_)
    Emit(bursts[nextBurst_++].count);
  // The fraction of a particle is carried over between steps. With rate 20 and dt 0.03 the debt is
  // 0.6, which emits none, then 1.2, which emits one and keeps 0.2.
  emitDebt_ += rate * dt;
  int due = int(emitDebt_);
  emitDebt_ -= float(due);
  Emit(due);
  if (cycleTime_ >= duration) {
    if (looping && duration > 0) {
      // The overshoot is kept so that cycles do not drift: a time of 2.05 with duration 2 restarts
      // at 0.05. The test for duration > 0 also keeps fmod from a zero divisor.
      cycleTime_ = std::fmod(cycleTime_, duration);
      nextBurst_ = 0;
    } else {
      playing_ = false;
    }
  }
}

void ParticleEmitter::appendQuads(std::vector<QuadDraw>& out, const FrameCamera& camera) const {
  Vec3 camRight = camera.rotation * Vec3::right(), camUp = camera.rotation * Vec3::up();
  float aspect = sprite && sprite->width > 0 ? float(sprite->height) / float(sprite->width) : 1;
  for (const Particle& p : particles_) {
    QuadDraw q;
    q.sprite = sprite;
    q.position = p.position;
    q.color = colorOverLifetime.keys.empty() ? p.color : [&] {
      Color g = colorOverLifetime.evaluate(p.age / p.lifetime);
      return Color{p.color.r * g.r, p.color.g * g.g, p.color.b * g.b, p.color.a * g.a};
    }();
    if (stretch) {
      // The strip runs along the velocity and turns about it to face the camera. A particle at
      // rest, or flying straight along the line of sight, gives no usable cross product and takes
      // the camera's axes instead.
      Vec3 along = p.velocity.normalized();
      Vec3 across = cross(along, camera.position - p.position).normalized();
      if (along == Vec3{} || across == Vec3{}) along = camUp, across = camRight;
      q.right = across * (p.size / 3);
      q.up = along * p.size;
    } else if (faceCamera) {
      // Spin turns the picture in the screen's plane.
      float c = std::cos(p.angle * kDeg2Rad), s = std::sin(p.angle * kDeg2Rad);
      q.right = (camRight * c + camUp * s) * p.size;
      q.up = (camUp * c - camRight * s) * (p.size * aspect);
    } else {
      // The tumble is applied in world space, so neither the camera's nor the emitter's rotation
      // affects it here.
      Quat r = Quat::angleAxis(p.angle, p.axis);
      q.right = r * Vec3{p.size, 0, 0};
      q.up = r * Vec3{0, p.size * aspect, 0};
    }
    out.push_back(q);
  }
}

// Deactivation drops living particles at once, unlike Stop. Without playOnEnable the emitter comes
// back empty and idle until Play is called.
void ParticleEmitter::activeChanged(bool nowActive) {
  if (!nowActive) {
    Clear();
    playing_ = false;
  } else if (playOnEnable) {
    Play();
  }
}

void ParticleEmitter::describe(TypeBuilder<ParticleEmitter>& t) {
  RD_FIELDS(ParticleEmitter, playOnEnable, looping, duration, rate, bursts, maxParticles, lifetime, speed,
            size, spin, angle, radius, boxSize, gravity, drag, startColors, colorOverLifetime, sprite,
            faceCamera, stretch, seed)
      .range("maxParticles", 0, kMaxParticles)
      .range("rate", 0, kMaxParticles)
      .op("Play", &ParticleEmitter::Play)
      .op("Stop", &ParticleEmitter::Stop)
      .op("Clear", &ParticleEmitter::Clear)
      .op("Emit", &ParticleEmitter::Emit);
}

RD_COMPONENT(ParticleEmitter)

RD_FIELD_CODEC(ParticleBurst)
}  // namespace rd
