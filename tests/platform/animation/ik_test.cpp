// Humanoid IK: the two-bone arm and the look-at on plain joints, then the animator's IK pass on a
// built humanoid (goals in world space on a moved and turned character).
#include <gtest/gtest.h>

#include "platform/animation/animation.h"
#include "platform/animation/skeleton.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {
namespace {

// A right arm hanging from the shoulder at (0.25, 1.3, 0): upper 0.3, lower 0.28 (reach 0.58).
std::array<IkJoint, 3> hangingArm() {
  // The upper and lower arm start unrotated, so their local -Y runs down the bone, which the frame
  // check in the first test relies on. The hand starts with a turn of its own.
  return {IkJoint{{0.25f, 1.3f, 0}, {}}, IkJoint{{0.25f, 1.0f, 0}, {}},
          IkJoint{{0.25f, 0.72f, 0}, Quat::euler({90, 0, 270})}};
}
// Used as a direction, not a point: to the right, down and a little backwards.
constexpr Vec3 kElbowHint{0.5f, -1, -0.4f};

TEST(AnimIk, ReachableGoalsAreReachedWithBonesKeptAndElbowOutAndDown) {
  // The goals lie between about 0.26 and 0.52 from the shoulder, inside the arm's range of 0.02
  // (0.3 - 0.28) to 0.58, so each needs a bent elbow.
  const Vec3 goals[] = {{0.25f, 1.2f, 0.45f},
                        {0.6f, 1.3f, 0.2f},
                        {0.1f, 1.7f, 0.3f},
                        {0.3f, 1.1f, 0.15f},
                        {-0.05f, 1.25f, 0.35f}};
  for (Vec3 goal : goals) {
    // solveArm changes the joints in place, so each goal starts from a fresh arm.
    auto arm = hangingArm();
    solveArm(arm, {.position = goal, .rotation = {}, .positionWeight = 1, .rotationWeight = 0}, kElbowHint);
    EXPECT_LT(distance(arm[2].position, goal), 1e-3f) << goal.x << " " << goal.y << " " << goal.z;
    EXPECT_NEAR(distance(arm[0].position, arm[1].position), 0.3f, 1e-4f);
    EXPECT_NEAR(distance(arm[1].position, arm[2].position), 0.28f, 1e-4f);
    // The elbow leaves the shoulder-to-hand line on the hint's side.
    Vec3 axis = (goal - arm[0].position).normalized();
    Vec3 off = arm[1].position - arm[0].position;
    // Removing the part along the line leaves the elbow's sideways offset. For the first goal,
    // 0.461 away, the elbow lies 0.243 along the line and 0.176 off it.
    off -= axis * dot(off, axis);
    EXPECT_GT(dot(off, kElbowHint - axis * dot(kElbowHint, axis)), 0);
    // The bones' frames turned with them: each joint's -Y still runs to the next joint.
    EXPECT_GT(dot(arm[0].rotation * Vec3{0, -1, 0}, (arm[1].position - arm[0].position).normalized()),
              0.9999f);
  }
}

TEST(AnimIk, WeightZeroLeavesThePoseAndWeightsBetweenBlendSmoothly) {
  Vec3 goal{0.3f, 1.25f, 0.4f};
  auto pose = hangingArm(), arm = pose;
  solveArm(arm,
           {.position = goal, .rotation = Quat::euler({0, 90, 0}), .positionWeight = 0, .rotationWeight = 0},
           kElbowHint);
  for (size_t i = 0; i < 3; ++i) {
    // Compared exactly: at weight zero the solver may not even leave rounding error in the pose.
    EXPECT_EQ(arm[i].position, pose[i].position);
    EXPECT_EQ(arm[i].rotation, pose[i].rotation);
  }
  // Between 0 and 1 the hand travels from the pose to the goal without jumps.
  Vec3 last = pose[2].position;
  for (int step = 1; step <= 20; ++step) {
    // Restarting from the pose makes each step show one weight alone; solving on from the last
    // result would compound them.
    arm = pose;
    solveArm(arm, {.position = goal, .rotation = {}, .positionWeight = float(step) / 20, .rotationWeight = 0},
             kElbowHint);
    // The hand is 0.666 from the goal at first, an average of 0.033 per step. The limit of 0.08
    // allows an uneven pace but not a snap.
    EXPECT_LT(distance(arm[2].position, last), 0.08f) << "step " << step;
    last = arm[2].position;
  }
  EXPECT_LT(distance(last, goal), 1e-3f);
}

TEST(AnimIk, UnreachableGoalStretchesTheArmStraightTowardsIt) {
  auto arm = hangingArm();
  // About 1.8 from the shoulder, three times the reach of 0.58, so the elbow should lie 0.3 and
  // the hand 0.58 along the line to it.
  Vec3 goal{1.2f, 1.6f, 1.5f};
  solveArm(arm, {.position = goal, .rotation = {}, .positionWeight = 1, .rotationWeight = 0}, kElbowHint);
  Vec3 dir = (goal - arm[0].position).normalized();
  EXPECT_LT(distance(arm[1].position, arm[0].position + dir * 0.3f), 1e-3f);
  EXPECT_LT(distance(arm[2].position, arm[0].position + dir * 0.58f), 1e-3f);
}

TEST(AnimIk, RotationWeightOneGivesTheHandTheGoalsRotation) {
  for (Vec3 euler : {Vec3{0, 0, 0}, Vec3{-30, 45, 10}, Vec3{281.9f, 51, 180}}) {
    auto arm = hangingArm();
    Quat want = Quat::euler(euler);
    // The position weight is 1 as well, so the arm bends to its goal and the hand must still end
    // at the wanted rotation, not at one carried along by the forearm.
    solveArm(arm,
             {.position = {0.3f, 1.3f, 0.4f}, .rotation = want, .positionWeight = 1, .rotationWeight = 1},
             kElbowHint);
    EXPECT_LT(angleBetween(arm[2].rotation, want), 0.05f);
  }
}

// Spine, chest, neck and head stacked up the y axis, facing +z.
std::array<IkJoint, 4> upright() {
  // The tests below use index 1 for the chest and 3 for the head. All joints start unrotated, so
  // any rotation found afterwards comes from the solver.
  return {IkJoint{{0, 0.94f, 0}, {}}, IkJoint{{0, 1.14f, 0}, {}}, IkJoint{{0, 1.39f, 0}, {}},
          IkJoint{{0, 1.47f, 0}, {}}};
}

// Every target lies in front (z above 0), hence within the 90 degrees that a clamp of 0.5 allows,
// as the next test shows.
TEST(AnimIk, LookAtWithHeadWeightOnePointsTheHeadAtTargetsInsideTheClamp) {
  struct Case {
    Vec3 target;
    float body;
  } cases[] = {{{0.8f, 1.6f, 1.2f}, 0},
               {{0, 0.3f, 1}, 0},
               {{-0.6f, 2.2f, 0.9f}, 0},
               {{1.5f, 1, 1}, 1},
               {{0.1f, 1.5f, 3}, 0.5f}};
  for (const Case& c : cases) {
    auto chain = upright();
    solveLookAt(chain,
                {.position = c.target, .weight = 1, .body = c.body, .head = 1, .eyes = 0, .clamp = 0.5f},
                Vec3::forward(), Vec3::up());
    Vec3 forward = chain[3].rotation * Vec3::forward();
    // Measured from the head's solved position, since a turning chest can move the head.
    EXPECT_LT(angleBetween(forward, c.target - chain[3].position), 0.1f) << c.target.x << " " << c.target.y;
    EXPECT_LT(std::fabs((chain[3].rotation * Vec3::right()).y), 0.02f)
        << "the head stays level, without a tilt";
    float chestTurn = angleBetween(chain[1].rotation * Vec3::forward(), Vec3::forward());
    // The expected angle is taken from the chest's position before the solve. For the target (1.5,
    // 1, 1) that is about 56.4 degrees, so body weight 1 gives 28.2; body weight 0 gives no turn.
    EXPECT_NEAR(chestTurn, c.body * 0.5f * angleBetween(c.target - upright()[1].position, Vec3::forward()),
                0.5f)
        << "body weight 1 turns the chest half of the way";
  }
}

TEST(AnimIk, LookAtStopsAtTheClampAndScalesWithTheOverallWeight) {
  Vec3 behind{1, 1.47f, -1};  // 135 degrees from forward
  auto chain = upright();
  // The target is level with the head, so the turn is purely sideways, and it stops at 90 of the
  // 135 degrees asked for.
  solveLookAt(chain, {.position = behind, .weight = 1, .body = 0, .head = 1, .eyes = 0, .clamp = 0.5f},
              Vec3::forward(), Vec3::up());
  EXPECT_NEAR(angleBetween(chain[3].rotation * Vec3::forward(), Vec3::forward()), 90.0f, 0.5f);

  Vec3 side{1, 1.47f, 0};  // 90 degrees to the right
  chain = upright();
  // The overall weight scales the turn: 0.3 of 90 degrees is 27.
  solveLookAt(chain, {.position = side, .weight = 0.3f, .body = 0, .head = 1, .eyes = 0, .clamp = 0},
              Vec3::forward(), Vec3::up());
  EXPECT_NEAR(angleBetween(chain[3].rotation * Vec3::forward(), Vec3::forward()), 27.0f, 1.0f);
  EXPECT_EQ(chain[1].rotation, Quat{}) << "body weight 0 leaves the chest";
}

// ---- the animator's IK pass on a humanoid ----

// Requests what the test sets, every pass.
struct Reacher : Behaviour {
  // The tests write these goals between frames, and the next pass hands them to the Animator.
  HandGoal right;
  LookAtGoal look;
  int passes = 0;
  // Goals last for one pass only, so all of them are requested anew each time, zero weights
  // included.
  void onIKPass(Animator& a) override {
    ++passes;
    a.setHandPosition(IkHand::Right, right.position);
    a.setHandPositionWeight(IkHand::Right, right.positionWeight);
    a.setHandRotation(IkHand::Right, right.rotation);
    a.setHandRotationWeight(IkHand::Right, right.rotationWeight);
    a.setLookAtPosition(look.position);
    a.setLookAtWeights(look.weight, look.body, look.head, look.eyes, look.clamp);
  }
  static void describe(TypeBuilder<Reacher>&) {}
};
RD_COMPONENT(Reacher)

struct AnimatorIk : ::testing::Test {
  // Declared before the objects made from it, because members are initialised in order of
  // declaration.
  Runtime rt;
  Object* root = rt.createObject("Character");
  Animator* animator = nullptr;
  Reacher* reacher = nullptr;
  // The character is moved and turned so that a mix-up of world and local space shows as a wrong
  // position or rotation. Its single state gives the IK pass a known clip pose to start from.
  AnimatorIk() {
    root->setPosition({2, 0.5f, -1});
    root->setEulerAngles({0, 150, 0});
    buildSkeleton(*findSkeleton("humanoid"), root);
    animator = root->add<Animator>();
    animator->graph.states.push_back({"Idle", findClip("idle"), 1, {}});
    reacher = root->add<Reacher>();
  }
  Object* bone(const char* name) { return animator->bone(name); }
  void frame() { rt.frame(1 / 60.0f); }
};

TEST_F(AnimatorIk, HandLandsOnTheWorldGoalWithItsRotationThenReturnsToTheClip) {
  // Puts the bones into the clip's pose first, since the goal is measured from the shoulder as
  // posed.
  frame();
  Vec3 shoulder = bone(humanoid::kRightUpperArm)->position();
  // The offset is given in the character's own frame and turned into world space; it is about
  // 0.415 long, which keeps the goal within reach.
  Vec3 goal = shoulder + root->rotation() * Vec3{-0.1f, -0.05f, 0.4f};
  Quat turn = root->rotation() * Quat::euler({-20, 10, 0});
  reacher->right = {.position = goal, .rotation = turn, .positionWeight = 1, .rotationWeight = 1};
  // Repeated frames show that the solve does not build on its own earlier result and drift.
  for (int i = 0; i < 3; ++i) {
    frame();
    EXPECT_LT(distance(bone(humanoid::kRightHand)->position(), goal), 1e-3f);
    EXPECT_LT(angleBetween(bone(humanoid::kRightHand)->rotation(), turn), 0.1f);
  }
  // One pass from the first frame and three from the loop; reading the bones in between adds none.
  EXPECT_EQ(reacher->passes, 4) << "one IK pass per animation update";

  // Weight 0: the clip's pose again (the same as a character that never reached), every frame.
  reacher->right.positionWeight = reacher->right.rotationWeight = 0;
  frame();
  Runtime other;
  Object* twin = other.createObject("Twin");
  twin->setPosition(root->position());
  twin->setRotation(root->rotation());
  buildSkeleton(*findSkeleton("humanoid"), twin);
  Animator* twinAnimator = twin->add<Animator>();
  twinAnimator->graph.states.push_back({"Idle", findClip("idle"), 1, {}});
  // The character has also run five frames by now (1 + 3 + 1), so both idle clips stand at the
  // same time and their poses can be compared.
  for (int i = 0; i < 5; ++i) other.frame(1 / 60.0f);
  EXPECT_LT(
      distance(bone(humanoid::kRightHand)->position(), twinAnimator->bone(humanoid::kRightHand)->position()),
      1e-4f);
  EXPECT_LT(angleBetween(bone(humanoid::kRightLowerArm)->rotation(),
                         twinAnimator->bone(humanoid::kRightLowerArm)->rotation()),
            0.01f);
}

// The solve waits for a reader, yet it is the pass's own: its goals and the root as it stood then,
// whatever moved before the read; and a ring held in the hand is a reader.
TEST_F(AnimatorIk, ALateReadSeesThePassesSolveAndAHeldRingIsAReader) {
  // The twin lives in its own Runtime with the same placement, goals and frames. Its bones are
  // read straight after the pass and serve as the reference for the late read.
  Runtime other;
  Object* twin = other.createObject("Character");
  twin->setPosition(root->position());
  twin->setRotation(root->rotation());
  buildSkeleton(*findSkeleton("humanoid"), twin);
  Animator* twinAnimator = twin->add<Animator>();
  twinAnimator->graph.states.push_back({"Idle", findClip("idle"), 1, {}});
  Reacher* twinReacher = twin->add<Reacher>();
  frame();
  other.frame(1 / 60.0f);
  Vec3 goal = bone(humanoid::kRightUpperArm)->position() + root->rotation() * Vec3{-0.1f, -0.05f, 0.4f};
  reacher->right = twinReacher->right = {.position = goal, .rotation = {}, .positionWeight = 1};
  reacher->look = twinReacher->look = {.position = goal, .weight = 1, .body = 0.3f};
  frame();
  other.frame(1 / 60.0f);

  std::vector<Quat> atOnce;
  for (const char* name : {humanoid::kChest, humanoid::kHead, humanoid::kRightLowerArm, humanoid::kRightHand})
    atOnce.push_back(twinAnimator->bone(name)->localRotation());
  // Neither this move nor the new hand goal may reach the solve still waiting from the last frame.
  root->setPosition(root->position() + Vec3{1, 0, 0});
  animator->setHandPosition(IkHand::Right, {9, 9, 9});
  size_t i = 0;
  for (const char* name :
       {humanoid::kChest, humanoid::kHead, humanoid::kRightLowerArm, humanoid::kRightHand}) {
    Quat late = bone(name)->localRotation(), early = atOnce[i++];
    // Compared exactly, since both solves have the same inputs; a tolerance could hide a small
    // influence from the later changes.
    EXPECT_TRUE(late.x == early.x && late.y == early.y && late.z == early.z && late.w == early.w) << name;
  }

  // Puts the root back so that the world goal is within reach again. The stray hand goal needs no
  // undoing: Reacher sets its own in the next pass.
  root->setPosition(root->position() - Vec3{1, 0, 0});
  Object* ring = rt.createObject("Ring");
  // The ring has to sit at the hand's origin, so that its position is the hand's and can be
  // compared with the goal.
  ring->setParent(bone(humanoid::kRightHand), false);
  frame();
  EXPECT_LT(distance(ring->position(), goal), 1e-3f) << "the ring is read before any bone";
}

TEST_F(AnimatorIk, LookAtTurnsTheHeadOntoTheTargetAndTheRequestLastsOnePass) {
  frame();
  // This offset lies about 31 degrees away from the character's forward direction, so a head that
  // turned to it is easy to tell from one that follows the clip.
  Vec3 target = bone(humanoid::kHead)->position() + root->rotation() * Vec3{0.6f, -0.4f, 1.2f};
  reacher->look = {.position = target, .weight = 1, .body = 0.3f, .head = 1, .eyes = 0, .clamp = 0.5f};
  frame();
  Object* head = bone(humanoid::kHead);
  EXPECT_LT(angleBetween(head->forward(), target - head->position()), 0.2f);
  EXPECT_EQ(animator->lookAtGoal().weight, 1);

  // A disabled Reacher makes no requests, although its look field still holds weight 1. The zero
  // read below therefore shows that the Animator dropped the old request by itself.
  root->get<Reacher>()->setEnabled(false);
  frame();
  EXPECT_EQ(animator->lookAtGoal().weight, 0) << "nobody asked this pass";
  EXPECT_EQ(animator->handGoal(IkHand::Right).positionWeight, 0);
  // The limit is well below the 31 degrees of the offset, leaving room for the idle clip's own
  // head pose.
  EXPECT_GT(angleBetween(head->forward(), target - head->position()), 10.0f)
      << "the head follows the clip again";
}

}  // namespace
}  // namespace rd
