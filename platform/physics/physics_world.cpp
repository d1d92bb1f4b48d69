// physics_world.cpp — the physics world: bodies, colliders, the contact solver and the step.
//
// Index of this file:
//   [SECTION] Solver state
//   [SECTION] Bodies
//   [SECTION] Colliders
//   [SECTION] Stepping and queries
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cfloat>
#include <vector>

#include "platform/physics/internal/physics_shapes.h"
#include "platform/physics/internal/physics_solver.h"

namespace rd {
using namespace physics_detail;

namespace {

constexpr uint32_t kNone = UINT32_MAX;
constexpr float kSpeculativeMargin = 0.02f;  // contacts start this far before the surfaces touch
constexpr float kTouchTolerance = 0.01f;     // closer than this counts as touching for contact events
constexpr float kMaxAngularSpeed = 50.0f;
constexpr float kSleepLinearSpeed = 0.05f;
constexpr float kSleepAngularSpeed = 0.1f;
constexpr float kTimeToSleep = 0.5f;
constexpr int kMaxSweepSamples = 64;
constexpr int kSweepBisections = 5;

bool isFinite(float v) { return std::isfinite(v); }
bool isFinite(Vec3 v) { return isFinite(v.x) && isFinite(v.y) && isFinite(v.z); }
bool isFinite(Quat q) { return isFinite(q.x) && isFinite(q.y) && isFinite(q.z) && isFinite(q.w); }

uint64_t pairKey(uint32_t a, uint32_t b) { return uint64_t(std::min(a, b)) << 32 | std::max(a, b); }
uint32_t keyFirst(uint64_t k) { return uint32_t(k >> 32); }
uint32_t keySecond(uint64_t k) { return uint32_t(k); }

// [SECTION] Solver state
Quat integrateRotation(Quat q, Vec3 w, float dt) {
  Quat spin = Quat{w.x, w.y, w.z, 0} * q;
  float h = 0.5f * dt;
  return Quat{q.x + spin.x * h, q.y + spin.y * h, q.z + spin.z * h, q.w + spin.w * h}.normalized();
}

}  // namespace

struct PhysicsWorld::State {
  struct Body {
    uint32_t generation = 0;
    bool alive = false;
    Transform pose;  // of the body's origin
    Vec3 velocity, angularVelocity;
    float mass = 1, linearDrag = 0, angularDrag = 0;
    bool kinematic = false, useGravity = true;
    bool sleeping = false;
    float restingTime = 0;
    bool hasTarget = false;  // a kinematic body on its way to target during the next step
    Transform target;
    bool massDirty = true;
    Vec3 localCentre;  // centre of mass in the body's frame
    Mat3 invInertiaLocal;
    float innerRadius = FLT_MAX;  // of its thinnest solid collider; FLT_MAX when it has none
    std::vector<uint32_t> colliders;

    bool isDynamic() const { return alive && !kinematic; }
    bool isAwake() const { return isDynamic() && !sleeping; }
    bool isMovingKinematic() const { return alive && kinematic && hasTarget; }
    Vec3 centre() const { return pose.position + pose.rotation * localCentre; }
  };

  struct Collider {
    uint32_t generation = 0;
    bool alive = false;
    uint32_t body = kNone;
    ColliderShape shape;
    Transform pose;  // relative to the body, or in the world when static
    bool trigger = false, enabled = true;
    float friction = 0.6f, restitution = 0;
    uint64_t userData = 0;
    Transform world;
    Aabb bounds;                // of the placement at the world pose
    uint64_t changedRound = 0;  // the first overlap round to see its current placement and role

    bool isSolid() const { return alive && enabled && !trigger; }
  };

  std::vector<Body> bodies;
  std::vector<uint32_t> freeBodies;
  std::vector<Collider> colliders;
  std::vector<PlacedShape> placements;  // per collider, at its world pose; apart, as it is large
  std::vector<uint32_t> freeColliders;

