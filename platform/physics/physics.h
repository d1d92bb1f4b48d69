// physics.h — rigid bodies and colliders as components, and the facility that simulates them.
//
// A RigidBody makes the simulation move its object: gravity, drag, contacts, impulses. Colliders
// (BoxCollider, SphereCollider, CapsuleCollider, RingCollider) give shape: on the body's own object
// or on objects below it, they move with the nearest RigidBody above them; with no RigidBody
// above, a collider is static and simply stays where its object is (move the object to move it).
// A kinematic body follows its object (moved by code, tweens or a parent) and pushes dynamic bodies
// aside; a dynamic body writes its pose back to its object after every step, and moving the object
// by hand teleports it, keeping its velocity.
//
// Notifications, per fixed step (platform/core/runtime.h, step 3), after the simulation: behaviours on a
// collider's object — and on its RigidBody's object when that is another one — get
// onTriggerEnter (the step an overlap begins), onTriggerStay (every step it lasts, the first one
// too) and onTriggerExit (the step after it ends) when either collider is a trigger, and
// onContactStay for every step two solid colliders touch. `other` is the other collider; its
// object() and compareTag() tell what it is. Disabling a collider, or deactivating its object,
// ends its overlaps silently: no exit follows, and no further notification of that step reaches it.
// A pointer press is a tap: the nearest enabled collider (triggers included) along the ray from
// the main camera gets onTapped on its object's behaviours, at the start of the frame.
//
//   auto* body = ring->add<RigidBody>();
//   ring->add<RingCollider>()->radius = 0.15f;
//   body->addImpulse((target - ring->position()) * 3.0f);      // velocity += impulse / mass
//   if (body->velocity().length() <= 0.15f) ...                // come to rest
//
// Not here: the simulation itself (platform/physics/physics_world.h), joints, forces over time, layers.
//
// Errors: none reach the game. Sizes are taken as absolute values and at least 0.0001; a mass under
// 0.0001 counts as 0.0001; velocity writes and impulses on a kinematic body do nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/reflect_fwd.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"

namespace rd {

class Physics;

class RigidBody : public Component {
 public:
  // Content fields; changes take effect at the next physics step.
  float mass = 1;
  float drag = 0;  // per second: velocity shrinks by 1 / (1 + drag * dt) each step
  float angularDrag = 0.05f;
  bool useGravity = true;

  // Centre-of-mass velocity in units per second; angular velocity in radians per second.
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 w);
  // An instant change of momentum: velocity += impulse / mass.
  void addImpulse(Vec3 impulse);
  bool isKinematic() const { return kinematic_; }
  // Takes effect at once; turning kinematic clears the velocities.
  void setKinematic(bool kinematic);
  bool isSleeping() const;

  void attached() override;
  void detached() override;
  void activeChanged(bool nowActive) override;
  static void describe(TypeBuilder<RigidBody>& t);

 private:
  friend class Physics;
  void enterWorld();
  void leaveWorld();

  bool kinematic_ = false;  // content field "isKinematic"
  Physics* physics_ = nullptr;
  BodyId id_;
  // The content fields as last sent to the world.
  struct Sent {
    float mass = 0, drag = 0, angularDrag = 0;
    bool useGravity = true;
    bool operator==(const Sent&) const = default;
  } sent_;
  Vec3 velocity_, angularVelocity_;  // held while the body is out of the world (inactive)
  // The object's pose as last read or as the simulation last left it, and the object's
  // poseVersion() then: while that holds, the pose is not read again.
  Vec3 writtenPosition_;
  Quat writtenRotation_;
  uint64_t writtenPoseVersion_ = 0;
};

class Collider : public Component {
 public:
  // Content fields; changes take effect at the next physics step.
  bool isTrigger = false;
  Vec3 center;  // in the object's local space
  float friction = 0.6f;
  float bounciness = 0;  // 0: no bounce; 1: full

  bool compareTag(std::string_view tag) const { return object().compareTag(tag); }
  // The RigidBody this collider moves with, or nullptr for a static collider.
  RigidBody* attachedRigidBody() const {
    return bodyVersion_ == runtime().hierarchyVersion() ? body_ : findRigidBody();
  }

