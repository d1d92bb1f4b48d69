// The routine rules the game leans on, and the frame order around them.
#include <gtest/gtest.h>

#include "platform/core/behaviour.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {
namespace {

// Shorter than the 0.02 s physics step, so a frame may pass without any step; 6 frames make 0.1 s.
constexpr float kFrame = 1.0f / 60.0f;

// Logs every callback as tag plus event. note() writes through out without a check, so out must be
// set before the component is added: onCreate and onEnable already log.
struct Recorder : Behaviour {
  std::vector<std::string>* out = nullptr;
  std::string tag;
  void note(const std::string& s) { out->push_back(tag + s); }
  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void onFirstFrame() override { note("first"); }
  void onFrame() override { note("frame"); }
  void onPhysicsStep() override { note("step"); }
  void onLateFrame() override { note("late"); }
  void onDisable() override { note("disable"); }

  // name is taken by value because the coroutine keeps its own copy across the wait; a reference
  // to a temporary string would dangle by the time ":end" is noted. The tag is that of the object
  // whose member this is, whichever behaviour starts it.
  Routine Waits(float s, std::string name) {
    note(name + ":begin");
    co_await waitSeconds(s);
    note(name + ":end");
  }
  // Notes name0 inside start, then name1 and name2 one frame apart, so the highest number logged
  // tells how many times it was resumed.
  Routine Frames(std::string name) {
    for (int i = 0; i < 3; ++i) {
      note(name + std::to_string(i));
      co_await nextFrame();
    }
  }
};

struct RoutineTest : ::testing::Test {
  std::vector<std::string> log;  // outlives the runtime, whose teardown still calls onDisable
  Runtime rt;
  Recorder* make(const std::string& tag) {
    Object* o = rt.createObject(tag);
    auto* r = new Recorder;
    r->out = &log;
    r->tag = tag + ".";
    o->addComponent(std::unique_ptr<Component>(r));
    return r;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame(kFrame);
  }
  // Counts entries equal to s as a whole; a part such as ":end" matches nothing.
  int count(const std::string& s) const { return int(std::count(log.begin(), log.end(), s)); }
};

TEST_F(RoutineTest, FirstStepRunsInsideStartAndZeroWaitResumesNextFrame) {
  Recorder* r = make("a");
  log.clear();
  r->start(r->Waits(0, "w"));
  EXPECT_EQ(log, (std::vector<std::string>{"a.w:begin"}));
  frames(1);
  // The first frame runs onFirstFrame then onFrame; the zero wait is over in the next frame's routine pass.
  EXPECT_EQ(count("a.w:end"), 1);
  // If "a.frame" were missing, find would give log.end() and the comparison below would fail as
  // well.
  auto frame = std::find(log.begin(), log.end(), "a.frame");
  auto end = std::find(log.begin(), log.end(), "a.w:end");
  EXPECT_LT(frame, end) << "routines resume after every behaviour's onFrame";
}

// The waits are checked one frame short and then on the exact frame: 29 frames are about 0.483 s,
// 30 are 0.5 s. At half speed each frame adds 1/120 s, so the same wait takes 60.
TEST_F(RoutineTest, SecondsWaitCountsScaledTime) {
  Recorder* r = make("a");
  r->start(r->Waits(0.5f, "w"));
  frames(29);
  EXPECT_EQ(count("a.w:end"), 0);
  frames(1);
  EXPECT_EQ(count("a.w:end"), 1) << "0.5 s is 30 frames of 1/60 s";

  rt.time().timeScale = 0.5f;  // a slower game doubles every wait
  r->start(r->Waits(0.5f, "slow"));
  frames(59);
  EXPECT_EQ(count("a.slow:end"), 0);
  frames(1);
  EXPECT_EQ(count("a.slow:end"), 1);
}

// The starts alternate b, a, b although a was created first, so resuming by creation order or
// grouped by behaviour would give another log. 12 frames are 0.2 s.
TEST_F(RoutineTest, RoutinesWakingTogetherResumeInStartOrder) {
  Recorder* a = make("a");
  Recorder* b = make("b");
  b->start(b->Waits(0.2f, "1"));
  a->start(a->Waits(0.2f, "2"));
  b->start(b->Waits(0.2f, "3"));
  log.clear();
  frames(12);
  std::vector<std::string> ends;
  for (auto& l : log)
    if (l.find(":end") != std::string::npos) ends.push_back(l);
  EXPECT_EQ(ends, (std::vector<std::string>{"b.1:end", "a.2:end", "b.3:end"}));
}

// The behaviour that start is called on owns the routine. The entry still reads "a.onB:end", since
// note runs on a; 10 frames outlast the 0.1 s wait.
TEST_F(RoutineTest, StopAllStopsOnlyTheRoutinesThisBehaviourStarted) {
  Recorder* a = make("a");
  Recorder* b = make("b");
  // b runs a's member routine: it belongs to b, so a's stopAll leaves it alone.
  b->start(a->Waits(0.1f, "onB"));
  a->start(a->Waits(0.1f, "onA"));
  a->stopAllRoutines();
  frames(10);
  EXPECT_EQ(count("a.onB:end"), 1);
  EXPECT_EQ(count("a.onA:end"), 0);
}

// All three routines log their 0 inside start. Deactivating a stops x at once, while b lives to
// the end of the next frame and so still reaches y1. z was started by c, which stays alive, but it
// runs on b's members and must not resume once b is gone.
TEST_F(RoutineTest, DeactivationAndDestructionStopRoutines) {
  Recorder* a = make("a");
  Recorder* b = make("b");
  Recorder* c = make("c");
  a->start(a->Frames("x"));
  b->start(b->Frames("y"));
  c->start(b->Frames("z"));  // b's member, started by c
  a->object().setActive(false);
  rt.destroy(&b->object());
  frames(5);
  // Frames are run again after reactivation to show that x stays stopped instead of picking up at
  // x1.
  a->object().setActive(true);
  frames(5);
  EXPECT_EQ(count("a.x0"), 1);
  EXPECT_EQ(count("a.x1"), 0) << "a deactivated routine never comes back";
  EXPECT_EQ(count("b.y1"), 1) << "destruction takes effect at the end of the frame";
  EXPECT_EQ(count("b.y2"), 0);
  EXPECT_EQ(count("b.z2"), 0) << "a routine ends with the behaviour whose member it is";
  EXPECT_EQ(count("a.disable"), 1);
}

// Covers both ways to wait for a routine: awaiting Child() directly, and starting it on its own
// and waiting on its reference. Each child takes 0.1 s, one after the other, so 30 frames (0.5 s)
// leave room for both.
TEST_F(RoutineTest, NestedRoutineAndWaitFor) {
  struct Nester : Behaviour {
    std::vector<std::string>* out;
    Routine Child() {
      co_await waitSeconds(0.1f);
      out->push_back("child done");
    }
    Routine Parent() {
      co_await Child();
      out->push_back("parent after child");
      RoutineRef r = start(Child());
      co_await waitFor(r);
      out->push_back("parent after waitFor");
    }
  };
  Object* o = rt.createObject("n");
  auto* n = o->add<Nester>();
  // out has no initial value, so it is set before the routine starts.
  n->out = &log;
  n->start(n->Parent());
  frames(30);
  EXPECT_EQ(log, (std::vector<std::string>{"child done", "parent after child", "child done",
                                           "parent after waitFor"}));
}

TEST_F(RoutineTest, FrameOrderAndPhysicsSteps) {
  struct Stepper : Behaviour {
    std::vector<std::string>* out;
    Routine Steps() {
      for (;;) {
        co_await nextPhysicsStep();
        out->push_back("after step");
      }
    }
  };
  make("a");
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a.create", "a.enable", "a.first", "a.frame", "a.late"}))
      << "1/60 s does not yet cover a 0.02 s step";
  log.clear();
  frames(5);  // 6/60 s = 0.1 s: five steps in all
  EXPECT_EQ(count("a.step"), 5);
  EXPECT_EQ(rt.physicsSteps(), 5u);

  Object* o = rt.createObject("s");
  auto* s = o->add<Stepper>();
  s->out = &log;
  // Runs only as far as the first nextPhysicsStep, so nothing is logged until a step happens.
  s->start(s->Steps());
  log.clear();
  frames(3);  // 0.05 s more: two steps (0.12, 0.14)
  std::vector<std::string> steps;
  // Frame and late entries are dropped; what remains shows that the routine resumes after each
  // step, not once per frame after both.
  for (auto& l : log)
    if (l == "a.step" || l == "after step") steps.push_back(l);
  EXPECT_EQ(steps, (std::vector<std::string>{"a.step", "after step", "a.step", "after step"}));
}

// Registered types are called only for the frame callbacks they define, their bases' included.
struct PassFrame : Behaviour {
  std::vector<std::string>* out = nullptr;
  void onFrame() override { out->push_back(object().name + ".frame"); }
  static void describe(TypeBuilder<PassFrame>&) {}
};
struct PassFrameAndLate : PassFrame {
  void onLateFrame() override { out->push_back(object().name + ".late"); }
  // Each type declares its own describe, because the inherited one takes a builder for PassFrame.
  static void describe(TypeBuilder<PassFrameAndLate>&) {}
};
struct PassStep : Behaviour {
  std::vector<std::string>* out = nullptr;
  void onPhysicsStep() override { out->push_back(object().name + ".step"); }
  static void describe(TypeBuilder<PassStep>&) {}
};
// Its late frame only changes the picture.
struct PassPictureLate : PassFrameAndLate {
  // Only the late callback is marked; the inherited onFrame still runs where nothing is drawn.
  static void describe(TypeBuilder<PassPictureLate>& t) { t.pictureOnly(kLateFrameCallback); }
};
RD_COMPONENT(PassFrame)
RD_COMPONENT(PassFrameAndLate)
RD_COMPONENT(PassStep)
RD_COMPONENT(PassPictureLate)

template <class T>
T* addPassTester(Runtime& rt, const char* name, std::vector<std::string>& log) {
  // out is set after the component is added, which works because these types log only from frame
  // callbacks, not from onCreate or onEnable.
  auto* b = rt.createObject(name)->add<T>();
  b->out = &log;
  return b;
}

// Each pass goes through all its behaviours before the next pass begins, with physics steps ahead
// of frames and frames ahead of late frames. c defines only a step, so it never shows up in the
// other two.
TEST_F(RoutineTest, PassesCallWhatEachTypeDefinesInCreationOrderAcrossDestruction) {
  auto* a = addPassTester<PassFrame>(rt, "a", log);
  auto* b = addPassTester<PassFrameAndLate>(rt, "b", log);
  addPassTester<PassStep>(rt, "c", log);
  auto* d = addPassTester<PassFrameAndLate>(rt, "d", log);
  frames(2);  // 2/60 s: one physics step, in the second frame
  EXPECT_EQ(log, (std::vector<std::string>{"a.frame", "b.frame", "d.frame", "b.late", "d.late", "c.step",
                                           "a.frame", "b.frame", "d.frame", "b.late", "d.late"}));
  rt.destroy(&a->object());
  rt.destroy(&b->object());
  frames(1);  // still called this frame: destruction comes at its end
  log.clear();
  addPassTester<PassFrameAndLate>(rt, "e", log);
  addPassTester<PassStep>(rt, "f", log);
  frames(1);  // one step in every frame from the second to the sixth
  EXPECT_EQ(log, (std::vector<std::string>{"c.step", "f.step", "d.frame", "e.frame", "d.late", "e.late"}));
  // d moved up in the lists when the gaps closed: it must leave from where it is now.
  rt.destroy(&d->object());
  // d still runs in this frame, so the log is cleared after it and the following frame is the one
  // compared.
  frames(1);
  log.clear();
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"c.step", "f.step", "e.frame", "e.late"}));
}

