// The runner's animation states: AnimatorDisplay's flags, triggers and blend values, and the
// keyboard driver gated by the states that carry a TriggerCleaner.
#include <gtest/gtest.h>

#include "game/flow/LevelManager.h"
#include "game/runner/AnimationSystem.h"
#include "game/runner/AnimatorDisplay.h"
#include "game/runner/TriggerCleaner.h"
#include "tests/game/runner/runner_world.h"

namespace rd {
namespace {

using testing::RunnerWorld;

// The nine flags as one word, in declaration order: "I" idle ... "F" fly, "-" for a clear flag.
std::string flags(const AnimatorDisplay& d) {
  // One character is added per flag, so the word is nine long and comparing it checks the clear
  // flags as well as the set one.
  std::string s;
  for (auto [on, c] : {std::pair{d.isIdle, 'I'},
                       {d.isWalk, 'W'},
                       {d.isRun, 'R'},
                       {d.isJump, 'J'},
                       {d.isAttack, 'A'},
                       {d.isSlide, 'S'},
                       {d.isDodge, 'D'},
                       {d.isBlock, 'B'},
                       {d.isFly, 'F'}})
    s += on ? c : '-';
  return s;
}

// Member order matters: w is built first because the next two initialisers call w.runner.
struct AnimatorDisplayTest : ::testing::Test {
  RunnerWorld w;
  Animator* animator = w.runner->add<Animator>();
  AnimatorDisplay* display = w.runner->add<AnimatorDisplay>();
};

// The cases pin which flag a speed selects: 0 idles, 1.5 and -1 walk, 2 runs, and 3 matches none,
// though the trigger and yDir are still set for it.
TEST_F(AnimatorDisplayTest, ForwardMovementFiresRunSetsTheSpeedAndOneFlag) {
  struct Case {
    float speed;
    const char* flags;
  } cases[] = {{0, "I--------"}, {1.5f, "-W-------"}, {2, "--R------"}, {3, "---------"}, {-1, "-W-------"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    // Sets the fly flag first, so a ForwardMovement that failed to clear old flags would leave an
    // F in the word.
    display->StartFly(1);
    // No frame runs in this loop, so a trigger fired by one case would stay set and make the next
    // case pass without firing.
    animator->resetTrigger("Run");
    display->ForwardMovement(c.speed);
    EXPECT_EQ(flags(*display), c.flags);
    EXPECT_TRUE(animator->parameters().isTriggerSet("Run"));
    EXPECT_FLOAT_EQ(animator->getFloat("yDir"), c.speed);
  }
}

TEST_F(AnimatorDisplayTest, EachActionFiresItsTriggerSetsItsFloatAndOnlyItsFlag) {
  using Start = void (*)(AnimatorDisplay&, float);
  struct Case {
    Start start;
    const char* name;
    const char* flags;
  } cases[] = {{[](AnimatorDisplay& d, float i) { d.StartJump(i); }, "Jump", "---J-----"},
               {[](AnimatorDisplay& d, float i) { d.StartAttack(i); }, "Attack", "----A----"},
               {[](AnimatorDisplay& d, float i) { d.StartSlide(i); }, "Slide", "-----S---"},
               {[](AnimatorDisplay& d, float i) { d.StartDodge(i); }, "Dodge", "------D--"},
               {[](AnimatorDisplay& d, float i) { d.StartBlock(i); }, "Block", "-------B-"},
               {[](AnimatorDisplay& d, float i) { d.StartFly(i); }, "Fly", "--------F"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves the run flag set before each action, so the expected word also shows that the action
    // cleared it.
    display->ForwardMovement(2);
    c.start(*display, 0.75f);
    EXPECT_EQ(flags(*display), c.flags);
    EXPECT_TRUE(animator->parameters().isTriggerSet(c.name));
    // The float's name is the trigger's name plus "Float", as in "JumpFloat"; renaming one needs
    // the other renamed too.
    EXPECT_FLOAT_EQ(animator->getFloat(std::string(c.name) + "Float"), 0.75f);
  }
  // The cast holds only while the world's log sink is a RecordingLog. The assertion below stops
  // the test before back() is called on an empty list.
  auto& lines = static_cast<RecordingLog&>(w.rt.logSink()).lines;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "0.75") << "a dodge logs its value";
}

TEST_F(AnimatorDisplayTest, StartStateNamesTriggerAndFloatAndSetsNoFlag) {
  // Sets the idle flag, so the all-clear word below shows that StartState clears flags and does
  // not merely leave them alone.
  display->ForwardMovement(0);
  display->StartState("Jump", 0.5f);
  EXPECT_EQ(flags(*display), "---------");
  EXPECT_TRUE(animator->parameters().isTriggerSet("Jump"));
  EXPECT_FLOAT_EQ(animator->getFloat("JumpFloat"), 0.5f);
}

// A runner whose only state "Run" carries the gate; "Stop" leaves it for a state without one.
const bool gateTriggers = [] {
  // The initialiser runs before the tests do, so both names are known as triggers by the time the
  // fixture's graph uses them.
  declareAnimatorParameter("Go", ParameterKind::Trigger);
  declareAnimatorParameter("Stop", ParameterKind::Trigger);
  return true;
}();
struct GateTest : ::testing::Test {
  RunnerWorld w;
  Animator* animator = w.runner->add<Animator>();
  AnimationSystem* keys = w.runner->add<AnimationSystem>();
  TriggerCleaner* cleaner = w.runner->add<TriggerCleaner>();

  GateTest() {
    // The members exist before this body runs, so the cleaner can be given its driver here and
    // then listed in the Run state.
    cleaner->animationSystem = keys;
    animator->graph.states = {
        {"Idle", nullptr, 1, {}}, {"Run", nullptr, 1, {cleaner}}, {"Still", nullptr, 1, {}}};
    // Go leads from Idle to Run and Stop from Run to Still; nothing leads back, so each test can
    // pass through the gated state once.
    animator->graph.transitions = {{"Idle", "Run", {{"Go", ConditionTest::Trigger, 0}}},
                                   {"Run", "Still", {{"Stop", ConditionTest::Trigger, 0}}}};
  }
  // All keys go down before the single frame, so the driver meets them together. No key is
  // released here.
  void press(std::initializer_list<Key> ks) {
    for (Key k : ks) w.rt.input().keyDown(k);
    w.frame();
  }
  bool fired(const char* t) const { return animator->parameters().isTriggerSet(t); }
  // No transition in the graph uses these three triggers, so once fired they stay set until they
  // are reset here.
  void clear() {
    for (const char* t : {"Attack", "Jump", "Slide"}) animator->resetTrigger(t);
  }
};

TEST_F(GateTest, KeysFireOnlyWhileAGatedStateIsActive) {
  w.frame();
  press({Key::Space, Key::Up, Key::Down});
  EXPECT_FALSE(fired("Attack") || fired("Jump") || fired("Slide")) << "closed before the first gated state";
  EXPECT_FALSE(keys->canDoAction);

  animator->setTrigger("Go");
  w.frame();
  // The gate must open in the same frame that takes the Go transition; the checks below mean
  // nothing if it did not.
  ASSERT_TRUE(keys->canDoAction);
  for (const char* f : {"AttackFloat", "JumpFloat", "SlideFloat"}) {
    float v = animator->getFloat(f);
    EXPECT_TRUE(v >= 0 && v <= 1) << f << " " << v;
  }
  // One draw shared by the floats would make these two equal.
  EXPECT_NE(animator->getFloat("AttackFloat"), animator->getFloat("JumpFloat")) << "a fresh draw for each";
  press({Key::Space, Key::Up, Key::Down});
  EXPECT_TRUE(fired("Attack") && fired("Jump") && fired("Slide")) << "all three in one frame";

  animator->setTrigger("Stop");
  w.frame();
  EXPECT_FALSE(keys->canDoAction) << "leaving the state closes the gate";
  // Jump is still set from the press above, so without this the last check would fail even with
  // the gate closed.
  clear();
  press({Key::Up});
  EXPECT_FALSE(fired("Jump"));
}

TEST_F(GateTest, PastFiftyTheTestRunnerLoopsBackOnlyWhileActionsAreAllowed) {
  w.frame();
  // x is 1 so that the jump back to the origin shows in x as well as z.
  w.runner->setPosition({1, 0, 50.5f});
  w.frame();
  EXPECT_FLOAT_EQ(w.runner->position().z, 50.5f);
  animator->setTrigger("Go");
  w.frame();
  // The first frame enters Run and opens the gate; this one gives the driver a frame that begins
  // with it open.
  w.frame();
  EXPECT_EQ(w.runner->position(), (Vec3{0, 0, 0}));
}

TEST_F(GateTest, ALevelsPlayerRunsOnPastFiftyToItsFinish) {
  LevelManager* levels = w.rt.createObject("LevelManager")->add<LevelManager>();
  levels->player = w.runner;
  animator->setTrigger("Go");
  w.frame();
  // With the gate known to be open, the unchanged position below must come from the runner being a
  // level's player.
  ASSERT_TRUE(keys->canDoAction);
  w.runner->setPosition({1, 0, 120});
  w.frame();
  EXPECT_EQ(w.runner->position(), (Vec3{1, 0, 120}));
}

TEST_F(GateTest, ACleanerWithoutItsDriverDoesNothing) {
  // Run is still entered with this null driver, so the cleaner has to get through both frames
  // without it.
  cleaner->animationSystem = nullptr;
  animator->setTrigger("Go");
  w.frame();
  w.frame();
  EXPECT_FALSE(keys->canDoAction);
}

}  // namespace
}  // namespace rd
