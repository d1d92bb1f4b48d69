// physics_world.h — the game's own small rigid-body simulation, independent of the scene graph.
//
// A PhysicsWorld owns bodies and colliders and hands out typed ids for them. step(dt) advances the
// simulation by one fixed step: gravity and drag, contacts with friction, restitution and a little
// rolling resistance solved by sequential impulses, sweeps that stop fast bodies at thin colliders
// instead of passing through, and sleeping of bodies that have come to rest (half a second below
// 0.05 units/s and 0.1 rad/s). It never calls out while stepping: what happened is listed
// afterwards in events(), valid until the next step — for each pair a begin on the step it starts,
// a stay on every step it lasts (the first one too) and an end on the step after. A reader
// delivering events should skip those whose colliders it has meanwhile disabled or destroyed.
//
// Bodies and colliders:
//   * A body is dynamic (moved by the simulation) or kinematic (moved only by setBodyPose and
//     moveKinematic; it ignores gravity, impulses and velocity writes, reads as still, and pushes
//     dynamic bodies without being pushed).
//   * A collider either belongs to a body (its pose is relative to the body's origin) or stands
//     alone as a static collider (its pose is a world pose). Shapes: box, sphere, capsule and ring
//     (a thin torus, simulated as a closed chain of capsules).
//   * A trigger collider takes part in no contact; it reports overlaps with every other enabled
//     collider, whatever owns it, except colliders of its own body.
//   * Solid contacts need a dynamic body on at least one side. Dynamic bodies do not sweep against
//     each other, only against static, kinematic and sleeping colliders.
//   * Disabling or destroying a collider (or destroying its body) ends its overlaps and contacts
//     silently: no end event follows.
//
// Not here: the scene graph, components and callbacks (platform/physics/physics.h), the fixed-step
// accounting (the caller steps by kFixedStep as often as its scaled time covers), joints, forces.
//
//   PhysicsWorld world;
//   world.createCollider({}, {.shape = ColliderShape::box({1, 0.025f, 1})});     // a counter
//   BodyId ring = world.createBody({.position = {0, 1, 0}, .mass = 0.1f});
//   world.createCollider(ring, {.shape = ColliderShape::ring(0.15f, 0.02f)});
//   world.addImpulse(ring, {0, 0, 0.3f});                                         // velocity += 3 along z
//   world.step(PhysicsWorld::kFixedStep);
//   for (const PhysicsEvent& e : world.events()) { ... }
//
// Ids: index + generation; a default-constructed id is null, and an id stops being valid once its
// target is destroyed (isValid). A call with a null or stale id does nothing and getters then
// return zero values. Bad values — non-finite vectors, non-positive masses, negative drag,
// shapes with sizes that are not positive — are refused the same way (createBody / createCollider
// return a null id), so one bad value cannot poison the world.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/core/math.h"

namespace rd {

struct BodyId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 only for the null id
  explicit operator bool() const { return generation != 0; }
  bool operator==(const BodyId&) const = default;
};

struct ColliderId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 only for the null id
  explicit operator bool() const { return generation != 0; }
  bool operator==(const ColliderId&) const = default;
};

enum class ShapeType : uint8_t { Box, Sphere, Capsule, Ring };

// A shape in its collider's own frame. Sizes are world units (the caller applies any scale).
struct ColliderShape {
  ShapeType type = ShapeType::Box;
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box
  float radius = 0.5f;                 // sphere, capsule, ring (the tube's radius)
  float halfLength = 0.5f;             // capsule: half the distance between its two cap centres, along +Y
  float ringRadius = 0.5f;             // ring: radius of the tube's centre circle, in the XZ plane

  bool operator==(const ColliderShape&) const = default;
  static ColliderShape box(Vec3 halfExtents) { return {.type = ShapeType::Box, .halfExtents = halfExtents}; }
  static ColliderShape sphere(float radius) { return {.type = ShapeType::Sphere, .radius = radius}; }
  static ColliderShape capsule(float radius, float halfLength) {
    return {.type = ShapeType::Capsule, .radius = radius, .halfLength = halfLength};
  }
  static ColliderShape ring(float ringRadius, float tubeRadius) {
    return {.type = ShapeType::Ring, .radius = tubeRadius, .ringRadius = ringRadius};
  }
};