// Both runtimes get the same PassPictureLate. Only the undrawn one skips its late frame, while q,
// whose late frame is not marked, keeps its own there.
TEST_F(RoutineTest, PictureOnlyCallbacksAreLeftOutOnlyWhereNothingIsEverDrawn) {
  std::vector<std::string> undrawnLog;
  Runtime undrawn;
  undrawn.setNeverDrawn();
  addPassTester<PassPictureLate>(rt, "p", log);
  addPassTester<PassPictureLate>(undrawn, "p", undrawnLog);
  addPassTester<PassFrameAndLate>(undrawn, "q", undrawnLog);
  rt.frame(kFrame);
  undrawn.frame(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"p.frame", "p.late"}));
  EXPECT_EQ(undrawnLog, (std::vector<std::string>{"p.frame", "q.frame", "q.late"}));
}

TEST_F(RoutineTest, BehavioursCreatedInFirstFrameStartTheSameFrame) {
  struct Spawner : Behaviour {
    std::vector<std::string>* out;
    void onFirstFrame() override {
      // out and tag are filled in before the move: r is empty afterwards, and the child logs
      // through out as soon as it is created.
      auto r = std::make_unique<Recorder>();
      r->out = out;
      r->tag = "child.";
      createObject("child")->addComponent(std::move(r));
    }
  };
  auto* s = rt.createObject("spawner")->add<Spawner>();
  s->out = &log;
  frames(1);
  EXPECT_EQ(count("child.first"), 1);
  EXPECT_EQ(count("child.frame"), 1);
}

}  // namespace
}  // namespace rd
