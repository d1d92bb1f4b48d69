// Animators: clip sampling, the state graph's conditions, enter / exit notifications, playback
// speed, and the graph as content (loading, errors, cloning).
//
// Index of this file:
//   [SECTION] AnimClip
//   [SECTION] AnimGraph
//   [SECTION] AnimatorFixture
//   [SECTION] AnimContent
//   [SECTION] AnimParameters
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "platform/animation/animation.h"
#include "platform/core/assert.h"
#include "platform/core/behaviour.h"
#include "platform/core/content.h"
#include "platform/core/runtime.h"
#include "tests/content_dir.h"

namespace rd {
namespace {

// [SECTION] AnimClip
TEST(AnimClip, TracksInterpolateBetweenKeysAndHoldOutside) {
  AnimationClip c;
  c.length = 2;
  // The order of these calls sets the track indices used in the cases: rotation is track 0,
  // position is track 1.
  c.rotation("a", {{0, {0, 0, 0}}, {1, {100, 0, 0}}, {2, {-20, 0, 0}}}, Interpolation::Linear)
      .position("a", {{0, {0, 0, 0}}, {1, {0, 10, 0}}}, Interpolation::Smooth);
  // Halfway between the keys 100 and -20 the linear track gives 40. The smooth track follows 3t² -
  // 2t³, which at 0.25 is 0.1875 - 0.03125 = 0.15625 of the way to 10. Times before the first key
  // or after the last one hold that key's value.
  struct Case {
    size_t track;
    float t, expected;
  } cases[] = {{0, -1, 0},
               {0, 0.25f, 25},
               {0, 1, 100},
               {0, 1.5f, 40},
               {0, 3, -20},
               {1, 0.5f, 5},
               {1, 0.25f, 10 * 0.15625f},
               {1, 2, 10}};
  for (const Case& k : cases) {
    Vec3 v = c.tracks[k.track].sample(k.t);
    // Each track moves along a single axis, the rotation on x and the position on y, so one number
    // per case is enough.
    EXPECT_NEAR(k.track == 0 ? v.x : v.y, k.expected, 1e-4f) << "track " << k.track << " at " << k.t;
  }
  // A looping clip of 2 s wraps 4.5 to 0.5; once looping is off, the same time stays at the clip's
  // end.
  EXPECT_NEAR(c.clipTime(4.5f), 0.5f, 1e-5f);
  c.loop = false;
  EXPECT_EQ(c.clipTime(4.5f), 2);
}

// One condition, the parameter change made before the update, and whether the transition should
// then be taken. The setter is a plain function pointer, so its lambdas cannot capture anything.
struct GraphCase {
  const char* name;
  AnimatorCondition condition;
  void (*set)(AnimatorParameters&);
  bool fires;
};

// [SECTION] AnimGraph
TEST(AnimGraph, TransitionsFireWhenTheirConditionsHold) {
  // The cases that must not fire mark the edges: "greater" is strict, so 1 does not pass a limit
  // of 1; a bool that was never set does not count as true; and a comparison with a value that is
  // not a number is false.
  GraphCase cases[] = {
      {"trigger set",
       {"Go", ConditionTest::Trigger, 0},
       [](AnimatorParameters& p) { p.setTrigger("Go"); },
       true},
      {"trigger reset",
       {"Go", ConditionTest::Trigger, 0},
       [](AnimatorParameters& p) {
         // Set and then reset before the graph updates, so the update must find no trigger
         // waiting.
         p.setTrigger("Go");
         p.resetTrigger("Go");
       },
       false},
      {"bool true",
       {"On", ConditionTest::IsTrue, 0},
       [](AnimatorParameters& p) { p.setBool("On", true); },
       true},
      {"bool never set", {"On", ConditionTest::IsTrue, 0}, [](AnimatorParameters&) {}, false},
      {"bool false",
       {"On", ConditionTest::IsFalse, 0},
       [](AnimatorParameters& p) { p.setBool("On", false); },
       true},
      {"greater",
       {"yDir", ConditionTest::Greater, 1},
       [](AnimatorParameters& p) { p.setFloat("yDir", 1.5f); },
       true},
      {"not greater",
       {"yDir", ConditionTest::Greater, 1},
       [](AnimatorParameters& p) { p.setFloat("yDir", 1); },
       false},
      {"less",
       {"yDir", ConditionTest::Less, 0.1f},
       [](AnimatorParameters& p) { p.setFloat("yDir", 0); },
       true},
      {"less, not a number",
       {"yDir", ConditionTest::Less, 0.1f},
       [](AnimatorParameters& p) { p.setFloat("yDir", std::nanf("")); },
       false},
  };
  for (const GraphCase& c : cases) {
    AnimatorGraph g;
    g.states = {{"A", nullptr, 1, {}}, {"B", nullptr, 1, {}}};
    // Neither waiting for the end of a clip nor blending, so the condition alone decides whether
    // this one update changes the state.
    g.transitions = {{"A", "B", {c.condition}, false, 0}};
    StateGraph sg;
    AnimatorParameters p;
    // Starting enters the first state in the list, A at index 0. A taken transition therefore
    // shows as index 1.
    sg.start(g);
    c.set(p);
    StateGraph::Change change = sg.update(g, p, 0.1f);
    EXPECT_EQ(sg.current(), c.fires ? 1 : 0) << c.name;
    EXPECT_EQ(change.any(), c.fires) << c.name;
    // Holds for the whole table: the trigger was used up by the transition, reset beforehand, or
    // not set at all.
    EXPECT_FALSE(p.isTriggerSet("Go")) << c.name << ": a taken trigger is used up";
  }
}

TEST(AnimGraph, AtEndWaitsForTheClipFadesOverTheBlendAndAnyStateSkipsItsTarget) {
  AnimationClip once;
  once.length = 0.5f;
  once.loop = false;
  AnimatorGraph g;
  g.states = {{"Jump", &once, 2, {}}, {"Run", nullptr, 1, {}}};
  // No conditions, only the wait for the clip's end, followed by a fade of 0.2 s.
  g.transitions = {{"Jump", "Run", {}, true, 0.2f}};
  StateGraph sg;
  AnimatorParameters p;
  sg.start(g);
  sg.update(g, p, 0.2f);  // Jump plays at twice the speed: 0.4 of 0.5 s
  EXPECT_EQ(sg.current(), 0);
  // Reaching the end does not change the state within the same update; the transition is taken by
  // the next one.
  sg.update(g, p, 0.05f);  // 0.5: the end
  EXPECT_EQ(sg.current(), 0);
  // The update that takes the transition also advances the fade: 0.1 of 0.2 s gives a weight of
  // 0.5. Until the fade is over, the state being left stays available as the previous one.
  sg.update(g, p, 0.1f);
  ASSERT_EQ(sg.current(), 1);
  EXPECT_EQ(sg.previous(), 0);
  EXPECT_NEAR(sg.blendWeight(), 0.5f, 1e-5f);
  // The fade is complete: -1 means there is no previous state left to blend with, and the current
  // one has the full weight.
  sg.update(g, p, 0.1f);
  EXPECT_EQ(sg.previous(), -1);
  EXPECT_EQ(sg.blendWeight(), 1);

  // An empty source name stands for any state. With no conditions the transition would otherwise
  // hold on every update, so only the rule against entering the current state again keeps Run from
  // restarting.
  g.transitions = {{"", "Run", {}, false, 0}};
  EXPECT_FALSE(sg.update(g, p, 0.1f).any()) << "from any state, but not into itself again";
}

// Records what its states tell it.
struct StateListener : Behaviour {
  // Kept in the order the calls arrive, so the tests can check that an exit comes before the next
  // enter as well as how often each is heard.
  std::vector<std::string> heard;
  void onStateEnter(Animator&, const AnimatorStateInfo& s) override { heard.push_back("enter " + s.name); }
  void onStateExit(Animator&, const AnimatorStateInfo& s) override { heard.push_back("exit " + s.name); }
  // Nothing to describe: the type has no fields that content could set.
  static void describe(TypeBuilder<StateListener>&) {}
};
// The scenes written by the content tests below create this component by its type name.
RD_COMPONENT(StateListener)

// [SECTION] AnimatorFixture
struct AnimatorFixture : ::testing::Test {
  Runtime rt;
  Object* o = rt.createObject("o");
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame(1 / 60.0f);
  }
};

TEST_F(AnimatorFixture, TriggerMovesTheGraphAndEachStateHearsEnterAndExitOnce) {
  auto* listener = o->add<StateListener>();
  auto* animator = o->add<Animator>();
  // Both states report to the same listener, so a single list shows the order across the change.
  animator->graph.states = {{"Idle", findClip("idle"), 1, {listener}},
                            {"Sad", findClip("sad"), 1, {listener}}};
  // From any state, on the trigger, with a fade of half a second.
  animator->graph.transitions = {{"", "Sad", {{"Sad", ConditionTest::Trigger, 0}}, false, 0.5f}};
  frames(3);
  EXPECT_EQ(listener->heard, std::vector<std::string>{"enter Idle"});
  animator->setTrigger("Sad");
  // The target is the current state from the first frame of the fade, and the trigger is already
  // used up.
  frames(1);
  EXPECT_EQ(animator->stateInfo().name, "Sad");
  EXPECT_FALSE(animator->parameters().isTriggerSet("Sad"));
  // 40 frames are about 0.67 s, past the end of the 0.5 s fade, so a second exit or enter sent
  // when the fade finishes would be caught here.
  frames(40);
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"enter Idle", "exit Idle", "enter Sad"}));
  listener->setEnabled(false);
  animator->setTrigger("Sad");
  frames(2);
  EXPECT_EQ(listener->heard.size(), 3u)
      << "Sad does not re-enter itself, and a disabled listener hears nothing";
}