struct BodyDef {
  Vec3 position{};  // of the body's origin
  Quat rotation{};
  Vec3 velocity{};         // of the centre of mass, units per second
  Vec3 angularVelocity{};  // radians per second about the world axes
  float mass = 1;
  float linearDrag = 0;  // per second: velocity shrinks by 1 / (1 + drag * dt) each step
  float angularDrag = 0.05f;
  bool kinematic = false;
  bool useGravity = true;
};

struct ColliderDef {
  ColliderShape shape{};
  Vec3 position{};  // relative to the body, or the world position of a static collider
  Quat rotation{};
  bool trigger = false;
  bool enabled = true;
  float friction = 0.6f;  // pairs combine as the geometric mean
  float restitution = 0;  // pairs take the larger
  uint64_t userData = 0;  // the owner's own tag for this collider; the world never reads it
};

enum class PhysicsEventType : uint8_t {
  TriggerEnter,
  TriggerStay,
  TriggerExit,
  ContactEnter,
  ContactStay,
  ContactExit
};

// One pair's news from the last step. a has the lower index of the two; either may be the trigger.
struct PhysicsEvent {
  PhysicsEventType type = PhysicsEventType::TriggerEnter;
  ColliderId a{}, b{};
};

struct RayHit {
  ColliderId collider{};
  float distance = 0;
  Vec3 point{};
  Vec3 normal{};  // surface normal at the hit, facing the ray
};

class PhysicsWorld {
 public:
  static constexpr float kFixedStep = 0.02f;

  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vec3 gravity{0, -9.81f, 0};

  // Bodies. Destroying a body destroys its colliders.
  BodyId createBody(const BodyDef& def);
  void destroyBody(BodyId id);
  bool isValid(BodyId id) const;

  Vec3 bodyPosition(BodyId id) const;
  Quat bodyRotation(BodyId id) const;
  void setBodyPose(BodyId id, Vec3 position, Quat rotation);  // a teleport; wakes the body and its neighbours
  // Kinematic bodies only: reach this pose by the end of the next step, at the speed that takes,
  // pushing dynamic bodies on the way. A later setBodyPose cancels it.
  void moveKinematic(BodyId id, Vec3 position, Quat rotation);
  Vec3 velocity(BodyId id) const;
  void setVelocity(BodyId id, Vec3 v);
  Vec3 angularVelocity(BodyId id) const;
  void setAngularVelocity(BodyId id, Vec3 w);
  void addImpulse(BodyId id, Vec3 impulse);  // velocity += impulse / mass, at the centre of mass
  bool isKinematic(BodyId id) const;
  void setKinematic(BodyId id, bool kinematic);  // turning kinematic clears the velocities
  float mass(BodyId id) const;
  void setMass(BodyId id, float mass);
  void setDrag(BodyId id, float linearDrag, float angularDrag);
  void setUseGravity(BodyId id, bool useGravity);
  bool isSleeping(BodyId id) const;

  // Colliders. body may be null for a static collider.
  ColliderId createCollider(BodyId body, const ColliderDef& def);
  void destroyCollider(ColliderId id);
  bool isValid(ColliderId id) const;

  BodyId colliderBody(ColliderId id) const;  // null for a static collider
  uint64_t userData(ColliderId id) const;
  bool isEnabled(ColliderId id) const;
  void setEnabled(ColliderId id, bool enabled);
  bool isTrigger(ColliderId id) const;
  void setTrigger(ColliderId id, bool trigger);  // ends the collider's overlaps silently
  void setColliderPose(ColliderId id, Vec3 position, Quat rotation);
  void setColliderShape(ColliderId id, const ColliderShape& shape);

  // Advances by dt seconds (normally kFixedStep) and replaces events().
  void step(float dt);
  // Events of the last step, trigger events first, each group ordered by pair. The span lives
  // until the next step.
  std::span<const PhysicsEvent> events() const;

  // The nearest enabled collider along the ray (direction need not be unit length); triggers
  // count unless includeTriggers is false. A ray starting inside a collider hits it at distance 0.
  std::optional<RayHit> rayCast(Vec3 origin, Vec3 direction, float maxDistance,
                                bool includeTriggers = true) const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace rd
