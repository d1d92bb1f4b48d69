// Rigid bodies and colliders as components: content fields, pose sync, notifications, taps.
#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/reflect.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rd {

// Writes down every physics callback it gets, with the other object's name.
struct PhysicsRecorder : Behaviour {
  std::vector<std::string> log;
  void onTriggerEnter(Collider& o) override { log.push_back("enter " + o.object().name); }
  void onTriggerStay(Collider& o) override { log.push_back("stay " + o.object().name); }
  void onTriggerExit(Collider& o) override { log.push_back("exit " + o.object().name); }
  void onContactStay(Collider& o) override { log.push_back("contact " + o.object().name); }
  void onTapped() override { log.push_back("tapped"); }
  static void describe(TypeBuilder<PhysicsRecorder>&) {}
};
RD_COMPONENT(PhysicsRecorder)

// Like the hand that takes the glass: switches its own object off when something enters.
struct DeactivateOnEnter : Behaviour {
  void onTriggerEnter(Collider&) override { object().setActive(false); }
  static void describe(TypeBuilder<DeactivateOnEnter>&) {}
};
RD_COMPONENT(DeactivateOnEnter)

namespace {

constexpr float kStep = PhysicsWorld::kFixedStep;

struct PhysicsScene : ::testing::Test {
  Runtime rt{{.contentRoot = RD_FIXTURES_DIR}};
  void SetUp() override {
    auto errors = rt.loadScene("scenes/physics_trigger.json");
    ASSERT_TRUE(errors.empty()) << errors[0];
  }
  Object& at(const char* path) { return *rt.find(path); }
  std::vector<std::string>& logOf(const char* path) { return at(path).get<PhysicsRecorder>()->log; }
  void run(float seconds) {
    for (int i = 0; i < int(std::lround(seconds / kStep)); ++i) rt.frame(kStep);
  }
  // Holds the ball still in the middle of the volume.
  void parkBallInVolume() {
    auto* body = at("Ball").get<RigidBody>();
    body->useGravity = false;
    at("Ball").setPosition({0, 1, 0});
    rt.frame(kStep);
    ASSERT_EQ(logOf("Volume"), (std::vector<std::string>{"enter Ball", "stay Ball"}));
    logOf("Volume").clear();
    logOf("Ball").clear();
  }
};

TEST_F(PhysicsScene, ContentConfiguresBodiesAndColliders) {
  auto* ball = at("Ball").get<RigidBody>();
  EXPECT_FLOAT_EQ(ball->mass, 0.5f);
  EXPECT_FLOAT_EQ(ball->angularDrag, 0.5f);
  EXPECT_FALSE(ball->isKinematic());
  EXPECT_FLOAT_EQ(at("Ball").get<SphereCollider>()->radius, 0.1f);
  EXPECT_TRUE(at("Volume").get<BoxCollider>()->isTrigger);
  EXPECT_TRUE(at("Held").get<RigidBody>()->isKinematic());
  EXPECT_EQ(at("Held").get<RingCollider>()->attachedRigidBody(), at("Held").get<RigidBody>());
  EXPECT_EQ(at("Floor").get<BoxCollider>()->attachedRigidBody(), nullptr);
}

TEST_F(PhysicsScene, FallingBallEntersStaysAndExitsTheVolumeThenRestsOnTheFloor) {
  run(2);
  const std::vector<std::string>& volume = logOf("Volume");
  ASSERT_GE(volume.size(), 4u);
  EXPECT_EQ(volume.front(), "enter Ball");
  EXPECT_EQ(volume.back(), "exit Ball");
  for (size_t i = 1; i + 1 < volume.size(); ++i) EXPECT_EQ(volume[i], "stay Ball") << i;

  // The ball heard the same from its side, then touched the floor at every step since.
  const std::vector<std::string>& ball = logOf("Ball");
  ASSERT_GT(ball.size(), volume.size());
  for (size_t i = 0; i < volume.size(); ++i) {
    EXPECT_EQ(ball[i], volume[i].substr(0, volume[i].find(' ')) + " Volume") << i;
  }
  EXPECT_EQ(ball.back(), "contact Floor");

  EXPECT_NEAR(at("Ball").position().y, 0.1f, 0.01f);
  EXPECT_LE(at("Ball").get<RigidBody>()->velocity().length(), 0.15f);
  EXPECT_EQ(at("Held").position(), (Vec3{2, 1, 0})) << "a kinematic body stays with its object";
}

TEST_F(PhysicsScene, DeactivatingOrDisablingEndsTheOverlapSilently) {
  parkBallInVolume();
  at("Ball").setActive(false);
  run(0.1f);
  EXPECT_TRUE(logOf("Volume").empty());
  at("Ball").setActive(true);
  rt.frame(kStep);
  EXPECT_EQ(logOf("Volume"), (std::vector<std::string>{"enter Ball", "stay Ball"}));

  logOf("Ball").clear();
  at("Volume").get<BoxCollider>()->setEnabled(false);
  run(0.1f);
  EXPECT_TRUE(logOf("Ball").empty());
}

TEST_F(PhysicsScene, BehaviourSwitchingItsObjectOffStopsTheRestOfThatStepsNews) {
  at("Volume").add<DeactivateOnEnter>();
  at("Ball").get<RigidBody>()->useGravity = false;
  at("Ball").setPosition({0, 1, 0});
  rt.frame(kStep);
  EXPECT_FALSE(at("Volume").activeSelf());
  EXPECT_EQ(logOf("Volume"), (std::vector<std::string>{"enter Ball"})) << "no stay after the switch-off";
  EXPECT_TRUE(logOf("Ball").empty());
}

TEST_F(PhysicsScene, ImpulseAndTeleportGoThroughTheComponent) {
  auto* body = at("Ball").get<RigidBody>();
  body->useGravity = false;
  Vec3 target{0, 2, 2};
  body->addImpulse((target - at("Ball").position()) * 3.0f);  // 2 units away, factor 3
  EXPECT_NEAR(body->velocity().length() * body->mass, 6.0f, 1e-4f);
  rt.frame(kStep);
  EXPECT_NEAR(at("Ball").position().z, 12 * kStep, 1e-4f);

  at("Ball").setPosition({1, 3, 0});  // moved by the game: a teleport that keeps the velocity
  rt.frame(kStep);
  EXPECT_NEAR(at("Ball").position().x, 1, 1e-4f);
  EXPECT_NEAR(at("Ball").position().z, 12 * kStep, 1e-4f);
  EXPECT_NEAR(body->velocity().z, 12, 1e-3f);

  body->setKinematic(true);
  body->addImpulse({5, 0, 0});
  EXPECT_EQ(body->velocity(), Vec3{});
}

TEST_F(PhysicsScene, ZeroMassAndNegativeSizesAreTakenInStride) {
  at("Ball").get<RigidBody>()->mass = 0;
  at("Ball").get<SphereCollider>()->radius = -0.1f;  // read as 0.1
  run(2);
  EXPECT_NEAR(at("Ball").position().y, 0.1f, 0.01f);
  EXPECT_LE(at("Ball").get<RigidBody>()->velocity().length(), 0.15f);
}

TEST(PhysicsTap, NearestColliderAlongTheCameraRayIsTapped) {
  Runtime rt;
  rt.createObject("Camera")->add<Camera>();  // at the origin, looking along +Z
  auto addTarget = [&](const char* name, float z) {
    Object* o = rt.createObject(name);
    o->setPosition({0, 0, z});
    o->add<SphereCollider>();
    return o->add<PhysicsRecorder>();
  };
  PhysicsRecorder* far = addTarget("Far", 8);
  PhysicsRecorder* near = addTarget("Near", 4);
  rt.input().pointerDown(rt.screenSize() * 0.5f);
  rt.frame(kStep);
  EXPECT_EQ(near->log, (std::vector<std::string>{"tapped"}));
  EXPECT_TRUE(far->log.empty());

  near->object().setActive(false);  // an inactive collider is not there to be tapped
  rt.input().pointerUp();
  rt.input().pointerDown(rt.screenSize() * 0.5f);
  rt.frame(kStep);
  EXPECT_EQ(far->log, (std::vector<std::string>{"tapped"}));

  // A press on a screen-wide image is the interface's, not the collider's behind it.
  Object* canvas = rt.createObject("Canvas");
  canvas->add<Canvas>();
  rt.createObject("Cover", canvas)->add<UiImage>();
  rt.input().pointerUp();
  rt.input().pointerDown(rt.screenSize() * 0.5f);
  rt.frame(kStep);
  EXPECT_EQ(far->log.size(), 1u);
}

// The collider's body is looked up once and kept: every change of parents or components must
// be seen, and a destroyed body must not linger.
TEST(PhysicsLinks, ColliderFollowsTheNearestBodyAboveAsTheHierarchyChanges) {
  Runtime rt;
  Object* a = rt.createObject("A");
  Object* b = rt.createObject("B");
  Object* held = rt.createObject("Held", a);
  auto* collider = held->add<BoxCollider>();
  EXPECT_EQ(held->get<Collider>(), collider) << "found by its base type";
  EXPECT_EQ(held->get<SphereCollider>(), nullptr);
  EXPECT_EQ(collider->attachedRigidBody(), nullptr);
  auto* bodyA = a->add<RigidBody>();
  EXPECT_EQ(collider->attachedRigidBody(), bodyA);
  held->setParent(b);
  EXPECT_EQ(collider->attachedRigidBody(), nullptr);
  auto* bodyB = b->add<RigidBody>();
  EXPECT_EQ(collider->attachedRigidBody(), bodyB);
  auto* own = held->add<RigidBody>();
  EXPECT_EQ(collider->attachedRigidBody(), own);
  rt.destroy(own);
  rt.frame(kStep);
  EXPECT_EQ(collider->attachedRigidBody(), bodyB);
}

// A collider is sent again for news that leaves its pose alone: a body arriving above it (two
// triggers on one body stop overlapping, silently).
TEST(PhysicsLinks, CollidersOfABodyArrivingAboveThemAreSentAgain) {
  Runtime rt;
  Object* zone = rt.createObject("Zone");
  zone->add<BoxCollider>()->isTrigger = true;
  auto* log = &zone->add<PhysicsRecorder>()->log;
  auto* probe = rt.createObject("Probe", zone)->add<SphereCollider>();
  probe->isTrigger = true;
  probe->radius = 0.1f;
  rt.frame(kStep);
  EXPECT_EQ(*log, (std::vector<std::string>{"enter Probe", "stay Probe"}));
  log->clear();
  zone->add<RigidBody>()->setKinematic(true);
  rt.frame(kStep);
  rt.frame(kStep);
  EXPECT_TRUE(log->empty()) << (*log)[0];
}

// Every field a shape is worked out from takes effect when written at run time, with the object
// at rest: a far shape grown or turned to reach the unit box at the origin enters it.
TEST(PhysicsLinks, ShapeFieldsWrittenAtRunTimeTakeEffect) {
  struct Case {
    const char* name;
    std::function<Collider*(Object&)> make;
    std::function<void(Collider&)> reach;
  } cases[] = {
      {"box size", [](Object& o) { return o.add<BoxCollider>(); },
       [](Collider& c) {
         static_cast<BoxCollider&>(c).size = {5.1f, 1, 1};
       }},
      {"sphere radius", [](Object& o) { return o.add<SphereCollider>(); },
       [](Collider& c) { static_cast<SphereCollider&>(c).radius = 2.55f; }},
      {"capsule height",
       [](Object& o) {
         auto* c = o.add<CapsuleCollider>();
         c->direction = 0;
         return c;
       },
       [](Collider& c) { static_cast<CapsuleCollider&>(c).height = 5.1f; }},
      {"capsule direction",
       [](Object& o) {
         auto* c = o.add<CapsuleCollider>();
         c->height = 5.1f;
         return c;
       },
       [](Collider& c) { static_cast<CapsuleCollider&>(c).direction = 0; }},
      {"ring radius", [](Object& o) { return o.add<RingCollider>(); },
       [](Collider& c) { static_cast<RingCollider&>(c).radius = 2.6f; }},
      {"ring thickness",
       [](Object& o) {
         auto* c = o.add<RingCollider>();
         c->radius = 2;
         return c;
       },
       [](Collider& c) { static_cast<RingCollider&>(c).thickness = 0.6f; }},
  };
  for (const Case& k : cases) {
    Runtime rt;
    rt.createObject("Zone")->add<BoxCollider>()->isTrigger = true;
    Object* far = rt.createObject("Far");
    far->setPosition({3, 0, 0});
    auto* log = &far->add<PhysicsRecorder>()->log;
    Collider* c = k.make(*far);
    c->isTrigger = true;
    rt.frame(kStep);
    rt.frame(kStep);
    EXPECT_TRUE(log->empty()) << k.name << ": " << (*log)[0];
    k.reach(*c);
    rt.frame(kStep);
    EXPECT_EQ(*log, (std::vector<std::string>{"enter Zone", "stay Zone"})) << k.name;
  }
}

// Colliders send their pose only when something it depends on changed: moving the object, its
// parent, or the collider's centre must each still move the shape in the world.
TEST(PhysicsLinks, StaticColliderFollowsItsObjectItsParentAndItsCentre) {
  Runtime rt;
  Object* parent = rt.createObject("Parent");
  Object* box = rt.createObject("Box", parent);
  auto* collider = box->add<BoxCollider>();
  auto hitAt = [&](float x) {
    rt.frame(kStep);
    auto hit = rt.facility<Physics>()->raycast({x, 5, 0}, {0, -1, 0}, 10);
    return hit && hit->collider == collider;
  };
  EXPECT_TRUE(hitAt(0));
  box->setLocalPosition({3, 0, 0});
  EXPECT_FALSE(hitAt(0));
  EXPECT_TRUE(hitAt(3));
  parent->setLocalPosition({3, 0, 0});
  EXPECT_TRUE(hitAt(6));
  collider->center = {-6, 0, 0};
  EXPECT_TRUE(hitAt(0));
  EXPECT_FALSE(hitAt(6));
}

}  // namespace
}  // namespace rd

namespace rd {
namespace {
// A resting ring must fall asleep: re-sending its collider's pose every step (even a pose that
// differs only in the last bits) would keep it awake and its contacts busy for the whole duel.
TEST_F(PhysicsScene, RestingRingFallsAsleep) {
  Object* ring = rt.createObject("Ring");
  ring->setPosition({1.5f, 0.3f, 0});
  ring->setLocalEulerAngles({0, 37, 0});
  ring->add<RigidBody>();
  ring->add<RingCollider>()->radius = 0.08f;
  run(4);
  EXPECT_TRUE(ring->get<RigidBody>()->isSleeping());
}
}  // namespace
}  // namespace rd