  // What the pair search reads of a collider, side by side in one array: the search visits each
  // collider once per neighbour along x, and the colliders themselves are large.
  struct SweepEntry {
    float minX;
    uint32_t collider;
    Aabb bounds;  // at the step's start
    uint32_t body;
    bool dynamic;
    bool operator<(const SweepEntry& o) const {
      return minX < o.minX || (minX == o.minX && collider < o.collider);
    }
  };
  std::vector<SweepEntry> sweepOrder;  // solid colliders by the low x of their bounds
  std::vector<size_t> nextDynamic;     // per sweepOrder place: the first dynamic entry from there
  std::vector<uint64_t> candidates;    // solid pairs whose bounds come within the margin
  // Bumped by every change the two above and the trigger overlaps are worked out from (a
  // collider's placement, role or life, a body turning kinematic or dynamic): while it holds, they
  // hold. The versions they were last worked out at:
  uint64_t placementVersion = 1, pairedVersion = 0, overlapVersion = 0;
  std::vector<Manifold> manifolds, manifoldsBefore;
  std::vector<Motion> motions;  // per solver slot: one per body, then the static world
  std::vector<SolverMass> solverMasses;
  std::vector<uint8_t> inSolver;  // per solver slot: whether this step's contacts involve it
  ContactSolver solver;
  std::vector<uint64_t> touching, touchingBefore;
  std::vector<uint64_t> overlapping, overlappingBefore;
  uint64_t overlapRound = 0;               // findOverlaps passes so far
  std::vector<uint32_t> liveColliders;     // enabled colliders, during findOverlaps
  std::vector<uint32_t> changedColliders;  // those of them changed since the last round
  std::vector<PhysicsEvent> events;

  // --- lookup ---

  Body* body(BodyId id) {
    if (id.index >= bodies.size() || !bodies[id.index].alive || bodies[id.index].generation != id.generation)
      return nullptr;
    return &bodies[id.index];
  }
  Collider* collider(ColliderId id) {
    if (id.index >= colliders.size() || !colliders[id.index].alive ||
        colliders[id.index].generation != id.generation) {
      return nullptr;
    }
    return &colliders[id.index];
  }
  ColliderId colliderId(uint32_t index) const { return {index, colliders[index].generation}; }
  bool onAwakeBody(const Collider& c) const { return c.body != kNone && bodies[c.body].isAwake(); }
  bool onDynamicBody(const Collider& c) const { return c.body != kNone && bodies[c.body].isDynamic(); }

  // --- geometry ---

  // Any change to a collider's placement or role: the next overlap round tests its pairs afresh,
  // and the next step sorts and pairs the colliders anew.
  void touch(Collider& c) {
    c.changedRound = overlapRound + 1;
    ++placementVersion;
  }

  void refresh(uint32_t index) {
    Collider& c = colliders[index];
    touch(c);
    c.world = c.body == kNone ? c.pose : bodies[c.body].pose * c.pose;
    place(c.shape, c.world, placements[index]);
    c.bounds = placements[index].bounds;
  }
  void refreshBody(const Body& b) {
    for (uint32_t ci : b.colliders) refresh(ci);
  }

  // --- waking and forgetting ---

  void wake(Body& b) {
    b.sleeping = false;
    b.restingTime = 0;
  }
  // A change near sleeping bodies may take away their support.
  void wakeAround(const Aabb& box) {
    Aabb near = box.grown(kSpeculativeMargin);
    for (const Collider& c : colliders) {
      if (c.alive && c.body != kNone && bodies[c.body].sleeping && c.bounds.overlaps(near))
        wake(bodies[c.body]);
    }
  }
  // Before a collider's geometry or role changes: wake what rests on it and, if it belongs to a
  // body, the body and its mass properties.
  void aboutToChange(Collider& c) {
    touch(c);
    wakeAround(c.bounds);
    if (c.body != kNone) {
      wake(bodies[c.body]);
      bodies[c.body].massDirty = true;
    }
  }
  // Ends a collider's overlaps and contacts without telling anyone.
  void forget(uint32_t index) {
    auto involves = [index](uint64_t k) { return keyFirst(k) == index || keySecond(k) == index; };
    std::erase_if(touchingBefore, involves);
    std::erase_if(overlappingBefore, involves);
  }
  void destroyCollider(uint32_t index) {
    Collider& c = colliders[index];
    aboutToChange(c);
    forget(index);
    if (c.body != kNone) std::erase(bodies[c.body].colliders, index);
    c.alive = false;
    ++c.generation;
    freeColliders.push_back(index);
  }

  // --- mass ---