TEST_F(AnimatorFixture, SpeedZeroFreezesThePoseAndAnythingButANumberHoldsItToo) {
  auto* animator = o->add<Animator>();
  animator->graph.states = {{"Swing", findClip("stick_swing"), 1, {}}};
  frames(10);
  // Five frames at 140 degrees a second turn the object by about 11.7 degrees, well over the limit
  // of 5. This shows that the clip really moves it before the freeze is tested.
  Quat before = o->localRotation();
  frames(5);
  EXPECT_GT(angleBetween(o->localRotation(), before), 5.0f) << "swinging at 140 degrees a second";
  for (float stop : {0.0f, std::nanf(""), INFINITY}) {
    animator->speed = stop;
    // One frame at the new speed comes first; the pose it leaves is the one that has to hold.
    frames(1);
    Quat frozen = o->localRotation();
    frames(20);
    EXPECT_EQ(o->localRotation(), frozen);
    // A speed that is not a finite number must not work its way through the clip time into the
    // rotation.
    EXPECT_TRUE(std::isfinite(frozen.w));
  }
  animator->speed = 0;
  EXPECT_EQ(animator->speed, 0) << "reads back what was set";
  // Playback has to resume after the zero, not-a-number and infinite speeds, so the clip time must
  // have survived them. At 280 degrees a second, 3 frames turn the object by 14 degrees.
  animator->speed = 2;
  Quat frozen = o->localRotation();
  frames(3);
  EXPECT_NEAR(angleBetween(o->localRotation(), frozen), 280.0f * 3 / 60, 0.5f) << "twice the speed";
}

