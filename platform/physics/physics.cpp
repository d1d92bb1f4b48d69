// physics.cpp — the physics facility and its components: rigid bodies, colliders, sync and events.
//
// Index of this file:
//   [SECTION] Helpers
//   [SECTION] RigidBody
//   [SECTION] Colliders
//   [SECTION] The facility
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/behaviour.h"
#include "platform/core/reflect.h"
#include "platform/render/render.h"

namespace rd {
namespace {

constexpr float kSmallest = 0.0001f;  // the least size and mass content can give

float positive(float v) { return std::max(std::fabs(v), kSmallest); }
uint32_t bitsOf(float v) {
  uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}
float largest(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

Physics* physicsOf(const Component& c) { return c.object().runtime()->facility<Physics>(); }

// Calls fn on every active, enabled behaviour of o; o may gain components meanwhile.
template <class Fn>
// [SECTION] Helpers
void forEachBehaviour(Object& o, Fn fn) {
  // The size is read again on each pass, so components that fn appends are visited too, and an
  // index stays usable when the list grows.
  for (size_t i = 0; i < o.components().size(); ++i) {
    auto* b = o.components()[i]->asBehaviour();
    if (b && b->activeAndEnabled()) fn(*b);
  }
}

// A stale id reads as user data 0, so one lookup answers both questions.
Collider* colliderOf(const PhysicsWorld& world, ColliderId id) {
  // Reverses the cast in syncCollider, which stores the component's address at creation.
  // detached() destroys the world collider, so from then on its id yields nullptr here.
  return reinterpret_cast<Collider*>(world.userData(id));
}

}  // namespace

// [SECTION] RigidBody

Vec3 RigidBody::velocity() const { return id_ ? physics_->world().velocity(id_) : velocity_; }

// Outside the world the value waits in velocity_ until enterWorld hands it over; inside, the write
// also wakes a sleeping body.
void RigidBody::setVelocity(Vec3 v) {
  if (kinematic_) return;
  if (id_)
    physics_->world().setVelocity(id_, v);
  else
    velocity_ = v;
}

Vec3 RigidBody::angularVelocity() const {
  return id_ ? physics_->world().angularVelocity(id_) : angularVelocity_;
}

void RigidBody::setAngularVelocity(Vec3 w) {
  if (kinematic_) return;
  if (id_)
    physics_->world().setAngularVelocity(id_, w);
  else
    angularVelocity_ = w;
}

// Inside the world the divisor is the mass last sent, so a mass just assigned counts only after
// the next sync; outside, the current field is used. An impulse of 6 on a mass of 2 adds 3 to the
// velocity.
void RigidBody::addImpulse(Vec3 impulse) {
  if (kinematic_) return;
  if (id_)
    physics_->world().addImpulse(id_, impulse);
  else
    velocity_ += impulse / std::max(mass, kSmallest);
}

void RigidBody::setKinematic(bool kinematic) {
  kinematic_ = kinematic;
  if (kinematic) velocity_ = angularVelocity_ = {};
  if (!id_) return;
  PhysicsWorld& world = physics_->world();
  world.setKinematic(id_, kinematic);
  // A kinematic body may have been carried off by its parent: a dynamic one starts where it is.
  if (!kinematic) world.setBodyPose(id_, object().position(), object().rotation());
  writtenPosition_ = object().position();
  writtenRotation_ = object().rotation();
  writtenPoseVersion_ = object().poseVersion();
}

bool RigidBody::isSleeping() const { return id_ && physics_->world().isSleeping(id_); }

// Registers the body and sets physics_, which enterWorld needs; the world body itself is created
// on activation.
void RigidBody::attached() {
  physics_ = physicsOf(*this);
  physics_->bodies_.push_back(this);
}

void RigidBody::detached() {
  leaveWorld();
  std::erase(physics_->bodies_, this);
}

void RigidBody::activeChanged(bool nowActive) {
  if (nowActive)
    enterWorld();
  else
    leaveWorld();
}

void RigidBody::enterWorld() {
  if (id_) return;
  physics_->bodiesChanged_ = true;
  writtenPosition_ = object().position();
  writtenRotation_ = object().rotation();
  writtenPoseVersion_ = object().poseVersion();
  sent_ = {std::max(mass, kSmallest), std::fabs(drag), std::fabs(angularDrag), useGravity};
  id_ = physics_->world().createBody({.position = writtenPosition_,
                                      .rotation = writtenRotation_,
                                      .velocity = velocity_,
                                      .angularVelocity = angularVelocity_,
                                      .mass = sent_.mass,
                                      .linearDrag = sent_.drag,
                                      .angularDrag = sent_.angularDrag,
                                      .kinematic = kinematic_,
                                      .useGravity = sent_.useGravity});
}

// Its colliders leave with it, silently; they come back on the body when it returns.
void RigidBody::leaveWorld() {
  if (!id_) return;
  physics_->bodiesChanged_ = true;
  velocity_ = velocity();
  angularVelocity_ = angularVelocity();
  physics_->world().destroyBody(id_);
  id_ = {};
}

void RigidBody::describe(TypeBuilder<RigidBody>& t) {
  RD_FIELDS(RigidBody, mass, drag, angularDrag, useGravity).field("isKinematic", &RigidBody::kinematic_);
}

// [SECTION] Colliders

RigidBody* Collider::findRigidBody() const {
  body_ = object().getInParents<RigidBody>();
  bodyVersion_ = runtime().hierarchyVersion();
  return body_;
}

bool Collider::heldAsSent() const {
  if (!activeAndEnabled()) return true;  // a sync passes it by
  return id_ && sentHierarchy_ == runtime().hierarchyVersion() &&
         !object().poseMovedSince(sentPoseVersion_) && center == sentCenter_ && isTrigger == sentTrigger_ &&
         shapeFields() == sentShapeFields_;
}

void Collider::attached() {
  physics_ = physicsOf(*this);
  physics_->colliders_.push_back(this);
}

void Collider::detached() {
  // The world drops its overlaps without an exit event. The id may already be stale if the body
  // left first, and the world ignores it then.
  if (id_) physics_->world().destroyCollider(id_);
  id_ = {};
  std::erase(physics_->colliders_, this);
}

void Collider::activeChanged(bool nowActive) {
  // The world collider is kept and only switched. One that was never created, or that went away
  // with its body, is made by syncCollider once active.
  if (id_) physics_->world().setEnabled(id_, nowActive);
}

// Edges are halved for the world's box: a size of 2 at scale -3 gives 6, so a half extent of 3.
ColliderShape BoxCollider::scaledShape(Vec3 s) const {
  return ColliderShape::box(
      {positive(size.x * s.x) / 2, positive(size.y * s.y) / 2, positive(size.z * s.z) / 2});
}

Collider::ShapeFields BoxCollider::shapeFields() const {
  return {bitsOf(size.x), bitsOf(size.y), bitsOf(size.z), 0};
}
Collider::ShapeFields SphereCollider::shapeFields() const { return {bitsOf(radius), 0, 0, 0}; }
Collider::ShapeFields CapsuleCollider::shapeFields() const {
  return {bitsOf(radius), bitsOf(height), uint32_t(direction), 0};
}
Collider::ShapeFields RingCollider::shapeFields() const { return {bitsOf(radius), bitsOf(thickness), 0, 0}; }

// A sphere cannot be squashed, so the largest axis scale wins: radius 0.5 at scale (1, 2, -3)
// becomes 1.5.
ColliderShape SphereCollider::scaledShape(Vec3 s) const {
  return ColliderShape::sphere(positive(radius * std::max(largest(s.x, s.y), std::fabs(s.z))));
}

ColliderShape CapsuleCollider::scaledShape(Vec3 s) const {
  // The clamp keeps the axis index within the three components of s. The other two axes scale the
  // radius, and this one scales the height.
  int axis = std::clamp(direction, 0, 2);
  float r = positive(radius * largest(s[(axis + 1) % 3], s[(axis + 2) % 3]));
  // The world takes half the straight part, without the caps: height 2 and radius 0.5 give 1 - 0.5
  // = 0.5. A height below the diameter gives 0, which leaves a ball.
  return ColliderShape::capsule(r, std::max(positive(height * s[axis]) / 2 - r, 0.0f));
}

// The world's capsule lies along Y, so direction 1 needs no turn and the other two turn Y onto
// their axis.
Quat CapsuleCollider::shapeRotation() const {
  if (direction == 0) return Quat::fromTo(Vec3::up(), Vec3::right());
  if (direction == 2) return Quat::fromTo(Vec3::up(), Vec3::forward());
  return {};
}

ColliderShape RingCollider::scaledShape(Vec3 s) const {
  float across = largest(s.x, s.z);
  float tube = positive(thickness * across);
  // The centre circle is at least two tube radii wide, so the hole never closes: radius 0.05 with
  // thickness 0.05 at scale 1 becomes 0.1, leaving a hole of radius 0.05. The Y scale plays no
  // part.
  return ColliderShape::ring(std::max(positive(radius * across), tube * 2), tube);
}

template <class T>
void Collider::describeCommon(TypeBuilder<T>& t) {
  RD_FIELDS(Collider, isTrigger, center, friction, bounciness);
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
  describeCommon(t);
  RD_FIELDS(BoxCollider, size);
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
  describeCommon(t);
  RD_FIELDS(SphereCollider, radius);
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
  describeCommon(t);
  RD_FIELDS(CapsuleCollider, radius, height, direction);
}

void RingCollider::describe(TypeBuilder<RingCollider>& t) {
  describeCommon(t);
  RD_FIELDS(RingCollider, radius, thickness);
}

// [SECTION] The facility

void Physics::run(Phase phase, float dt) {
  if (phase == Phase::FrameStart) {
    deliverTap();
  } else if (phase == Phase::PhysicsStep) {
    // The order matters: behaviours are told last, so they find objects at their new poses, and
    // what they change reaches the world at the next sync.
    syncToWorld();
    world_.step(dt);
    syncFromWorld();
    deliverEvents();
  }
}

std::optional<RaycastHit> Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                           bool includeTriggers) {
  // Objects moved since the last step are tested where they are now. A kinematic body is the
  // exception: the sync only sets its target, so the ray meets it where the last step left it.
  syncToWorld();
  std::optional<RayHit> hit = world_.rayCast(origin, direction, maxDistance, includeTriggers);
  if (!hit) return std::nullopt;
  return RaycastHit{colliderOf(world_, hit->collider), hit->distance, hit->point, hit->normal};
}

// Colliders go in the order they came, whichever of them has news: that order numbers them in
// the world, and the numbers order the solver's work.
void Physics::syncToWorld() {
  for (RigidBody* rb : bodies_) syncBody(*rb);
  bool all = bodiesChanged_;
  bodiesChanged_ = false;
  for (Collider* c : colliders_)
    if (all || !c->heldAsSent()) syncCollider(*c);
}

void Physics::syncBody(RigidBody& rb) {
  if (!rb.id_) return;
  // The content fields go to the world only when they changed since they were last sent.
  RigidBody::Sent fields{std::max(rb.mass, kSmallest), std::fabs(rb.drag), std::fabs(rb.angularDrag),
                         rb.useGravity};
  if (!(fields == rb.sent_)) {
    world_.setMass(rb.id_, fields.mass);
    world_.setDrag(rb.id_, fields.drag, fields.angularDrag);
    world_.setUseGravity(rb.id_, fields.useGravity);
    rb.sent_ = fields;
  }
  // An object unmoved since it was last read is where it was then: reading it again could only
  // settle an animator's pose above it early.
  const Object& o = rb.object();
  if (o.poseMovedSince(rb.writtenPoseVersion_)) {
    Vec3 position = o.position();
    Quat rotation = o.rotation();
    rb.writtenPoseVersion_ = o.poseVersion();
    if (!rb.kinematic_ && (!(position == rb.writtenPosition_) || !(rotation == rb.writtenRotation_)))
      world_.setBodyPose(rb.id_, position, rotation);  // moved by the game: a teleport
    rb.writtenPosition_ = position;
    rb.writtenRotation_ = rotation;
  }
  if (rb.kinematic_) world_.moveKinematic(rb.id_, rb.writtenPosition_, rb.writtenRotation_);
}

void Physics::syncCollider(Collider& c) {
  if (!c.activeAndEnabled()) return;  // disabled in the world since it went inactive
  RigidBody* rb = c.attachedRigidBody();
  c.sentHierarchy_ = runtime().hierarchyVersion();
  BodyId body = rb ? rb->id_ : BodyId{};
  if (c.id_ && (!world_.isValid(c.id_) || !(c.sentBody_ == body))) {
    world_.destroyCollider(c.id_);  // its body changed: ends its overlaps silently
    c.id_ = {};
  }
  const Object& o = c.object();
  Quat shapeRotation = c.shapeRotation();
  // The pose is worked out again only when something it depends on moved: most colliders rest.
  bool poseHolds = c.id_ && c.sentPoseVersion_ == o.poseVersion() && c.sentCenter_ == c.center &&
                   c.sentShapeRotation_ == shapeRotation;
  bool poseMoved = false;
  if (!poseHolds) {
    Vec3 lastPosition = c.sentPosition_;
    Quat lastRotation = c.sentRotation_;
    c.sentScale_ = o.lossyScale();
    c.sentCenter_ = c.center;
    c.sentShapeRotation_ = shapeRotation;
    c.sentPosition_ = scale(c.center, c.sentScale_);
    c.sentRotation_ = shapeRotation;
    if (!body || &rb->object() != &o) {
      c.sentPosition_ = o.position() + o.rotation() * c.sentPosition_;
      c.sentRotation_ = o.rotation() * c.sentRotation_;
      if (body) {  // relative to the body's object, which the body follows
        Quat inverse = rb->object().rotation().conjugate();
        c.sentPosition_ = inverse * (c.sentPosition_ - rb->object().position());
        c.sentRotation_ = inverse * c.sentRotation_;
      }
    }
    c.sentPoseVersion_ = o.poseVersion();
    // A collider on its body's own object keeps its pose while the body moves it: no news.
    poseMoved = !(c.sentPosition_ == lastPosition) || !(c.sentRotation_ == lastRotation);
  }
  // On the body's own object the pose is computed directly: a round trip through world space
  // differs in the last bits each step, and any change wakes a resting body.
  ColliderShape shape = c.scaledShape(c.sentScale_);
  c.sentShapeFields_ = c.shapeFields();
  if (!c.id_) {
    c.id_ = world_.createCollider(body, {.shape = shape,
                                         .position = c.sentPosition_,
                                         .rotation = c.sentRotation_,
                                         .trigger = c.isTrigger,
                                         .friction = std::fabs(c.friction),
                                         .restitution = clamp01(c.bounciness),
                                         .userData = reinterpret_cast<uint64_t>(&c)});
    c.sentBody_ = body;
    c.sentShape_ = shape;
    c.sentTrigger_ = c.isTrigger;
    return;
  }
  if (poseMoved) world_.setColliderPose(c.id_, c.sentPosition_, c.sentRotation_);
  // Shape and role go to the world only when they changed since they were last sent.
  if (!(shape == c.sentShape_)) {
    world_.setColliderShape(c.id_, shape);
    c.sentShape_ = shape;
  }
  if (c.isTrigger != c.sentTrigger_) {
    world_.setTrigger(c.id_, c.isTrigger);
    c.sentTrigger_ = c.isTrigger;
  }
}

void Physics::syncFromWorld() {
  for (RigidBody* rb : bodies_) {
    if (!rb->id_ || rb->kinematic_) continue;
    Object& o = rb->object();
    o.setPosition(world_.bodyPosition(rb->id_));
    o.setRotation(world_.bodyRotation(rb->id_));
    rb->writtenPosition_ = o.position();  // as the object reads back, so the next step sees no move
    rb->writtenRotation_ = o.rotation();
    rb->writtenPoseVersion_ = o.poseVersion();
  }
}

void Physics::deliverEvents() {
  auto tell = [](Collider& receiver, Collider& other, auto call) {
    Object& own = receiver.object();
    forEachBehaviour(own, [&](Behaviour& b) { call(b, other); });
    RigidBody* rb = receiver.attachedRigidBody();
    if (rb && &rb->object() != &own) forEachBehaviour(rb->object(), [&](Behaviour& b) { call(b, other); });
  };
  for (const PhysicsEvent& e : world_.events()) {
    // Contacts beginning and ending have no callbacks: passed by before any lookup.
    if (e.type == PhysicsEventType::ContactEnter || e.type == PhysicsEventType::ContactExit) continue;
    for (int side = 0; side < 2; ++side) {
      Collider* receiver = colliderOf(world_, side == 0 ? e.a : e.b);
      Collider* other = colliderOf(world_, side == 0 ? e.b : e.a);
      // A behaviour may have switched either off since the step: then this news is void.
      if (!receiver || !other || !receiver->activeAndEnabled() || !other->activeAndEnabled()) break;
      switch (e.type) {
        case PhysicsEventType::TriggerEnter:
          tell(*receiver, *other, [](Behaviour& b, Collider& o) { b.onTriggerEnter(o); });
          break;
        case PhysicsEventType::TriggerStay:
          tell(*receiver, *other, [](Behaviour& b, Collider& o) { b.onTriggerStay(o); });
          break;
        case PhysicsEventType::TriggerExit:
          tell(*receiver, *other, [](Behaviour& b, Collider& o) { b.onTriggerExit(o); });
          break;
        case PhysicsEventType::ContactStay:
          tell(*receiver, *other, [](Behaviour& b, Collider& o) { b.onContactStay(o); });
          break;
        case PhysicsEventType::ContactEnter:
        case PhysicsEventType::ContactExit:
          break;  // passed by above
      }
    }
  }
}

void Physics::deliverTap() {
  if (!runtime().input().pointerPressed()) return;
  Camera* camera = Camera::main(runtime());
  if (!camera) return;
  Vec3 origin, direction;
  camera->screenPointToRay(runtime().input().pointerPosition(), origin, direction);
  std::optional<RaycastHit> hit = raycast(origin, direction, camera->farClip);
  if (hit && hit->collider) forEachBehaviour(hit->collider->object(), [](Behaviour& b) { b.onTapped(); });
}

RD_COMPONENT(RigidBody)
RD_COMPONENT(BoxCollider)
RD_COMPONENT(SphereCollider)
RD_COMPONENT(CapsuleCollider)
RD_COMPONENT(RingCollider)
RD_FACILITY(Physics, 10)

}  // namespace rd