  void updateMass(Body& b) {
    b.massDirty = false;
    float volume = 0;
    Vec3 weighted;
    b.innerRadius = FLT_MAX;
    for (uint32_t ci : b.colliders) {
      const Collider& c = colliders[ci];
      if (!c.isSolid()) continue;
      float v = volumeOf(c.shape);
      volume += v;
      weighted += c.pose.position * v;
      b.innerRadius = std::min(b.innerRadius, innerRadiusOf(c.shape));
    }
    if (volume <= 0) {  // no solid shape: spin like a ball of radius 0.5
      b.localCentre = {};
      b.invInertiaLocal = Mat3::diagonal(Vec3::one() / (0.1f * b.mass));
      return;
    }
    b.localCentre = weighted / volume;
    Mat3 inertia = Mat3::diagonal({});
    for (uint32_t ci : b.colliders) {
      const Collider& c = colliders[ci];
      if (!c.isSolid()) continue;
      float m = b.mass * volumeOf(c.shape) / volume;
      Mat3 r = Mat3::rotation(c.pose.rotation);
      Vec3 d = c.pose.position - b.localCentre;
      Mat3 offset = Mat3::diagonal(Vec3::one() * (m * d.lengthSq())) +
                    Mat3{{d * (-m * d.x), d * (-m * d.y), d * (-m * d.z)}};
      inertia = inertia + r * Mat3::diagonal(unitInertiaOf(c.shape) * m) * r.transposed() + offset;
    }
    b.invInertiaLocal = inertia.inverse();
  }

  // --- the step ---

  void integrateVelocities(Vec3 g, float dt) {
    for (Body& b : bodies) {
      if (!b.isAwake()) continue;
      if (b.useGravity) b.velocity += g * dt;
      b.velocity *= 1.0f / (1.0f + b.linearDrag * dt);
      b.angularVelocity *= 1.0f / (1.0f + b.angularDrag * dt);
    }
  }

  void findCandidates() {
    if (pairedVersion == placementVersion) return;
    pairedVersion = placementVersion;
    sweepOrder.clear();
    for (uint32_t i = 0; i < colliders.size(); ++i) {
      const Collider& c = colliders[i];
      if (c.isSolid()) sweepOrder.push_back({c.bounds.min.x, i, c.bounds, c.body, onDynamicBody(c)});
    }
    std::sort(sweepOrder.begin(), sweepOrder.end());
    // Two colliders off dynamic bodies never pair up, so those look only at the dynamic ones.
    size_t n = sweepOrder.size();
    nextDynamic.resize(n + 1);
    nextDynamic[n] = n;
    for (size_t k = n; k-- > 0;) nextDynamic[k] = sweepOrder[k].dynamic ? k : nextDynamic[k + 1];
    candidates.clear();
    for (size_t i = 0; i < n; ++i) {
      const SweepEntry& a = sweepOrder[i];
      Aabb near = a.bounds.grown(kSpeculativeMargin);
      auto from = [&](size_t j) { return a.dynamic ? j : nextDynamic[j]; };
      for (size_t j = from(i + 1); j < n && sweepOrder[j].minX <= near.max.x; j = from(j + 1)) {
        const SweepEntry& b = sweepOrder[j];
        if (a.body != kNone && a.body == b.body) continue;
        // The walk's own test covers b.min.x <= near.max.x; the rest of the bounds test decides.
        const Aabb& o = b.bounds;
        if (near.min.x <= o.max.x && near.min.y <= o.max.y && o.min.y <= near.max.y &&
            near.min.z <= o.max.z && o.min.z <= near.max.z) {
          candidates.push_back(pairKey(a.collider, b.collider));
        }
      }
    }
    std::sort(candidates.begin(), candidates.end());
  }

  // A body in motion wakes the sleeping bodies it comes near. Runs before gravity is added, so that
  // a body resting on a sleeping one does not count as moving.
  void wakeTouched() {
    auto moving = [](const Body& b) {
      return b.isAwake() &&
             (b.velocity.length() >= kSleepLinearSpeed || b.angularVelocity.length() >= kSleepAngularSpeed);
    };
    for (uint64_t key : candidates) {
      uint32_t ba = colliders[keyFirst(key)].body, bb = colliders[keySecond(key)].body;
      if (ba == kNone || bb == kNone) continue;
      if (bodies[ba].sleeping && moving(bodies[bb])) wake(bodies[ba]);
      if (bodies[bb].sleeping && moving(bodies[ba])) wake(bodies[bb]);
    }
  }

