// physics_world_test.cpp — the physics world alone: impulses, resting contact, triggers, sweeps, rays, ids
// and determinism.
//
// Index of this file:
//   [SECTION] CounterWorld
//   [SECTION] PhysicsImpulse
//   [SECTION] PhysicsRest
//   [SECTION] PhysicsTrigger
//   [SECTION] PhysicsSweep
//   [SECTION] PhysicsRay
//   [SECTION] PhysicsWorldIds
//   [SECTION] PhysicsDeterminism
#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace rd {
namespace {

// Drives a PhysicsWorld directly through ids and descriptions, with no objects or components
// around it. Each test builds its own world, so no state passes between tests. A collider created
// on an empty BodyId is static scenery, while one created on a body moves with it. Impulses, poses
// and flags are set between steps, the world advances in steps of kStep, and then poses,
// velocities or events are read. The event list holds the news of the latest step alone, so it has
// to be read before the next one.
constexpr float kStep = PhysicsWorld::kFixedStep;

// A 4 x 4 counter whose top lies at y = 0.
ColliderId addCounter(PhysicsWorld& world) {
  // Box sizes are half extents: 2 gives a side of 4, and a half height of 0.05 centred at -0.05
  // puts the top at 0.
  return world.createCollider({}, {.shape = ColliderShape::box({2, 0.05f, 2}), .position = {0, -0.05f, 0}});
}

void run(PhysicsWorld& world, float seconds) {
  // Rounded, not truncated: a quotient that lands just under a whole number would otherwise lose a
  // step.
  for (int i = 0; i < int(std::lround(seconds / kStep)); ++i) world.step(kStep);
}

// [SECTION] CounterWorld
struct CounterWorld : ::testing::Test {
  PhysicsWorld world;
  // Must stay declared after world: members are initialised in declaration order, and addCounter
  // needs a constructed world.
  ColliderId counter = addCounter(world);

