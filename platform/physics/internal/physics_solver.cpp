#include "platform/physics/internal/physics_solver.h"

#include <algorithm>

namespace rd::physics_detail {
namespace {

constexpr float kLinearSlop = 0.005f;  // overlap left alone, so resting contacts do not jitter
constexpr float kBaumgarte = 0.2f;     // share of the remaining overlap pushed out per step
constexpr float kMaxPushOutSpeed = 2.0f;
constexpr float kRestitutionThreshold = 1.0f;  // slower impacts do not bounce
constexpr float kRollingResistance = 0.01f;    // units: the lever of the resisting torque per unit push
constexpr int kIterations = 4;                 // few, since each step starts from the last one's impulses

Vec3 tangentOf(Vec3 n) { return cross(n, std::fabs(n.y) < 0.9f ? Vec3::up() : Vec3::right()).normalized(); }

}  // namespace

// How fast the contact point of b moves away from that of a along the row.
inline float ContactSolver::speedAlong(const Row& r, const Motion& a, const Motion& b) {
  return dot(r.direction, b.v - a.v) + dot(r.armB, b.w) - dot(r.armA, a.w);
}

// Moves the row's accumulated impulse to `next`, applying the difference to both bodies.
inline void ContactSolver::applyImpulse(Row& r, float next, Motion& a, Motion& b) {
  float delta = next - r.impulse;
  r.impulse = next;
  a.v -= r.direction * (delta * a.invMass);
  a.w -= r.spinA * delta;
  b.v += r.direction * (delta * b.invMass);
  b.w += r.spinB * delta;
}

void ContactSolver::solve(std::vector<Motion>& motions, const std::vector<SolverMass>& masses,
                          std::vector<Manifold>& manifolds, float dt) {
  motions_ = &motions;
  masses_ = &masses;
  prepare(manifolds, dt);
  warmStart(manifolds);
  for (int i = 0; i < kIterations; ++i) iterate();
  keepImpulses(manifolds);
}

void ContactSolver::prepare(const std::vector<Manifold>& manifolds, float dt) {
  const std::vector<Motion>& motions = *motions_;
  constraints_.clear();
  rolling_.clear();
  for (const Manifold& m : manifolds) {
    const SolverMass& a = (*masses_)[m.slotA];
    const SolverMass& b = (*masses_)[m.slotB];
    float invMass = motions[m.slotA].invMass + motions[m.slotB].invMass;
    for (int i = 0; i < m.count; ++i) {
      const ContactPoint& p = m.points[i];
      Vec3 ra = p.point - a.centre, rb = p.point - b.centre;
      // Written in place: a constraint is large, and most of a step's are built and used once.
      auto row = [&](Row& r, Vec3 direction) {
        r.direction = direction;
        r.armA = cross(ra, direction);
        r.armB = cross(rb, direction);
        r.spinA = a.invInertia * r.armA;
        r.spinB = b.invInertia * r.armB;
        float k = invMass + dot(r.armA, r.spinA) + dot(r.armB, r.spinB);
        r.mass = k > 0 ? 1.0f / k : 0.0f;
      };
      Constraint& c = constraints_.emplace_back();
      c.a = m.slotA;
      c.b = m.slotB;
      Vec3 tangent = tangentOf(p.normal);
      row(c.normal, p.normal);
      row(c.tangent1, tangent);
      row(c.tangent2, cross(p.normal, tangent));
      c.friction = m.friction;
      // Not yet touching: close the gap this step and no faster. Overlapping: push out gently.
      c.targetSpeed =
          p.separation > 0
              ? -p.separation / dt
              : std::min(kBaumgarte * std::max(-p.separation - kLinearSlop, 0.0f) / dt, kMaxPushOutSpeed);
      float approach = speedAlong(c.normal, motions[c.a], motions[c.b]);
      if (m.restitution > 0 && approach < -kRestitutionThreshold) {
        c.targetSpeed = std::max(c.targetSpeed, -m.restitution * approach);
      }
    }
    rolling_.push_back({m.slotA,
                        m.slotB,
                        uint32_t(constraints_.size() - m.count),
                        uint32_t(m.count),
                        (a.invInertia + b.invInertia).inverse(),
                        {}});
  }
}

void ContactSolver::warmStart(const std::vector<Manifold>& manifolds) {
  for (size_t k = 0; k < manifolds.size(); ++k) {
    const Manifold& m = manifolds[k];
    RollingConstraint& r = rolling_[k];
    for (int i = 0; i < m.count; ++i) {
      Constraint& c = constraints_[r.firstPoint + i];
      Motion& a = (*motions_)[c.a];
      Motion& b = (*motions_)[c.b];
      applyImpulse(c.normal, m.impulses[i].x, a, b);
      applyImpulse(c.tangent1, m.impulses[i].y, a, b);
      applyImpulse(c.tangent2, m.impulses[i].z, a, b);
    }
    applyRolling(r, m.rollingImpulse);
  }
}

void ContactSolver::iterate() {
  std::vector<Motion>& motions = *motions_;
  for (Constraint& c : constraints_) {
    Motion& a = motions[c.a];
    Motion& b = motions[c.b];
    float limit = c.friction * c.normal.impulse;
    if (limit > 0 || c.tangent1.impulse != 0 || c.tangent2.impulse != 0) {  // else a gap: nothing to hold
      for (Row* t : {&c.tangent1, &c.tangent2}) {
        applyImpulse(*t, clamp(t->impulse - speedAlong(*t, a, b) * t->mass, -limit, limit), a, b);
      }
    }
    float lambda = (c.targetSpeed - speedAlong(c.normal, a, b)) * c.normal.mass;
    applyImpulse(c.normal, std::max(c.normal.impulse + lambda, 0.0f), a, b);
  }
  for (RollingConstraint& r : rolling_) {
    float pressed = 0;
    for (uint32_t i = r.firstPoint; i < r.firstPoint + r.pointCount; ++i)
      pressed += constraints_[i].normal.impulse;
    float limit = kRollingResistance * pressed;
    Vec3 next = r.impulse - r.mass * (motions[r.b].w - motions[r.a].w);
    applyRolling(r, next.lengthSq() > limit * limit ? next.normalized() * limit : next);
  }
}

void ContactSolver::keepImpulses(std::vector<Manifold>& manifolds) const {
  for (size_t k = 0; k < manifolds.size(); ++k) {
    Manifold& m = manifolds[k];
    const RollingConstraint& r = rolling_[k];
    for (int i = 0; i < m.count; ++i) {
      const Constraint& c = constraints_[r.firstPoint + i];
      m.impulses[i] = {c.normal.impulse, c.tangent1.impulse, c.tangent2.impulse};
    }
    m.rollingImpulse = r.impulse;
  }
}

void ContactSolver::applyRolling(RollingConstraint& r, Vec3 next) {
  Vec3 delta = next - r.impulse;
  r.impulse = next;
  (*motions_)[r.a].w -= (*masses_)[r.a].invInertia * delta;
  (*motions_)[r.b].w += (*masses_)[r.b].invInertia * delta;
}

}  // namespace rd::physics_detail