  void collideCandidates() {
    std::swap(manifolds, manifoldsBefore);
    manifolds.clear();
    touching.clear();
    for (uint64_t key : candidates) {
      const Collider& a = colliders[keyFirst(key)];
      const Collider& b = colliders[keySecond(key)];
      if (!onAwakeBody(a) && !onAwakeBody(b)) {
        // Nothing here has moved since the last step: a resting contact goes on resting.
        if (std::binary_search(touchingBefore.begin(), touchingBefore.end(), key)) touching.push_back(key);
        continue;
      }
      Manifold m{keyFirst(key),
                 keySecond(key),
                 solverSlot(a.body),
                 solverSlot(b.body),
                 std::sqrt(a.friction * b.friction),
                 std::max(a.restitution, b.restitution),
                 0,
                 {},
                 {},
                 {}};
      m.count = contactsBetween(placements[m.a], placements[m.b], kSpeculativeMargin, m.points);
      if (m.count == 0) continue;
      carryImpulses(m);
      manifolds.push_back(m);
      float closest = FLT_MAX;
      for (int i = 0; i < m.count; ++i) closest = std::min(closest, m.points[i].separation);
      if (closest <= kTouchTolerance) touching.push_back(key);
    }
  }

  // Starts each point from the impulses of the last step's point of the same pair that lay there.
  void carryImpulses(Manifold& m) const {
    auto before = std::lower_bound(
        manifoldsBefore.begin(), manifoldsBefore.end(), m,
        [](const Manifold& x, const Manifold& y) { return pairKey(x.a, x.b) < pairKey(y.a, y.b); });
    if (before == manifoldsBefore.end() || before->a != m.a || before->b != m.b) return;
    m.rollingImpulse = before->rollingImpulse;
    for (int i = 0; i < m.count; ++i) {
      float nearest = kSpeculativeMargin * kSpeculativeMargin;
      for (int j = 0; j < before->count; ++j) {
        float d = (before->points[j].point - m.points[i].point).lengthSq();
        if (d < nearest && dot(before->points[j].normal, m.points[i].normal) > 0.95f) {
          nearest = d;
          m.impulses[i] = before->impulses[j];
        }
      }
    }
  }

  uint32_t solverSlot(uint32_t bodyIndex) const {
    if (bodyIndex == kNone) return uint32_t(bodies.size());
    const Body& b = bodies[bodyIndex];
    return b.isAwake() || b.isMovingKinematic() ? bodyIndex : uint32_t(bodies.size());
  }

  // A kinematic body heading for a target moves there at a steady speed during the step, so the
  // dynamic bodies in its way are pushed rather than overlapped.
  void aimKinematics(float dt) {
    for (Body& b : bodies) {
      if (!b.isMovingKinematic()) continue;
      b.velocity = (b.target.position + b.target.rotation * b.localCentre - b.centre()) / dt;
      Quat turn = b.target.rotation * b.pose.rotation.conjugate();
      if (turn.w < 0) turn = {-turn.x, -turn.y, -turn.z, -turn.w};
      Vec3 axis{turn.x, turn.y, turn.z};
      float s = axis.length();
      b.angularVelocity = s > 1e-9f ? axis * (2.0f * std::atan2(s, turn.w) / (s * dt)) : Vec3{};
    }
  }

  // Only the bodies some contact involves are handed to the solver: the others' velocities stand.
  void solveContacts(float dt) {
    if (manifolds.empty()) return;
    size_t world = bodies.size();
    motions.resize(world + 1);
    solverMasses.resize(world + 1);
    inSolver.assign(world + 1, 0);
    auto enter = [&](uint32_t slot) {
      if (inSolver[slot]) return;
      inSolver[slot] = 1;
      if (slot == world) {
        motions[slot] = {};
        solverMasses[slot] = {};
        return;
      }
      const Body& b = bodies[slot];
      if (b.isMovingKinematic()) {
        motions[slot] = {b.velocity, 0, b.angularVelocity};
        solverMasses[slot] = {b.centre(), {}};
      } else {
        Mat3 r = Mat3::rotation(b.pose.rotation);
        motions[slot] = {b.velocity, 1.0f / b.mass, b.angularVelocity};
        solverMasses[slot] = {b.centre(), r * b.invInertiaLocal * r.transposed()};
      }
    };
    for (const Manifold& m : manifolds) {
      enter(m.slotA);
      enter(m.slotB);
    }
    solver.solve(motions, solverMasses, manifolds, dt);
    for (size_t i = 0; i < world; ++i) {
      if (!inSolver[i] || !bodies[i].isAwake()) continue;
      bodies[i].velocity = motions[i].v;
      bodies[i].angularVelocity = motions[i].w;
    }
  }

  // Whether the body, moved from where it is by shift, overlaps other.
  bool bodyOverlaps(const Body& b, Vec3 shift, uint32_t other) const {
    for (uint32_t ci : b.colliders) {
      if (colliders[ci].isSolid() && overlap(placements[ci], placements[other], shift)) return true;
    }
    return false;
  }