// Animators playing one clip at one clip time share its sampling within a frame.
TEST_F(AnimatorFixture, AnimatorsOnOneClipKeepTheirOwnTimesAndSeeTheClipChange) {
  AnimationClip clip;
  clip.length = 2;
  // 90 degrees over 2 s, or 45 degrees a second. The empty track name applies the rotation to the
  // animator's own object.
  clip.rotation("", {{0, {0, 0, 0}}, {2, {90, 0, 0}}}, Interpolation::Linear);
  auto play = [&](Object* on) {
    auto* a = on->add<Animator>();
    // The state holds a pointer to the clip, not a copy, so the edit further down reaches the
    // animators that play it.
    a->graph.states = {{"Swing", &clip, 1, {}}};
    return a;
  };
  // The angle between the object's pose and the one its animator's time calls for. The normalized
  // time times the length gives the seconds played, which clipTime wraps into the clip; near zero
  // means the animator used its own time and not the other's.
  auto onClip = [&](Object* on, const Animator& a) {
    float t = clip.clipTime(a.stateInfo().normalizedTime * clip.length);
    return angleBetween(on->localRotation(), Quat::euler(clip.tracks[0].sample(t)));
  };
  Animator* early = play(o);
  // A head start of 30 frames, half a second, keeps the two 22.5 degrees apart. After the next 10
  // frames they stand at about 30 and 7.5 degrees.
  frames(30);
  Object* other = rt.createObject("other");
  Animator* late = play(other);
  frames(10);
  EXPECT_LT(onClip(o, *early), 0.01f);
  EXPECT_LT(onClip(other, *late), 0.01f);
  EXPECT_GT(angleBetween(o->localRotation(), other->localRotation()), 10.0f) << "half a second apart";

  // Paused, and alone on the clip, the clip time stays the same bits from frame to frame: an edit
  // must show all the same.
  late->setEnabled(false);
  early->speed = 0;
  frames(1);
  // Changes the end key in place, so neither the clip's address nor the clip time tells that
  // anything is different. A sample reused from the frame before would leave the object near 30
  // degrees, while the edited clip asks for about -30.
  clip.tracks[0].values[1] = {-90, 0, 0};
  frames(1);
  EXPECT_LT(onClip(o, *early), 0.01f);
  // Rules out a match with both rotations at rest.
  EXPECT_GT(angleBetween(o->localRotation(), Quat::identity()), 1.0f);
}

