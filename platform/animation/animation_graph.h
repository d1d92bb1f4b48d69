// animation_graph.h — an animator's parameters and its small state graph, as plain logic.
//
// Parameters are named values that game code sets and transitions test: triggers (set until a
// transition uses them up or they are reset), booleans and floats. A parameter exists once it is
// first set; reading one that was never set gives false / 0. The graph has states (each plays one
// clip at its own speed) and transitions between them; the first state is entered when the graph
// starts. At each update the first transition whose conditions all hold is taken (one per update):
// its triggers are used up, the new state starts at time 0, and the old one fades out over the
// transition's blend time.
//
//   AnimatorGraph g;
//   g.states = {{"Idle", findClip("idle"), 1, {}}, {"Sad", findClip("sad"), 1, {}}};
//   g.transitions = {{"", "Sad", {{"Sad", ConditionTest::Trigger, 0}}, false, 0.5f}};  // from any state
//   StateGraph sg;
//   AnimatorParameters p;
//   sg.start(g);                                   // enters Idle
//   p.setTrigger("Sad");
//   StateGraph::Change c = sg.update(g, p, dt);    // c.exited == 0, c.entered == 1
//
// This header knows nothing of objects: platform/animation/animation.h binds the clips to bones, poses them
// and tells the states' behaviours. Errors: transitions naming missing states never fire (content
// loading reports them first, platform/animation/animation.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/core/ref.h"

namespace rd {

class Behaviour;

// The parameters that game code sets and graphs test, each declared once with its kind (the game's
// list: content/recipes/animator_parameters.cpp). A graph's condition must name a declared
// parameter whose kind suits its test (content loading reports it); code that sets or reads an
// undeclared one, or one of another kind, is asserted in debug builds (platform/animation/animation.h).
enum class ParameterKind { Trigger, Bool, Float };
// Declaring a name again with another kind is a programmer error (asserted).
void declareAnimatorParameter(std::string name, ParameterKind kind);
// The declared kind of name; nullopt for an undeclared name.
std::optional<ParameterKind> animatorParameterKind(std::string_view name);
std::vector<std::string> animatorParameterNames();  // in name order, for messages

class AnimatorParameters {
 public:
  void setTrigger(std::string_view name) { entry(name).triggered = true; }
  void resetTrigger(std::string_view name) { entry(name).triggered = false; }
  bool isTriggerSet(std::string_view name) const;
  void setBool(std::string_view name, bool value) { entry(name).value = value ? 1.0f : 0.0f; }
  bool getBool(std::string_view name) const { return getFloat(name) != 0; }
  void setFloat(std::string_view name, float value) { entry(name).value = value; }
  float getFloat(std::string_view name) const;

 private:
  struct Entry {
    std::string name;
    float value = 0;
    bool triggered = false;
  };
  Entry& entry(std::string_view name);
  const Entry* find(std::string_view name) const;
  std::vector<Entry> entries_;  // a handful per animator: a scan is the fastest lookup
};

enum class ConditionTest { Trigger, IsTrue, IsFalse, Greater, Less };

struct AnimatorCondition {
  std::string parameter;
  ConditionTest test = ConditionTest::Trigger;
  float value = 0;  // the threshold of Greater and Less
};

struct AnimatorTransition {
  std::string from;  // a state's name; empty: from any state but the target itself
  std::string to;
  std::vector<AnimatorCondition> conditions;  // all must hold
  bool atEnd = false;                         // also wait until the state's clip has played through once
  float blend = 0.15f;                        // seconds over which the old state fades out
};

struct AnimatorState {
  std::string name;
  const AnimationClip* clip = nullptr;     // nullptr: the state holds the bones at their rest pose
  float speed = 1;                         // times the animator's playback speed
  std::vector<Ref<Behaviour>> behaviours;  // told when the state is entered and left
};

struct AnimatorGraph {
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int find(std::string_view state) const;  // -1 when missing
};

class StateGraph {
 public:
  struct Change {
    int exited = -1, entered = -1;  // state indices; -1: none
    bool any() const { return entered >= 0; }
  };

  // Enters the first state at time 0 (nothing when the graph has no states).
  Change start(const AnimatorGraph& graph);
  // Takes the first transition that holds, then moves time on by dt (already scaled by the
  // animator's playback speed; the state's own speed is applied here).
  Change update(const AnimatorGraph& graph, AnimatorParameters& params, float dt);

  int current() const { return current_; }
  float time() const { return time_; }  // seconds of clip time the current state has played
  // The state fading out (-1 when none), its clip time, and the weight of the current state (1:
  // the fade is over).
  int previous() const { return previous_; }
  float previousTime() const { return previousTime_; }
  float blendWeight() const { return blendDuration_ > 0 ? clamp01(blendElapsed_ / blendDuration_) : 1; }

 private:
  bool holds(const AnimatorGraph& graph, const AnimatorTransition& t, const AnimatorParameters& params) const;

  int current_ = -1, previous_ = -1;
  float time_ = 0, previousTime_ = 0;
  float blendElapsed_ = 0, blendDuration_ = 0;
};

}  // namespace rd