  // The fraction of the travel that the body can make before it first overlaps
  // a static, kinematic or sleeping collider it was clear of at the start. The move is sampled
  // finer than the two thinnest dimensions add up to, so a thin wall cannot fall between samples.
  // Only the travel is swept, at the starting rotation: a turn into a wall is left to the contacts
  // of the next step, since stopping the travel for it could hold a spinning body in mid-air.
  float sweep(const Body& b, Vec3 travel) const {
    Aabb swept{};
    bool any = false;
    for (uint32_t ci : b.colliders) {
      const Collider& c = colliders[ci];
      if (!c.isSolid()) continue;
      Aabb start = c.bounds, end{start.min + travel, start.max + travel};
      swept = any ? swept.merged(start).merged(end) : start.merged(end);
      any = true;
    }
    float hit = 1;
    float distance = travel.length();
    for (const SweepEntry& entry : sweepOrder) {
      if (entry.minX > swept.max.x) break;
      uint32_t oi = entry.collider;
      const Collider& other = colliders[oi];
      if (onAwakeBody(other) || !other.bounds.overlaps(swept) || !other.isSolid()) continue;
      if (bodyOverlaps(b, {}, oi)) continue;  // already in contact: the solver handles it
      float spacing = b.innerRadius + innerRadiusOf(other.shape);
      int samples = countWithin(std::ceil(distance / spacing), 1, kMaxSweepSamples);
      for (int k = 1; k <= samples; ++k) {
        float t = float(k) / samples;
        if (float(k - 1) / samples >= hit) break;  // cannot come earlier than a hit already found
        if (!bodyOverlaps(b, travel * t, oi)) continue;
        float clear = float(k - 1) / samples, blocked = t;
        for (int i = 0; i < kSweepBisections; ++i) {
          float mid = 0.5f * (clear + blocked);
          (bodyOverlaps(b, travel * mid, oi) ? blocked : clear) = mid;
        }
        hit = std::min(hit, clear);
        break;
      }
    }
    return hit;
  }

  void integratePositions(float dt) {
    for (Body& b : bodies) {
      if (!b.isMovingKinematic()) continue;
      b.pose = b.target;
      b.hasTarget = false;
      b.velocity = b.angularVelocity = {};
      refreshBody(b);
    }
    for (Body& b : bodies) {
      if (!b.isAwake()) continue;
      float spin = b.angularVelocity.length();
      if (spin > kMaxAngularSpeed) b.angularVelocity *= kMaxAngularSpeed / spin;
      Transform from = b.pose;
      Quat rotation = integrateRotation(from.rotation, b.angularVelocity, dt);
      Vec3 centre = b.centre() + b.velocity * dt;
      Transform to{centre - rotation * b.localCentre, rotation};
      if ((b.velocity * dt).length() > b.innerRadius) {
        to.position = lerpUnclamped(from.position, to.position, sweep(b, b.velocity * dt));
      }
      b.pose = to;
      refreshBody(b);
    }
  }

  void updateSleep(float dt) {
    for (Body& b : bodies) {
      if (!b.isAwake()) continue;
      if (b.velocity.length() >= kSleepLinearSpeed || b.angularVelocity.length() >= kSleepAngularSpeed) {
        b.restingTime = 0;
      } else if ((b.restingTime += dt) >= kTimeToSleep) {
        b.sleeping = true;
        b.velocity = b.angularVelocity = {};
      }
    }
  }

  // A pair of colliders that both stayed as they were since the last round overlaps as it did then
  // (the test is exact and depends on nothing else, and any change to either side's placement or
  // role counts as a change), so those pairs are carried over and only pairs with a changed side
  // are looked at.
  void findOverlaps() {
    ++overlapRound;
    if (overlapVersion == placementVersion) {  // nothing changed since the last round
      overlapping = overlappingBefore;
      return;
    }
    overlapVersion = placementVersion;
    auto changed = [this](uint32_t i) { return colliders[i].changedRound >= overlapRound; };
    overlapping.clear();
    for (uint64_t key : overlappingBefore)
      if (!changed(keyFirst(key)) && !changed(keySecond(key))) overlapping.push_back(key);
    liveColliders.clear();
    changedColliders.clear();
    for (uint32_t i = 0; i < colliders.size(); ++i) {
      if (!colliders[i].alive || !colliders[i].enabled) continue;
      liveColliders.push_back(i);
      if (changed(i)) changedColliders.push_back(i);
    }
    for (uint32_t t : liveColliders) {
      const Collider& trigger = colliders[t];
      if (!trigger.trigger) continue;
      for (uint32_t o : changed(t) ? liveColliders : changedColliders) {
        const Collider& other = colliders[o];
        if (o == t || (other.trigger && o < t)) continue;
        if (trigger.body != kNone && trigger.body == other.body) continue;
        if (trigger.bounds.overlaps(other.bounds) && overlap(placements[t], placements[o]))
          overlapping.push_back(pairKey(t, o));
      }
    }
    std::sort(overlapping.begin(), overlapping.end());
  }