  void attached() override;
  void detached() override;
  void activeChanged(bool nowActive) override;

  // The shape in the object's frame, its sizes scaled by the object's lossy scale.
  virtual ColliderShape scaledShape(Vec3 scale) const = 0;
  // The shape's own turn inside the object's frame.
  virtual Quat shapeRotation() const { return {}; }
  // The content fields the shape and its turn are worked out from, bit for bit (unused slots
  // zero): asked every step, it tells a changed shape without working it out.
  using ShapeFields = std::array<uint32_t, 4>;
  virtual ShapeFields shapeFields() const = 0;

 protected:
  template <class T>
  static void describeCommon(TypeBuilder<T>& t);  // physics.cpp: every collider type is described there

 private:
  friend class Physics;
  Physics* physics_ = nullptr;
  ColliderId id_;
  // attachedRigidBody() is asked every step: the answer holds until the hierarchy changes.
  RigidBody* findRigidBody() const;
  mutable RigidBody* body_ = nullptr;
  mutable uint64_t bodyVersion_ = 0;
  // Whether the world still holds what a sync would send: nothing it is worked out from has
  // changed since (asked of every collider every step, so it only compares).
  bool heldAsSent() const;
  // What was last sent to the world: its body (as of a hierarchy version), shape and role, its
  // pose and what that was worked out from.
  uint64_t sentHierarchy_ = 0;
  BodyId sentBody_;
  ColliderShape sentShape_;
  bool sentTrigger_ = false;
  uint64_t sentPoseVersion_ = 0;
  ShapeFields sentShapeFields_{};
  Vec3 sentCenter_, sentScale_{1, 1, 1}, sentPosition_;
  Quat sentShapeRotation_, sentRotation_;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};
  ColliderShape scaledShape(Vec3 scale) const override;
  ShapeFields shapeFields() const override;
  static void describe(TypeBuilder<BoxCollider>& t);
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  ColliderShape scaledShape(Vec3 scale) const override;
  ShapeFields shapeFields() const override;
  static void describe(TypeBuilder<SphereCollider>& t);
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2;   // end to end, caps included
  int direction = 1;  // the local axis it lies along: 0 x, 1 y, 2 z
  ColliderShape scaledShape(Vec3 scale) const override;
  Quat shapeRotation() const override;
  ShapeFields shapeFields() const override;
  static void describe(TypeBuilder<CapsuleCollider>& t);
};

// A thin torus around the object's local Y axis, lying in its local XZ plane.
class RingCollider : public Collider {
 public:
  float radius = 0.5f;      // of the tube's centre circle
  float thickness = 0.05f;  // the tube's radius
  ColliderShape scaledShape(Vec3 scale) const override;
  ShapeFields shapeFields() const override;
  static void describe(TypeBuilder<RingCollider>& t);
};

struct RaycastHit {
  Collider* collider = nullptr;  // valid for this frame
  float distance = 0;
  Vec3 point, normal;
};

// The facility: one per runtime, found with physics(runtime).
class Physics : public Facility {
 public:
  PhysicsWorld& world() { return world_; }
  // The nearest active, enabled collider along the ray (triggers count unless told otherwise).
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                    bool includeTriggers = true);

  void run(Phase phase, float dt) override;
  unsigned phases() const override { return phaseBit(Phase::FrameStart) | phaseBit(Phase::PhysicsStep); }

 private:
  friend class RigidBody;
  friend class Collider;
  void syncToWorld();
  void syncBody(RigidBody& rb);
  void syncCollider(Collider& c);
  void syncFromWorld();
  void deliverEvents();
  void deliverTap();

  PhysicsWorld world_;
  std::vector<RigidBody*> bodies_;  // in the order they came into the world
  std::vector<Collider*> colliders_;
  // A body entered or left the world since the last sync: its colliders' ids are to be made anew.
  bool bodiesChanged_ = false;
};

inline Physics& physics(Runtime& rt) { return *rt.facility<Physics>(); }

}  // namespace rd