// ---- the graph as content ----

// A content folder holding one scene: an object with the given animator and a state listener.
struct ContentFolder : rd::testing::ContentDir {
  // Writes the scene and returns its name relative to the content folder, ready for loadScene. A
  // second call on the same folder replaces the first scene.
  std::string scene(const std::string& animator) const {
    // The animator's text goes in as it is, so it must be a complete JSON object. The listener
    // comes after it in the list, so a graph that refers to the listener points at a component
    // further on, and loading has to cope with that.
    write("s.json",
          R"({"objects": [{"name": "C", "components": [)" + animator + R"(, {"type": "StateListener"}]}]})");
    return "s.json";
  }
};

// [SECTION] AnimContent
TEST(AnimContent, GraphLoadsAndClonesWithItsStateBehaviours) {
  ContentFolder dir;
  Runtime rt{Services{.contentRoot = dir.root}};
  auto errors = rt.loadScene(dir.scene(R"({"type": "Animator", "speed": 0.5, "graph": {
      "states": [{"name": "Idle", "clip": "idle", "behaviours": [{"ref": "C", "type": "StateListener"}]},
                 {"name": "Run", "clip": null, "speed": 2}],
      "transitions": [{"to": "Run", "blend": 0.3, "conditions": [{"parameter": "yDir", "test": "greater", "value": 0.5}]}]}})"));
  // The message is evaluated only when the check fails, so errors[0] is not read from an empty
  // list.
  ASSERT_TRUE(errors.empty()) << errors[0];
  Object* c = rt.find("C");
  Animator* a = c->get<Animator>();
  EXPECT_EQ(a->speed, 0.5f);
  ASSERT_EQ(a->graph.states.size(), 2u);
  // The clip name resolves to the same clip object that findClip returns, so comparing pointers is
  // enough.
  EXPECT_EQ(a->graph.states[0].clip, findClip("idle"));
  EXPECT_EQ(a->graph.states[1].speed, 2);
  EXPECT_EQ(a->graph.transitions[0].conditions[0].test, ConditionTest::Greater);
  EXPECT_EQ(a->graph.states[0].behaviours[0].get(), c->get<StateListener>());

  // A reference from the graph to a component of the copied object has to be redirected to the
  // copy. Otherwise the copy's states would notify the original's listener.
  Object* copy = rt.instantiate(*c);
  Animator* b = copy->get<Animator>();
  ASSERT_EQ(b->graph.states.size(), 2u);
  EXPECT_EQ(b->graph.states[0].behaviours[0].get(), copy->get<StateListener>())
      << "the copy tells its own listener";
  EXPECT_EQ(b->graph.transitions[0].conditions[0].value, 0.5f);
}