  // Compares this step's sorted pairs with the last step's and lists begin / stay / end.
  void report(const std::vector<uint64_t>& before, const std::vector<uint64_t>& now, PhysicsEventType begin,
              PhysicsEventType stay, PhysicsEventType end) {
    size_t i = 0, j = 0;
    while (i < before.size() || j < now.size()) {
      uint64_t key;
      PhysicsEventType type;
      if (j == now.size() || (i < before.size() && before[i] < now[j])) {
        key = before[i++], type = end;
      } else if (i == before.size() || now[j] < before[i]) {
        key = now[j++], type = begin;
      } else {
        key = now[j++], ++i, type = stay;
      }
      ColliderId a = colliderId(keyFirst(key)), b = colliderId(keySecond(key));
      events.push_back({type, a, b});
      if (type == begin)
        events.push_back({stay, a, b});  // a stay is due on every step of an overlap, the first too
    }
  }

  void step(Vec3 g, float dt) {
    events.clear();
    for (Body& b : bodies) {
      if (b.alive && b.massDirty) updateMass(b);
    }
    findCandidates();
    wakeTouched();
    integrateVelocities(g, dt);
    aimKinematics(dt);
    collideCandidates();
    solveContacts(dt);
    integratePositions(dt);
    updateSleep(dt);
    findOverlaps();
    std::sort(touching.begin(), touching.end());
    report(overlappingBefore, overlapping, PhysicsEventType::TriggerEnter, PhysicsEventType::TriggerStay,
           PhysicsEventType::TriggerExit);
    report(touchingBefore, touching, PhysicsEventType::ContactEnter, PhysicsEventType::ContactStay,
           PhysicsEventType::ContactExit);
    std::swap(overlapping, overlappingBefore);
    std::swap(touching, touchingBefore);
  }
};

PhysicsWorld::PhysicsWorld() : s_(std::make_unique<State>()) {}
PhysicsWorld::~PhysicsWorld() = default;

// [SECTION] Bodies

BodyId PhysicsWorld::createBody(const BodyDef& def) {
  if (!isFinite(def.position) || !isFinite(def.rotation) || !isFinite(def.velocity) ||
      !isFinite(def.angularVelocity) || !(def.mass > 0) || !isFinite(def.mass) || !(def.linearDrag >= 0) ||
      !(def.angularDrag >= 0)) {
    return {};
  }
  uint32_t index;
  if (s_->freeBodies.empty()) {
    index = uint32_t(s_->bodies.size());
    s_->bodies.emplace_back();
  } else {
    index = s_->freeBodies.back();
    s_->freeBodies.pop_back();
  }
  State::Body& b = s_->bodies[index];
  uint32_t generation = b.generation + 1;
  b = {};
  b.generation = generation;
  b.alive = true;
  b.pose = {def.position, def.rotation.normalized()};
  b.kinematic = def.kinematic;
  b.velocity = def.kinematic ? Vec3{} : def.velocity;
  b.angularVelocity = def.kinematic ? Vec3{} : def.angularVelocity;
  b.mass = def.mass;
  b.linearDrag = def.linearDrag;
  b.angularDrag = def.angularDrag;
  b.useGravity = def.useGravity;
  return {index, generation};
}

void PhysicsWorld::destroyBody(BodyId id) {
  State::Body* b = s_->body(id);
  if (!b) return;
  while (!b->colliders.empty()) s_->destroyCollider(b->colliders.back());
  b->alive = false;
  s_->freeBodies.push_back(id.index);
}

bool PhysicsWorld::isValid(BodyId id) const { return s_->body(id) != nullptr; }

Vec3 PhysicsWorld::bodyPosition(BodyId id) const {
  const State::Body* b = s_->body(id);
  return b ? b->pose.position : Vec3{};
}

Quat PhysicsWorld::bodyRotation(BodyId id) const {
  const State::Body* b = s_->body(id);
  return b ? b->pose.rotation : Quat{};
}

void PhysicsWorld::setBodyPose(BodyId id, Vec3 position, Quat rotation) {
  State::Body* b = s_->body(id);
  if (!b || !isFinite(position) || !isFinite(rotation)) return;
  Transform pose{position, rotation.normalized()};
  b->hasTarget = false;
  if (pose == b->pose) return;
  for (uint32_t ci : b->colliders) s_->wakeAround(s_->colliders[ci].bounds);
  b->pose = pose;
  s_->wake(*b);
  s_->refreshBody(*b);
  for (uint32_t ci : b->colliders) s_->wakeAround(s_->colliders[ci].bounds);
}

void PhysicsWorld::moveKinematic(BodyId id, Vec3 position, Quat rotation) {
  State::Body* b = s_->body(id);
  if (!b || !b->kinematic || !isFinite(position) || !isFinite(rotation)) return;
  Transform target{position, rotation.normalized()};
  b->hasTarget = !(target == b->pose);
  b->target = target;
  if (b->hasTarget) {
    for (uint32_t ci : b->colliders) s_->wakeAround(s_->colliders[ci].bounds);
  }
}

Vec3 PhysicsWorld::velocity(BodyId id) const {
  const State::Body* b = s_->body(id);
  return b ? b->velocity : Vec3{};
}

void PhysicsWorld::setVelocity(BodyId id, Vec3 v) {
  State::Body* b = s_->body(id);
  if (!b || b->kinematic || !isFinite(v)) return;
  b->velocity = v;
  s_->wake(*b);
}

Vec3 PhysicsWorld::angularVelocity(BodyId id) const {
  const State::Body* b = s_->body(id);
  return b ? b->angularVelocity : Vec3{};
}

void PhysicsWorld::setAngularVelocity(BodyId id, Vec3 w) {
  State::Body* b = s_->body(id);
  if (!b || b->kinematic || !isFinite(w)) return;
  b->angularVelocity = w;
  s_->wake(*b);
}

void PhysicsWorld::addImpulse(BodyId id, Vec3 impulse) {
  State::Body* b = s_->body(id);
  if (!b || b->kinematic || !isFinite(impulse)) return;
  b->velocity += impulse / b->mass;
  s_->wake(*b);
}

bool PhysicsWorld::isKinematic(BodyId id) const {
  const State::Body* b = s_->body(id);
  return b && b->kinematic;
}

void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
  State::Body* b = s_->body(id);
  if (!b || b->kinematic == kinematic) return;
  b->kinematic = kinematic;
  ++s_->placementVersion;  // its colliders pair up differently
  b->hasTarget = false;
  b->velocity = b->angularVelocity = {};
  s_->wake(*b);
}