  // The rd:: is needed because this member hides the free function of the same name.
  void run(float seconds) { rd::run(world, seconds); }
  // Counts events of one type in the latest step only, not over a whole run.
  int count(PhysicsEventType type) const {
    int n = 0;
    for (const PhysicsEvent& e : world.events()) n += e.type == type;
    return n;
  }
};

// [SECTION] PhysicsImpulse
TEST(PhysicsImpulse, ChangesMomentumByTheImpulseTowardsTheTarget) {
  // A ring 2 units from its target, thrown with factor 3, carries momentum 6 towards the target.
  for (float mass : {0.25f, 1.0f, 4.0f}) {
    PhysicsWorld world;
    Vec3 from{1, 2, 3}, target = from + Vec3{0, 1, 2}.normalized() * 2.0f;
    BodyId ring = world.createBody({.position = from, .mass = mass});
    world.addImpulse(ring, (target - from) * 3.0f);
    // No step runs, so gravity and drag play no part and only the impulse shows. Mass 0.25 should
    // leave at speed 24 and mass 4 at 1.5, both with momentum 6.
    Vec3 momentum = world.velocity(ring) * mass;
    EXPECT_NEAR(momentum.length(), 6.0f, 1e-4f) << "mass " << mass;
    EXPECT_NEAR(angleBetween(momentum, target - from), 0.0f, 0.01f) << "mass " << mass;
  }
}

TEST_F(CounterWorld, KinematicBodyIgnoresGravityImpulsesAndVelocityUntilReleased) {
  BodyId body = world.createBody({.position = {0, 1, 0}, .kinematic = true});
  world.createCollider(body, {.shape = ColliderShape::sphere(0.1f)});
  world.addImpulse(body, {5, 5, 5});
  world.setVelocity(body, {1, 0, 0});
  run(1);
  // Compared exactly: a kinematic body must not drift by even a rounding error over a second of
  // steps.
  EXPECT_EQ(world.bodyPosition(body), (Vec3{0, 1, 0}));
  EXPECT_EQ(world.velocity(body), Vec3{});

  // Released in mid-air at y = 1, the same body must now fall by more than 0.1 in 0.2 seconds.
  world.setKinematic(body, false);
  run(0.2f);
  EXPECT_LT(world.bodyPosition(body).y, 0.9f);
}

// A kinematic body never pairs with the static counter; released while nothing else moves, it
// must pair with it in its very first dynamic step.
TEST_F(CounterWorld, KinematicBodyReleasedOnTheCounterTouchesItAtOnce) {
  // The centre is one radius above the counter's top, so the ball touches it from the start
  // without falling.
  BodyId ball = world.createBody({.position = {0, 0.1f, 0}, .kinematic = true});
  world.createCollider(ball, {.shape = ColliderShape::sphere(0.1f)});
  run(0.2f);
  EXPECT_EQ(count(PhysicsEventType::ContactStay), 0);
  world.setKinematic(ball, false);
  world.step(kStep);
  EXPECT_EQ(count(PhysicsEventType::ContactStay), 1);
  // The contact must be solved in the step that finds it, so hardly any of the downward speed
  // gained from gravity in that step may remain.
  EXPECT_GT(world.velocity(ball).y, -0.05f);
}

TEST_F(CounterWorld, KinematicBodyPushesDynamicBodiesAside) {
  BodyId ball = world.createBody({.position = {0, 0.1f, 0}});
  world.createCollider(ball, {.shape = ColliderShape::sphere(0.1f)});
  BodyId pusher = world.createBody({.position = {-0.5f, 0.1f, 0}, .kinematic = true});
  world.createCollider(pusher, {.shape = ColliderShape::box({0.1f, 0.1f, 0.5f})});
  for (int i = 0; i < 40; ++i) {
    // Moves 0.02 a step. The reach of both shapes along x is 0.1 + 0.1 = 0.2, so the pusher meets
    // the ball when its centre comes to -0.2, at i = 15, and shoves it for the rest of the loop.
    world.moveKinematic(pusher, {-0.5f + 0.02f * i, 0.1f, 0}, {});
    world.step(kStep);
  }
  // The same float expression as the last move, so exact equality holds only if the contact never
  // pushes the kinematic body back.
  EXPECT_EQ(world.bodyPosition(pusher).x, -0.5f + 0.02f * 39);
  // Clear contact would keep the centres 0.2 apart; 0.15 allows for some overlap while the ball is
  // being pushed.
  EXPECT_GT(world.bodyPosition(ball).x, world.bodyPosition(pusher).x + 0.15f);
}

// One starting state for the rest test. The entries are filled by position, so the field order
// matters: after the shape come position, velocity, angular velocity and then the turn in degrees.
struct RestCase {
  std::string name;
  ColliderShape shape;
  Vec3 position, velocity, angularVelocity;
  Vec3 eulerDegrees;
};

// [SECTION] PhysicsRest
TEST(PhysicsRest, DroppedOrThrownBodiesComeToRestOnTheCounterWithinTwoSeconds) {
  // The rolling ring is turned 90 degrees about z to stand on edge, its centre at 0.15 + 0.02 =
  // 0.17 so that it just touches. A spin of 1 / 0.15 about x matches its speed of 1 along z, so it
  // starts off close to rolling and not sliding.
  const RestCase cases[] = {
      {"ring dropped flat", ColliderShape::ring(0.15f, 0.02f), {0, 0.5f, 0}, {}, {}, {}},
      {"ring thrown tilted",
       ColliderShape::ring(0.15f, 0.02f),
       {0, 0.6f, 0},
       {1.5f, 0, 0.5f},
       {2, 1, 0},
       {30, 0, 10}},
      {"ring dropped on edge", ColliderShape::ring(0.15f, 0.02f), {0, 0.4f, 0}, {0, 0, 0.5f}, {}, {90, 0, 0}},
      {"ring rolling on edge",
       ColliderShape::ring(0.15f, 0.02f),
       {0, 0.17f, 0},
       {0, 0, 1},
       {1 / 0.15f, 0, 0},
       {0, 0, 90}},
      {"sphere dropped", ColliderShape::sphere(0.05f), {0, 0.3f, 0}, {}, {}, {}},
      {"capsule lying", ColliderShape::capsule(0.04f, 0.1f), {0, 0.3f, 0}, {0.5f, 0, 0}, {}, {0, 0, 80}},
      {"box tumbling",
       ColliderShape::box({0.05f, 0.1f, 0.05f}),
       {0, 0.5f, 0},
       {0.5f, 0, 0},
       {3, 0, 2},
       {20, 0, 35}},
  };
  for (const RestCase& c : cases) {
    PhysicsWorld world;
    addCounter(world);
    BodyId body = world.createBody({.position = c.position,
                                    .rotation = Quat::euler(c.eulerDegrees),
                                    .velocity = c.velocity,
                                    .angularVelocity = c.angularVelocity,
                                    .mass = 0.2f,
                                    .linearDrag = 0.1f,
                                    .angularDrag = 0.5f});
    world.createCollider(body, {.shape = c.shape});
    run(world, 2);
    EXPECT_LE(world.velocity(body).length(), 0.15f) << c.name;
    EXPECT_GT(world.bodyPosition(body).y, 0.0f) << c.name << ": fell into the counter";
    // Above every resting height in the table: the tallest is a ring still on its edge, with its
    // centre at 0.17.
    EXPECT_LT(world.bodyPosition(body).y, 0.25f) << c.name << ": not resting on the counter";
  }
}

TEST_F(CounterWorld, UprightGlassReleasedAboveTheCounterStandsStill) {
  BodyId glass = world.createBody({.position = {0.3f, 0.4f, 0}, .mass = 0.3f});
  world.createCollider(glass, {.shape = ColliderShape::box({0.04f, 0.08f, 0.04f})});
  run(2);
  EXPECT_LE(world.velocity(glass).length(), 0.15f);
  // Half the height of the glass, so it stands on its base after a drop of 0.32.
  EXPECT_NEAR(world.bodyPosition(glass).y, 0.08f, 0.01f);
  // The glass's own up axis against the world's: 0.999 allows a tilt of about 2.5 degrees.
  EXPECT_GT(dot(world.bodyRotation(glass) * Vec3::up(), Vec3::up()), 0.999f);
  EXPECT_TRUE(world.isSleeping(glass));
}

TEST_F(CounterWorld, SleepingBodyWakesAndFallsWhenItsSupportIsDisabled) {
  BodyId ball = world.createBody({.position = {0, 0.1f, 0}});
  world.createCollider(ball, {.shape = ColliderShape::sphere(0.1f)});
  run(1.5f);
  // Without this the test could pass on a ball that never slept, and would prove nothing about
  // waking.
  ASSERT_TRUE(world.isSleeping(ball));
  world.setEnabled(counter, false);
  run(0.5f);
  EXPECT_FALSE(world.isSleeping(ball));
  // From 0.1 the ball has to drop 0.6 in half a second, so a wake that comes late fails as well as
  // one that never comes.
  EXPECT_LT(world.bodyPosition(ball).y, -0.5f);
}

TEST_F(CounterWorld, ResolvedContactKeepsReportingStayWhileTheBodySleeps) {
  BodyId ball = world.createBody({.position = {0, 0.1f, 0}});
  ColliderId ballCollider = world.createCollider(ball, {.shape = ColliderShape::sphere(0.1f)});
  world.step(kStep);
  EXPECT_EQ(count(PhysicsEventType::ContactEnter), 1);
  ASSERT_EQ(count(PhysicsEventType::ContactStay), 1);
  // Within a step the enter comes before the stay, so index 1 is the stay. Side a is the counter,
  // which was created first, and b is the ball.
  EXPECT_EQ(world.events()[1].a, counter);
  EXPECT_EQ(world.events()[1].b, ballCollider);
  run(1.5f);
  ASSERT_TRUE(world.isSleeping(ball));
  // One more step by hand, so that the counts below describe a step in which the ball was already
  // asleep.
  world.step(kStep);
  EXPECT_EQ(count(PhysicsEventType::ContactStay), 1);
  EXPECT_EQ(count(PhysicsEventType::ContactExit), 0);
}

// [SECTION] PhysicsTrigger
TEST(PhysicsTrigger, EntersOnceStaysEveryStepInsideAndExitsOnce) {
  PhysicsWorld world;
  ColliderId volume =
      world.createCollider({}, {.shape = ColliderShape::box({0.2f, 0.2f, 0.2f}), .trigger = true});
  // Without gravity the ball crosses the volume in a straight line along x at a steady speed.
  BodyId ball = world.createBody({.position = {-1, 0, 0}, .velocity = {2, 0, 0}, .useGravity = false});
  world.createCollider(ball, {.shape = ColliderShape::sphere(0.05f)});
  int enters = 0, stays = 0, exits = 0, stepsInside = 0;
  bool wasInside = false;
  for (int i = 0; i < 60; ++i) {
    world.step(kStep);
    // Half the box plus the ball's radius, 0.2 + 0.05. It is read after the step, so events must
    // match the pose the step ended with.
    bool inside = std::fabs(world.bodyPosition(ball).x) < 0.25f;
    stepsInside += inside;
    int stayNow = 0;
    for (const PhysicsEvent& e : world.events()) {
      ASSERT_TRUE(e.a == volume || e.b == volume);
      enters += e.type == PhysicsEventType::TriggerEnter;
      stayNow += e.type == PhysicsEventType::TriggerStay;
      exits += e.type == PhysicsEventType::TriggerExit;
      if (e.type == PhysicsEventType::TriggerEnter) {
        EXPECT_FALSE(wasInside) << "step " << i;
      }
      if (e.type == PhysicsEventType::TriggerExit) {
        // wasInside still holds the previous step's answer here, so the exit must come in the very
        // first step outside.
        EXPECT_TRUE(wasInside && !inside) << "step " << i;
      }
    }
    // The entering step reports a stay besides its enter, and the leaving step reports an exit and
    // no stay.
    EXPECT_EQ(stayNow, inside ? 1 : 0) << "step " << i;
    stays += stayNow;
    wasInside = inside;
  }
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(stays, stepsInside);
  // Guards against an empty pass: a ball that jumped over the volume would make the stay count
  // match at zero.
  EXPECT_GT(stepsInside, 5);
}

TEST(PhysicsTrigger, DisablingOrDestroyingEndsOverlapsWithoutAnExit) {
  for (bool destroy : {false, true}) {
    PhysicsWorld world;
    ColliderId volume =
        world.createCollider({}, {.shape = ColliderShape::box({0.5f, 0.5f, 0.5f}), .trigger = true});
    // With no gravity the ball stays at the volume's centre, so the overlap can end only through
    // the call being tested.
    BodyId ball = world.createBody({.useGravity = false});
    ColliderId ballCollider = world.createCollider(ball, {.shape = ColliderShape::sphere(0.1f)});
    world.step(kStep);
    ASSERT_EQ(world.events().size(), 2u);  // enter, stay
    if (destroy) {
      world.destroyBody(ball);
      // Destroying a body takes its colliders with it, so their ids become invalid too.
      EXPECT_FALSE(world.isValid(ballCollider));
    } else {
      world.setEnabled(volume, false);
    }
    // Several steps, so that an exit reported late is caught as well.
    for (int i = 0; i < 3; ++i) {
      world.step(kStep);
      EXPECT_TRUE(world.events().empty()) << (destroy ? "destroyed" : "disabled");
    }
    if (!destroy) {  // enabled again, the overlap begins anew
      world.setEnabled(volume, true);
      world.step(kStep);
      ASSERT_EQ(world.events().size(), 2u);
      EXPECT_EQ(world.events()[0].type, PhysicsEventType::TriggerEnter);
    }
  }
}

// Overlaps of pairs that rest are carried from step to step: a move of either side, however it is
// made, must still end the overlap and begin it again, whether the other side is a trigger or not.
TEST(PhysicsTrigger, RestingOverlapsStayUntilEitherSideMoves) {
  using Move = std::function<void(PhysicsWorld&, ColliderId, BodyId, bool away)>;
  // Each move takes the same arguments and uses only the id it needs; away = false has to bring
  // back an overlap, though not always the first pose.
  const std::pair<const char*, Move> moves[] = {
      {"static collider pose",
       [](PhysicsWorld& w, ColliderId c, BodyId, bool away) {
         // Comes back to x = 0, not to the 0.6 it was created at; the ball is inside it either
         // way.
         w.setColliderPose(c, {away ? 3.0f : 0, 0, 0}, {});
       }},
      {"static collider shape",
       [](PhysicsWorld& w, ColliderId c, BodyId, bool away) {
         // The box stays at x = 0.6. At half size 0.5 it begins at x = 0.1 and the ball reaches
         // 0.2, so they overlap; at 0.01 it begins at 0.59, out of reach.
         w.setColliderShape(c, ColliderShape::box(Vec3::one() * (away ? 0.01f : 0.5f)));
       }},
      {"body pose",
       [](PhysicsWorld& w, ColliderId, BodyId b, bool away) {
         w.setBodyPose(b, {0, away ? 3.0f : 0.3f, 0}, {});
       }},
  };
  // Three moves, each tried twice: runs 0 to 2 with a solid ball, runs 3 to 5 with the ball as a
  // trigger too. Run 4, for example, is the shape change with two triggers.
  for (int run = 0; run < 6; ++run) {
    const auto& [name, move] = moves[run % 3];
    bool bothTriggers = run >= 3;
    std::string label = std::string(name) + (bothTriggers ? ", ball a trigger too" : "");
    PhysicsWorld world;
    // The static box trigger overlaps the kinematic ball, which rests inside it: neither moves.
    ColliderId volume = world.createCollider(
        {}, {.shape = ColliderShape::box({0.5f, 0.5f, 0.5f}), .position = {0.6f, 0, 0}, .trigger = true});
    BodyId ball = world.createBody({.position = {0, 0.3f, 0}, .kinematic = true});
    world.createCollider(ball, {.shape = ColliderShape::sphere(0.2f), .trigger = bothTriggers});
    auto types = [&] {
      std::vector<PhysicsEventType> t;
      for (const PhysicsEvent& e : world.events()) t.push_back(e.type);
      return t;
    };
    using T = PhysicsEventType;
    world.step(kStep);
    EXPECT_EQ(types(), (std::vector<T>{T::TriggerEnter, T::TriggerStay})) << label;
    for (int i = 0; i < 3; ++i) {
      world.step(kStep);
      EXPECT_EQ(types(), (std::vector<T>{T::TriggerStay})) << label;
    }
    move(world, volume, ball, true);
    world.step(kStep);
    // The exit stands alone: a stale stay carried over from the resting pair would show up here.
    EXPECT_EQ(types(), (std::vector<T>{T::TriggerExit})) << label;
    world.step(kStep);
    // The exit is news once; the separated pair then falls silent.
    EXPECT_TRUE(types().empty()) << label;
    move(world, volume, ball, false);
    world.step(kStep);
    EXPECT_EQ(types(), (std::vector<T>{T::TriggerEnter, T::TriggerStay})) << label;
  }
}

TEST(PhysicsTrigger, StaticTriggerSeesStaticAndKinematicCollidersButNotItsOwnBody) {
  PhysicsWorld world;
  world.createCollider({}, {.shape = ColliderShape::box({1, 1, 1}), .trigger = true});
  world.createCollider({}, {.shape = ColliderShape::capsule(0.1f, 0.2f)});
  BodyId held = world.createBody({.position = {0.5f, 0, 0}, .kinematic = true});
  world.createCollider(held, {.shape = ColliderShape::ring(0.15f, 0.02f)});
  // Reaches down to x = 0.5 - 0.45 = 0.05, inside the capsule's radius of 0.1. It also surrounds
  // the ring, but both belong to one body, so that pair must not be reported.
  world.createCollider(held, {.shape = ColliderShape::sphere(0.45f), .trigger = true});
  world.step(kStep);
  // static trigger with: capsule, ring, the held sphere trigger; the held trigger with: capsule.
  EXPECT_EQ(std::count_if(world.events().begin(), world.events().end(),
                          [](const PhysicsEvent& e) { return e.type == PhysicsEventType::TriggerEnter; }),
            4);
}

// A shape and its speed along +z towards the wall.
struct TunnelCase {
  std::string name;
  ColliderShape shape;
  float speed;
};

// [SECTION] PhysicsSweep
TEST(PhysicsSweep, FastBodiesStopAtAThinWallInsteadOfPassingThrough) {
  const TunnelCase cases[] = {
      {"sphere", ColliderShape::sphere(0.03f), 20},
      {"ring", ColliderShape::ring(0.15f, 0.02f), 20},
      {"capsule", ColliderShape::capsule(0.02f, 0.1f), 20},
      {"box", ColliderShape::box({0.03f, 0.03f, 0.03f}), 20},
      {"sphere, very fast", ColliderShape::sphere(0.02f), 60},
  };
  for (const TunnelCase& c : cases) {
    // Unturned, a ring's axis points up, so it meets the wall edge first; turned 90 degrees about
    // x it lands flat; the last turn brings it in askew.
    for (Vec3 euler : {Vec3{}, Vec3{90, 0, 0}, Vec3{20, 45, 0}}) {
      PhysicsWorld world;
      world.gravity = {};
      // The wall is only 0.05 thick, from z = 1.975 to 2.025. At speed 60 a body covers that in
      // 1/1200 of a second, so checking overlaps only at the end of longer steps could miss it.
      world.createCollider({}, {.shape = ColliderShape::box({1, 1, 0.025f}), .position = {0, 0, 2.0f}});
      BodyId body = world.createBody(
          {.position = {0.01f, 0.02f, 0}, .rotation = Quat::euler(euler), .velocity = {0, 0, c.speed}});
      world.createCollider(body, {.shape = c.shape});
      for (int i = 0; i < 25; ++i) world.step(kStep);
      EXPECT_LT(world.bodyPosition(body).z, 2.0f) << c.name << " turned " << euler.x << "," << euler.y;
      // Only forward speed is limited; bouncing back, with a negative z, is allowed.
      EXPECT_LT(world.velocity(body).z, 0.5f) << c.name << " turned " << euler.x << "," << euler.y;
    }
  }
}

// [SECTION] PhysicsRay
TEST(PhysicsRay, HitsTheNearestEnabledColliderAlongTheRay) {
  PhysicsWorld world;
  ColliderId far =
      world.createCollider({}, {.shape = ColliderShape::box({0.5f, 0.5f, 0.5f}), .position = {0, 0, 6}});
  ColliderId near = world.createCollider({}, {.shape = ColliderShape::sphere(0.5f), .position = {0, 0, 3}});
  ColliderId trigger = world.createCollider(
      {}, {.shape = ColliderShape::box({1, 1, 0.1f}), .position = {0, 0, 1}, .trigger = true});
  // Turned 90 degrees about x, so that the ring's hole faces along the rays.
  BodyId ringBody =
      world.createBody({.position = {0, 0, 4.5f}, .rotation = Quat::euler({90, 0, 0}), .kinematic = true});
  ColliderId ring = world.createCollider(ringBody, {.shape = ColliderShape::ring(0.3f, 0.05f)});

  // The direction has length 2, yet the distance must come back in world units: the trigger's
  // front face is at 1 - 0.1 = 0.9.
  auto hit = world.rayCast({0, 0, 0}, {0, 0, 2}, 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, trigger);
  EXPECT_NEAR(hit->distance, 0.9f, 1e-4f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);

  // The last argument leaves triggers out, so the ray goes on to the sphere's front at 3 - 0.5 =
  // 2.5.
  hit = world.rayCast({0, 0, 0}, {0, 0, 1}, 100, false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, near);
  EXPECT_NEAR(hit->distance, 2.5f, 1e-4f);

  // Through the ring's hole: the ring is missed and the box behind it is hit.
  world.setEnabled(near, false);
  hit = world.rayCast({0, 0, 0}, {0, 0, 1}, 100, false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, far);
  EXPECT_NEAR(hit->point.z, 5.5f, 1e-4f);

  // Onto the ring's rim.
  hit = world.rayCast({0, 0.3f, 0}, {0, 0, 1}, 100, false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, ring);
  // The ray meets the middle of the tube, whose radius is 0.05: 4.5 - 0.05 = 4.45.
  EXPECT_NEAR(hit->distance, 4.45f, 0.01f);

  // The near sphere is still disabled, the ray passes through the ring's hole, and the far box
  // begins at 5.5, beyond the limit of 5.
  EXPECT_FALSE(world.rayCast({0, 0, 0}, {0, 0, 1}, 5, false));
  EXPECT_FALSE(world.rayCast({0, 0, 0}, {0, 1, 0}, 100));
}

// [SECTION] PhysicsWorldIds
TEST(PhysicsWorldIds, StaleIdsAndNonFiniteValuesAreRefused) {
  PhysicsWorld world;
  BodyId body = world.createBody({.position = {0, 1, 0}});
  ColliderId collider = world.createCollider(body, {.shape = ColliderShape::sphere(0.1f)});
  // A single NaN in a velocity would spread into the pose and every later step, so the call must
  // leave the body as it was.
  world.addImpulse(body, {NAN, 0, 0});
  world.setVelocity(body, {0, INFINITY, 0});
  world.setMass(body, 0);
  EXPECT_EQ(world.velocity(body), Vec3{});
  // The refused zero leaves the default mass of 1 in place.
  EXPECT_EQ(world.mass(body), 1.0f);
  // Creation reports bad input by returning an id that tests false.
  EXPECT_FALSE(world.createCollider(body, {.shape = ColliderShape::sphere(-1)}));
  EXPECT_FALSE(world.createBody({.mass = 0}));

  world.destroyBody(body);
  EXPECT_FALSE(world.isValid(body));
  EXPECT_FALSE(world.isValid(collider));
  BodyId reused = world.createBody({});
  // The freed slot is used again, so the index alone cannot tell the two bodies apart; the old id
  // must still be recognised as stale.
  EXPECT_EQ(reused.index, body.index);
  EXPECT_FALSE(world.isValid(body));
  world.setVelocity(body, {1, 0, 0});
  // A write through the stale id must not reach the body now living in the same slot.
  EXPECT_EQ(world.velocity(reused), Vec3{});
  EXPECT_EQ(world.bodyPosition(body), Vec3{});
}

// [SECTION] PhysicsDeterminism
TEST(PhysicsDeterminism, SameInputsGiveBitIdenticalPoses) {
  auto simulate = [] {
    PhysicsWorld world;
    addCounter(world);
    std::vector<BodyId> bodies;
    for (int i = 0; i < 12; ++i) {
      // Neighbours start 0.05 apart across and 0.15 apart in height, less than a ring's outer
      // radius of 0.17, so the bodies collide as a pile and any dependence on order can show.
      BodyId b = world.createBody({.position = {0.05f * i - 0.3f, 0.2f + 0.15f * i, 0.03f * (i % 3)},
                                   .rotation = Quat::euler({13.0f * i, 7.0f * i, 0}),
                                   .angularVelocity = {0.5f, 0, 0.2f * i}});
      world.createCollider(b, {.shape = i % 2 ? ColliderShape::ring(0.15f, 0.02f)
                                              : ColliderShape::box({0.05f, 0.05f, 0.05f})});
      bodies.push_back(b);
    }
    for (int i = 0; i < 150; ++i) world.step(kStep);
    std::vector<float> poses;
    for (BodyId b : bodies) {
      Vec3 p = world.bodyPosition(b);
      Quat q = world.bodyRotation(b);
      poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return poses;
  };
  // Each call builds a fresh world, and the floats are compared exactly, with no tolerance. A NaN
  // in any pose would fail too, since it never equals itself.
  EXPECT_EQ(simulate(), simulate());
}

}  // namespace
}  // namespace rd
