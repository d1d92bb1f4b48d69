// physics_solver.h — private to the physics: contact impulses by sequential iterations.
//
// The world hands over, for one step, the velocities of every body in motion (one slot per body
// plus a last slot for the static world) and the contact manifolds found. The solver applies
// normal impulses (no sinking, a gentle push out of overlaps, restitution for fast impacts,
// speculative points that may close their gap but no more), Coulomb friction per point and a
// rolling resistance per manifold, then keeps each manifold's final impulses so the next step can
// start from them. Slots with zero inverse mass (static, kinematic, sleeping) are never changed.
// Its buffers grow to the largest step seen and are reused; it never calls out.
//
//   ContactSolver solver;
//   solver.solve(motions, masses, manifolds, PhysicsWorld::kFixedStep);   // motions updated in place
#pragma once

#include <vector>

#include "platform/physics/internal/physics_shapes.h"

namespace rd::physics_detail {

// Velocities being solved, per slot.
struct Motion {
  Vec3 v;
  float invMass = 0;
  Vec3 w;
};

// What stays fixed while solving, per slot.
struct SolverMass {
  Vec3 centre;
  Mat3 invInertia;  // in world axes
};

struct Manifold {
  uint32_t a, b;          // colliders, a < b
  uint32_t slotA, slotB;  // their bodies' solver slots
  float friction, restitution;
  int count;
  ContactPoint points[kMaxPairPoints];  // normals from a to b
  // Impulses to start from (normal, tangent 1, tangent 2 per point; rolling), and on return what
  // the solver ended with.
  Vec3 impulses[kMaxPairPoints];
  Vec3 rollingImpulse;
};

class ContactSolver {
 public:
  void solve(std::vector<Motion>& motions, const std::vector<SolverMass>& masses,
             std::vector<Manifold>& manifolds, float dt);

 private:
  // One direction of a contact point, with what an impulse along it does to each body.
  struct Row {
    Vec3 direction;
    Vec3 armA, armB;    // r x direction, for each body
    Vec3 spinA, spinB;  // change of angular velocity per unit impulse
    float mass = 0;     // inverse of the effective mass along the row
    float impulse = 0;  // accumulated over the iterations
  };

  struct Constraint {
    uint32_t a, b;  // solver slots
    Row normal, tangent1, tangent2;
    float targetSpeed;  // the separating speed the normal impulse aims for
    float friction;
  };

  // Resists the two bodies of one manifold turning against each other, up to a torque that grows
  // with how hard they press together: rolling and spinning die out as they would on felt.
  struct RollingConstraint {
    uint32_t a, b;
    uint32_t firstPoint, pointCount;  // the manifold's Constraints
    Mat3 mass;
    Vec3 impulse;
  };

  void prepare(const std::vector<Manifold>& manifolds, float dt);
  void warmStart(const std::vector<Manifold>& manifolds);
  void iterate();
  void keepImpulses(std::vector<Manifold>& manifolds) const;
  // The bodies' motions are passed in, looked up once per constraint rather than once per row.
  static float speedAlong(const Row& r, const Motion& a, const Motion& b);
  static void applyImpulse(Row& r, float next, Motion& a, Motion& b);
  void applyRolling(RollingConstraint& r, Vec3 next);

  std::vector<Motion>* motions_ = nullptr;
  const std::vector<SolverMass>* masses_ = nullptr;
  std::vector<Constraint> constraints_;
  std::vector<RollingConstraint> rolling_;  // one per manifold, in order
};

}  // namespace rd::physics_detail