float PhysicsWorld::mass(BodyId id) const {
  const State::Body* b = s_->body(id);
  return b ? b->mass : 0.0f;
}

void PhysicsWorld::setMass(BodyId id, float mass) {
  State::Body* b = s_->body(id);
  if (!b || !(mass > 0) || !isFinite(mass) || mass == b->mass) return;
  b->mass = mass;
  b->massDirty = true;
  s_->wake(*b);
}

void PhysicsWorld::setDrag(BodyId id, float linearDrag, float angularDrag) {
  State::Body* b = s_->body(id);
  if (!b || !(linearDrag >= 0) || !(angularDrag >= 0) || !isFinite(linearDrag) || !isFinite(angularDrag))
    return;
  b->linearDrag = linearDrag;
  b->angularDrag = angularDrag;
}

void PhysicsWorld::setUseGravity(BodyId id, bool useGravity) {
  State::Body* b = s_->body(id);
  if (!b || b->useGravity == useGravity) return;
  b->useGravity = useGravity;
  s_->wake(*b);
}

bool PhysicsWorld::isSleeping(BodyId id) const {
  const State::Body* b = s_->body(id);
  return b && b->sleeping;
}

// [SECTION] Colliders

ColliderId PhysicsWorld::createCollider(BodyId bodyId, const ColliderDef& def) {
  uint32_t bodyIndex = kNone;
  if (bodyId) {
    if (!s_->body(bodyId)) return {};
    bodyIndex = bodyId.index;
  }
  if (!isValidShape(def.shape) || !isFinite(def.position) || !isFinite(def.rotation) ||
      !(def.friction >= 0) || !isFinite(def.friction) || !(def.restitution >= 0) ||
      !isFinite(def.restitution)) {
    return {};
  }
  uint32_t index;
  if (s_->freeColliders.empty()) {
    index = uint32_t(s_->colliders.size());
    s_->colliders.emplace_back();
    s_->placements.emplace_back();
  } else {
    index = s_->freeColliders.back();
    s_->freeColliders.pop_back();
  }
  State::Collider& c = s_->colliders[index];
  uint32_t generation = c.generation + 1;
  c = {};
  c.generation = generation;
  c.alive = true;
  c.body = bodyIndex;
  c.shape = def.shape;
  c.pose = {def.position, def.rotation.normalized()};
  c.trigger = def.trigger;
  c.enabled = def.enabled;
  c.friction = def.friction;
  c.restitution = def.restitution;
  c.userData = def.userData;
  if (bodyIndex != kNone) s_->bodies[bodyIndex].colliders.push_back(index);
  s_->refresh(index);
  s_->aboutToChange(c);
  return {index, generation};
}