TEST(AnimContent, BadGraphsAreLoadErrorsNamingWhatIsWrong) {
  // The message is looked for as a part of the error, so a case quotes only what matters; the one
  // for 'Sadd' stops before the list of known parameters.
  struct Case {
    const char* graph;
    const char* message;
  } cases[] = {
      {R"({"states": [{"name": "A", "clip": "no_such_clip"}]})", "unknown clip 'no_such_clip'"},
      {R"({"states": [{"name": "A"}], "transitions": [{"to": "B"}]})",
       "transition 0: \"to\" names no state ('B')"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "X", "to": "A"}]})",
       "\"from\" names no state ('X')"},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "state 1: a second state named 'A'"},
      {R"({"states": [{"clip": "idle"}]})", "state 0 needs a \"name\""},
      {R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "p", "test": "equal"}]}]})",
       "unknown test \"equal\""},
      {R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "Sadd"}]}]})",
       "transition 0 condition 0: unknown parameter 'Sadd' (known: "},
      {R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "yDir"}]}]})",
       "parameter 'yDir' is a float, which a \"trigger\" test cannot read"},
      {R"({"states": [{"name": "A", "loop": true}]})", "unknown key 'loop' in state 0"},
      {R"({"states": {"name": "A"}})", "expected \"states\" as a list"},
  };
  for (const Case& k : cases) {
    // A new folder and runtime for each case, so no object or error from an earlier one can affect
    // the result.
    ContentFolder dir;
    Runtime rt{Services{.contentRoot = dir.root}};
    // The added brace closes the animator object around the case's graph.
    auto errors = rt.loadScene(dir.scene(std::string(R"({"type": "Animator", "graph": )") + k.graph + "}"));
    ASSERT_FALSE(errors.empty()) << k.graph;
    EXPECT_NE(errors[0].find(k.message), std::string::npos) << errors[0];
    // The error must also lead to the place: the file, the object, then the component and its
    // field.
    EXPECT_NE(errors[0].find("s.json: C: Animator.graph"), std::string::npos) << errors[0];
    EXPECT_EQ(rt.find("C"), nullptr) << "nothing of a bad load is added";
  }
}

#ifndef NDEBUG  // release builds compile the check out
// The hook cannot reach the test's locals, so it passes the failed condition on through this
// string. Empty means that no assertion has failed since it was last cleared.
std::string g_failed;
// Returns to the caller, so the call under test runs on and the loop can go through several
// failing cases.
void recordFailure(const char* condition, const char*, int) { g_failed = condition; }

// [SECTION] AnimParameters
TEST(AnimParameters, CodeUsingAnUndeclaredParameterOrAnotherKindIsAnAssertedMistake) {
  // Kept so that the last line can put it back; otherwise failed assertions in later tests would
  // be recorded here and go unnoticed.
  AssertHook previous = setAssertHook(recordFailure);
  Runtime rt;
  Animator* a = rt.createObject("A")->add<Animator>();
  // A mistake is either a name that is not declared, such as "Sadd", or a declared name used as
  // the wrong kind: yDir is a float and Sad is a trigger. The first two cases show that correct
  // use stays silent.
  struct Case {
    const char* what;
    std::function<void()> call;
    bool fails;
  } cases[] = {
      {"a declared trigger", [&] { a->setTrigger("Sad"); }, false},
      {"a declared float", [&] { a->setFloat("yDir", 1); }, false},
      {"a misspelt trigger", [&] { a->setTrigger("Sadd"); }, true},
      {"a float fired as a trigger", [&] { a->setTrigger("yDir"); }, true},
      {"a trigger read as a float", [&] { (void)a->getFloat("Sad"); }, true},
  };
  for (const Case& c : cases) {
    // Without this, a failure recorded by one case would count for the cases after it.
    g_failed.clear();
    c.call();
    EXPECT_EQ(!g_failed.empty(), c.fails) << c.what << ": " << g_failed;
  }
  setAssertHook(previous);
}
#endif

}  // namespace
}  // namespace rd
