// The drop scene (bench/drop_scene.h) in Debian's Bullet, as the reference for our physics step:
// the same bodies, shapes, masses, drag, friction, gravity and fixed step, Bullet's solver run with
// our solver's iteration count and sleep thresholds. A ring is Bullet's compound of the capsules
// our world simulates it as. Built only when libbullet-dev is installed; scripts/bench prints the
// two side by side.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/drop_scene.h"

namespace rd {
namespace {

using namespace bench;

constexpr int kRingSegments = 12;  // as our world places a ring
constexpr int kSolverIterations = 4;

// Our drag divides a velocity by (1 + drag dt) each step; Bullet's damping d multiplies it by
// (1 - d)^dt. The d that slows a body as much per step:
float damping(float drag) {
  float dt = PhysicsWorld::kFixedStep;
  return 1 - std::pow(1 + drag * dt, -1 / dt);
}

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }

class BulletDropScene {
 public:
  BulletDropScene() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setGravity({0, -9.81f, 0});
    world_.getSolverInfo().m_numIterations = kSolverIterations;
    gDeactivationTime = 0.5f;  // Bullet's one setting for every body: resting this long, it sleeps
    for (const PlacedBox& b : dropSceneStatics()) {
      auto& shape = keep(std::make_unique<btBoxShape>(bt(b.halfExtents)));
      addBody(0, shape, b.position, b.rotation);
    }
    for (const DroppedBody& d : dropSceneBodies()) {
      btCollisionShape& shape = shapeOf(d.shape);
      btRigidBody& body = addBody(kBodyMass, shape, d.position, d.rotation);
      body.setDamping(damping(kLinearDrag), damping(kAngularDrag));
      body.setSleepingThresholds(0.05f, 0.1f);
      starts_.push_back({&body, d.position, d.rotation});
    }
  }
  ~BulletDropScene() {
    for (auto& b : bodies_) world_.removeRigidBody(b.get());
  }

  void drop() {
    for (const Start& s : starts_) {
      s.body->setWorldTransform(btTransform(bt(s.rotation), bt(s.position)));
      s.body->getMotionState()->setWorldTransform(s.body->getWorldTransform());
      s.body->setLinearVelocity({0, 0, 0});
      s.body->setAngularVelocity({0, 0, 0});
      s.body->activate(true);
    }
  }
  void step() { world_.stepSimulation(PhysicsWorld::kFixedStep, 0); }
  int awake() const {
    int n = 0;
    for (const Start& s : starts_) n += s.body->isActive();
    return n;
  }

 private:
  struct Start {
    btRigidBody* body;
    Vec3 position;
    Quat rotation;
  };

  template <class T>
  T& keep(std::unique_ptr<T> shape) {
    T& s = *shape;
    shapes_.push_back(std::move(shape));
    return s;
  }

  btCollisionShape& shapeOf(const ColliderShape& s) {
    switch (s.type) {
      case ShapeType::Box:
        return keep(std::make_unique<btBoxShape>(bt(s.halfExtents)));
      case ShapeType::Sphere:
        return keep(std::make_unique<btSphereShape>(s.radius));
      case ShapeType::Capsule:
        return keep(std::make_unique<btCapsuleShape>(s.radius, 2 * s.halfLength));
      case ShapeType::Ring:
        break;
    }
    // A closed chain of capsules around the local Y axis.
    float chord = 2 * s.ringRadius * std::sin(kPi / kRingSegments);
    auto& segment = keep(std::make_unique<btCapsuleShape>(s.radius, chord));
    auto& ring = keep(std::make_unique<btCompoundShape>());
    for (int i = 0; i < kRingSegments; ++i) {
      float mid = 2 * kPi * (float(i) - 0.5f) / kRingSegments;
      Vec3 centre = Vec3{std::cos(mid), 0, std::sin(mid)} * (s.ringRadius * std::cos(kPi / kRingSegments));
      // The capsule's Y axis along the chain: tangent to the circle at its middle.
      Quat along = Quat::fromTo(Vec3::up(), Vec3{-std::sin(mid), 0, std::cos(mid)});
      ring.addChildShape(btTransform(bt(along), bt(centre)), &segment);
    }
    return ring;
  }

  btRigidBody& addBody(float mass, btCollisionShape& shape, Vec3 position, Quat rotation) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape.calculateLocalInertia(mass, inertia);
    motions_.push_back(std::make_unique<btDefaultMotionState>(btTransform(bt(rotation), bt(position))));
    btRigidBody::btRigidBodyConstructionInfo info(mass, motions_.back().get(), &shape, inertia);
    info.m_friction = kFriction;
    bodies_.push_back(std::make_unique<btRigidBody>(info));
    world_.addRigidBody(bodies_.back().get());
    return *bodies_.back();
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btMotionState>> motions_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<Start> starts_;
};

void BulletStepDropAndSettle(benchmark::State& state) {
  BulletDropScene scene;
  runDrops(state, scene, [] {});
}
BENCHMARK(BulletStepDropAndSettle)->Unit(benchmark::kMicrosecond)->Iterations(30 * kStepsPerDrop);

}  // namespace
}  // namespace rd