void PhysicsWorld::destroyCollider(ColliderId id) {
  if (s_->collider(id)) s_->destroyCollider(id.index);
}

bool PhysicsWorld::isValid(ColliderId id) const { return s_->collider(id) != nullptr; }

BodyId PhysicsWorld::colliderBody(ColliderId id) const {
  const State::Collider* c = s_->collider(id);
  if (!c || c->body == kNone) return {};
  return {c->body, s_->bodies[c->body].generation};
}

uint64_t PhysicsWorld::userData(ColliderId id) const {
  const State::Collider* c = s_->collider(id);
  return c ? c->userData : 0;
}

bool PhysicsWorld::isEnabled(ColliderId id) const {
  const State::Collider* c = s_->collider(id);
  return c && c->enabled;
}

void PhysicsWorld::setEnabled(ColliderId id, bool enabled) {
  State::Collider* c = s_->collider(id);
  if (!c || c->enabled == enabled) return;
  s_->aboutToChange(*c);
  c->enabled = enabled;
  if (!enabled) s_->forget(id.index);
}

bool PhysicsWorld::isTrigger(ColliderId id) const {
  const State::Collider* c = s_->collider(id);
  return c && c->trigger;
}

void PhysicsWorld::setTrigger(ColliderId id, bool trigger) {
  State::Collider* c = s_->collider(id);
  if (!c || c->trigger == trigger) return;
  s_->aboutToChange(*c);
  c->trigger = trigger;
  s_->forget(id.index);
}

void PhysicsWorld::setColliderPose(ColliderId id, Vec3 position, Quat rotation) {
  State::Collider* c = s_->collider(id);
  if (!c || !isFinite(position) || !isFinite(rotation)) return;
  Transform pose{position, rotation.normalized()};
  if (pose == c->pose) return;
  s_->aboutToChange(*c);
  c->pose = pose;
  s_->refresh(id.index);
  s_->aboutToChange(*c);
}

void PhysicsWorld::setColliderShape(ColliderId id, const ColliderShape& shape) {
  State::Collider* c = s_->collider(id);
  if (!c || !isValidShape(shape) || shape == c->shape) return;
  s_->aboutToChange(*c);
  c->shape = shape;
  s_->refresh(id.index);
  s_->aboutToChange(*c);
}

// [SECTION] Stepping and queries

void PhysicsWorld::step(float dt) {
  if (!(dt > 0) || !isFinite(dt)) return;
  s_->step(gravity, dt);
}

std::span<const PhysicsEvent> PhysicsWorld::events() const { return s_->events; }

std::optional<RayHit> PhysicsWorld::rayCast(Vec3 origin, Vec3 direction, float maxDistance,
                                            bool includeTriggers) const {
  Vec3 dir = direction.normalized();
  if (dir.lengthSq() == 0 || !isFinite(origin) || !(maxDistance >= 0)) return std::nullopt;
  std::optional<RayHit> nearest;
  for (uint32_t i = 0; i < s_->colliders.size(); ++i) {
    const State::Collider& c = s_->colliders[i];
    if (!c.alive || !c.enabled || (c.trigger && !includeTriggers)) continue;
    const PlacedShape& placed = s_->placements[i];
    for (int k = 0; k < placed.count; ++k) {
      float limit = nearest ? nearest->distance : maxDistance;
      float distance;
      Vec3 normal;
      if (physics_detail::rayCast(placed.prims[k], origin, dir, limit, distance, normal) &&
          (!nearest || distance < nearest->distance)) {
        nearest = RayHit{s_->colliderId(i), distance, origin + dir * distance, normal};
      }
    }
  }
  return nearest;
}

}  // namespace rd
