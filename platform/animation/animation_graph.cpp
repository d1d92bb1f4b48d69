/*
 * Keeps one program-wide table of declared parameter kinds, looks up an animator's parameter
 * values by name, and steps its state graph. StateGraph::start must come before update, which does
 * nothing while no state is current. An update tries the transitions in list order through holds,
 * switches on the first that passes and has an existing target, then moves the clip times and the
 * fade on. StateGraph keeps indices into the graph's states, so calls after start must be given
 * the same graph, with its states in the same order.
 */
#include "platform/animation/animation_graph.h"

#include <cmath>
#include <map>

#include "platform/core/assert.h"

namespace rd {

namespace {
// Filled at start-up, read-only afterwards: shared by every runtime.
std::map<std::string, ParameterKind, std::less<>>& declaredParameters() {
  // Built on first use, so declarations made by static initialisers elsewhere work in whatever
  // order they run. The transparent std::less lets find take a string_view without building a
  // string.
  static std::map<std::string, ParameterKind, std::less<>> d;
  return d;
}
}  // namespace

void declareAnimatorParameter(std::string name, ParameterKind kind) {
  // emplace leaves an existing entry alone, so repeating a declaration with the same kind is
  // harmless and the first kind stays.
  [[maybe_unused]] auto added = declaredParameters().emplace(std::move(name), kind);
  RD_ASSERT((added.second || added.first->second == kind) && "an animator parameter declared with two kinds");
}

std::optional<ParameterKind> animatorParameterKind(std::string_view name) {
  auto it = declaredParameters().find(name);
  if (it == declaredParameters().end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> animatorParameterNames() {
  std::vector<std::string> names;
  for (auto& [name, kind] : declaredParameters()) names.push_back(name);
  return names;
}

AnimatorParameters::Entry& AnimatorParameters::entry(std::string_view name) {
  for (Entry& e : entries_)
    if (e.name == name) return e;
  // A new entry starts at 0 and untriggered. push_back may move the entries, so a returned
  // reference holds only until the next name is added.
  entries_.push_back(Entry{std::string(name)});
  return entries_.back();
}

const AnimatorParameters::Entry* AnimatorParameters::find(std::string_view name) const {
  for (const Entry& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}

bool AnimatorParameters::isTriggerSet(std::string_view name) const {
  const Entry* e = find(name);
  return e && e->triggered;
}

float AnimatorParameters::getFloat(std::string_view name) const {
  const Entry* e = find(name);
  return e ? e->value : 0;
}

int AnimatorGraph::find(std::string_view state) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == state) return int(i);
  return -1;
}

StateGraph::Change StateGraph::start(const AnimatorGraph& graph) {
  *this = StateGraph{};
  if (graph.states.empty()) return {};
  current_ = 0;
  return {-1, 0};
}

bool StateGraph::holds(const AnimatorGraph& graph, const AnimatorTransition& t,
                       const AnimatorParameters& p) const {
  const AnimatorState& here = graph.states[size_t(current_)];
  // An empty source skips the target itself, or the state would restart while the conditions held.
  // A transition that names its own target as source may restart it.
  if (t.from.empty() ? t.to == here.name : t.from != here.name) return false;
  // time_ counts clip seconds with the state's speed applied: a 2 second clip at speed 0.5 holds
  // this back for 4 seconds of dt. A state without a clip passes at once.
  if (t.atEnd && time_ < (here.clip ? here.clip->length : 0)) return false;
  for (const AnimatorCondition& c : t.conditions) {
    switch (c.test) {
      case ConditionTest::Trigger:
        if (!p.isTriggerSet(c.parameter)) return false;
        break;
      case ConditionTest::IsTrue:
        if (!p.getBool(c.parameter)) return false;
        break;
      case ConditionTest::IsFalse:
        if (p.getBool(c.parameter)) return false;
        break;
      case ConditionTest::Greater:
        // Equality fails, and the negated form also turns down NaN.
        if (!(p.getFloat(c.parameter) > c.value)) return false;
        break;
      case ConditionTest::Less:
        if (!(p.getFloat(c.parameter) < c.value)) return false;
        break;
    }
  }
  return true;
}

StateGraph::Change StateGraph::update(const AnimatorGraph& graph, AnimatorParameters& params, float dt) {
  Change change;
  if (current_ < 0 || size_t(current_) >= graph.states.size()) return change;
  for (const AnimatorTransition& t : graph.transitions) {
    // The test first: it turns most transitions down at their source state, before a search by name.
    if (!holds(graph, t, params)) continue;
    int to = graph.find(t.to);
    if (to < 0) continue;
    // Cleared only once the target is known to exist, so a transition to a missing state leaves
    // its triggers for later ones.
    for (const AnimatorCondition& c : t.conditions)
      if (c.test == ConditionTest::Trigger) params.resetTrigger(c.parameter);
    change = {current_, to};
    // A switch during a fade drops the state that was still fading out; only two states are ever
    // blended.
    previous_ = current_;
    previousTime_ = time_;
    current_ = to;
    time_ = 0;
    blendElapsed_ = 0;
    blendDuration_ = std::max(t.blend, 0.0f);
    break;
  }
  // The entered state moves on in the same update: with dt 0.1, speed 1 and blend 0.5 it ends at
  // time 0.1 and weight 0.2.
  time_ += dt * graph.states[size_t(current_)].speed;
  if (previous_ >= 0) {
    previousTime_ += dt * graph.states[size_t(previous_)].speed;
    blendElapsed_ += std::fabs(dt);  // a fade runs its course whichever way the clips play
    // With a blend of 0 this holds at once, so the old state is gone before update returns.
    if (blendElapsed_ >= blendDuration_) previous_ = -1;
  }
  return change;
}

}  // namespace rd
