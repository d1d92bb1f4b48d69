// Content codecs of the animator: clips by recipe name, and the state graph (platform/animation/animation.h
// shows the format). The graph is read as one field so that its names can be checked together.
#include <algorithm>

#include "platform/animation/animation.h"
#include "platform/core/behaviour.h"
#include "platform/core/codec.h"
#include "platform/core/reflect.h"

namespace rd {
namespace {

// Converts an animator's state graph between content JSON and AnimatorGraph, and clip pointers to
// and from names. Reading goes down from the graph codec through the state, transition and
// condition readers, each passing on a label such as "transition 2 condition 0" so that a message
// tells where it arose. Problems go to ctx.error, and reading mostly carries on after one, so a
// single load can report several. Names are checked once what they refer to has been read:
// parameters after the condition's test, transition ends after the states. Writing leaves out some
// fields that carry no information.
constexpr std::pair<ConditionTest, const char*> kTests[] = {{ConditionTest::Trigger, "trigger"},
                                                            {ConditionTest::IsTrue, "true"},
                                                            {ConditionTest::IsFalse, "false"},
                                                            {ConditionTest::Greater, "greater"},
                                                            {ConditionTest::Less, "less"}};

// Inverse of the lookup in readCondition, over the same table. A new ConditionTest needs a row in
// kTests, or it is written as "trigger".
const char* testName(ConditionTest t) {
  for (auto& [test, name] : kTests)
    if (test == t) return name;
  return "trigger";
}

// Reports keys of j outside known; true when j is an object.
bool checkKeys(const Json& j, std::initializer_list<const char*> known, const std::string& what,
               ReadContext& ctx) {
  // Only a non-object stops the caller. An unknown key is reported and the known ones are still
  // read, so a misspelt "blnd" gives an error while "to" and "from" keep working.
  if (!j.is_object()) {
    ctx.error("expected " + what + " as an object, found " + jsonKind(j));
    return false;
  }
  // The init-capture is there because C++17 does not let a lambda capture a structured binding by
  // name.
  for (auto& [key, value] : j.items())
    if (std::none_of(known.begin(), known.end(), [&k = key](const char* n) { return k == n; })) {
      std::string list;
      for (const char* n : known) list += std::string(list.empty() ? "" : ", ") + n;
      ctx.error("unknown key '" + key + "' in " + what + " (known: " + list + ")");
    }
  return true;
}

// The kind of parameter each test reads.
ParameterKind kindTested(ConditionTest t) {
  // There is no default label, so compilers that warn about unhandled enumerators can point out a
  // new test that has no kind here.
  switch (t) {
    case ConditionTest::Trigger:
      return ParameterKind::Trigger;
    case ConditionTest::IsTrue:
    case ConditionTest::IsFalse:
      return ParameterKind::Bool;
    case ConditionTest::Greater:
    case ConditionTest::Less:
      break;
  }
  return ParameterKind::Float;
}

// The article is part of the text because checkParameter puts it straight after "is".
const char* kindName(ParameterKind k) {
  return k == ParameterKind::Trigger ? "a trigger" : k == ParameterKind::Bool ? "a boolean" : "a float";
}

// A condition names a declared parameter of the kind its test reads.
void checkParameter(const AnimatorCondition& c, const std::string& what, ReadContext& ctx) {
  // readCondition has already reported an empty name, so a second message is avoided.
  if (c.parameter.empty()) return;
  std::optional<ParameterKind> kind = animatorParameterKind(c.parameter);
  if (!kind) {
    std::string known;
    for (const std::string& n : animatorParameterNames()) known += (known.empty() ? "" : ", ") + n;
    ctx.error(what + ": unknown parameter '" + c.parameter + "' (known: " + known + ")");
  } else if (*kind != kindTested(c.test)) {
    ctx.error(what + ": parameter '" + c.parameter + "' is " + kindName(*kind) + ", which a \"" +
              testName(c.test) + "\" test cannot read");
  }
}

// A field missing from the JSON keeps the value the condition already had.
void readCondition(const Json& j, AnimatorCondition& c, const std::string& what, ReadContext& ctx) {
  if (!checkKeys(j, {"parameter", "test", "value"}, what, ctx)) return;
  if (j.contains("parameter")) Codec<std::string>::read(j["parameter"], c.parameter, ctx);
  if (c.parameter.empty()) ctx.error(what + " needs a \"parameter\"");
  if (j.contains("test")) {
    // A "test" that is not a string becomes "", which matches no row, so it ends in the same
    // unknown-test error; dump() shows what was really there.
    std::string name = j["test"].is_string() ? j["test"].get<std::string>() : "";
    auto it = std::find_if(std::begin(kTests), std::end(kTests), [&](auto& t) { return name == t.second; });
    if (it == std::end(kTests))
      ctx.error(what + ": unknown test " + j["test"].dump() + " (trigger, true, false, greater, less)");
    else
      c.test = it->first;
  }
  if (j.contains("value")) Codec<float>::read(j["value"], c.value, ctx);
  // Must come last, since it compares the parameter's kind with c.test. For example, "Sad"
  // declared as a trigger but tested with "greater" is reported as a trigger that a "greater" test
  // cannot read.
  checkParameter(c, what, ctx);
}

// Reads "from" and "to" as plain text; the graph codec checks them against the states after this
// returns.
void readTransition(const Json& j, AnimatorTransition& t, const std::string& what, ReadContext& ctx) {
  if (!checkKeys(j, {"from", "to", "conditions", "atEnd", "blend"}, what, ctx)) return;
  if (j.contains("from")) Codec<std::string>::read(j["from"], t.from, ctx);
  if (j.contains("to")) Codec<std::string>::read(j["to"], t.to, ctx);
  if (j.contains("atEnd")) Codec<bool>::read(j["atEnd"], t.atEnd, ctx);
  if (j.contains("blend")) Codec<float>::read(j["blend"], t.blend, ctx);
  // Without the key the condition list stays empty, which is accepted.
  if (!j.contains("conditions")) return;
  const Json& list = j["conditions"];
  if (!list.is_array()) return ctx.error(what + ": expected a list of conditions");
  t.conditions.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i)
    readCondition(list[i], t.conditions[i], what + " condition " + std::to_string(i), ctx);
}

void readState(const Json& j, AnimatorState& s, const std::string& what, ReadContext& ctx) {
  if (!checkKeys(j, {"name", "clip", "speed", "behaviours"}, what, ctx)) return;
  if (j.contains("name")) Codec<std::string>::read(j["name"], s.name, ctx);
  if (j.contains("clip")) Codec<const AnimationClip*>::read(j["clip"], s.clip, ctx);
  if (j.contains("speed")) Codec<float>::read(j["speed"], s.speed, ctx);
  if (j.contains("behaviours")) Codec<std::vector<Ref<Behaviour>>>::read(j["behaviours"], s.behaviours, ctx);
}

}  // namespace

void Codec<const AnimationClip*>::read(const Json& j, const AnimationClip*& v, ReadContext& ctx) {
  // Cleared first, so every failing path below leaves no clip rather than an old pointer. JSON
  // null is valid and means a state without a clip.
  v = nullptr;
  if (j.is_null()) return;
  if (!j.is_string()) return ctx.error("expected a clip recipe name, found " + jsonKind(j));
  // The registry owns the clip and never frees it, so the graph can keep the bare pointer. The
  // first lookup of a name also runs its recipe.
  v = findClip(j.get<std::string>());
  if (!v) {
    std::string known;
    for (const std::string& n : clipRecipeNames()) known += (known.empty() ? "" : ", ") + n;
    ctx.error("unknown clip '" + j.get<std::string>() + "' (known: " + known + ")");
  }
}

Json Codec<const AnimationClip*>::write(const AnimationClip* const& v, WriteContext&) {
  return v ? Json(v->name) : Json(nullptr);
}

void Codec<AnimatorGraph>::read(const Json& j, AnimatorGraph& v, ReadContext& ctx) {
  // Whatever graph v held is dropped, even when the JSON turns out to be unusable.
  v = {};
  if (!checkKeys(j, {"states", "transitions"}, "the graph", ctx)) return;
  // States come before transitions whatever their order in the JSON, because the checks on "to"
  // and "from" search v.states.
  if (j.contains("states")) {
    const Json& list = j["states"];
    if (!list.is_array()) return ctx.error("expected \"states\" as a list");
    v.states.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      std::string what = "state " + std::to_string(i);
      readState(list[i], v.states[i], what, ctx);
      if (v.states[i].name.empty())
        ctx.error(what + " needs a \"name\"");
      else if (v.find(v.states[i].name) != int(i))
        ctx.error(what + ": a second state named '" + v.states[i].name + "'");
    }
  }
  if (j.contains("transitions")) {
    const Json& list = j["transitions"];
    if (!list.is_array()) return ctx.error("expected \"transitions\" as a list");
    v.transitions.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      std::string what = "transition " + std::to_string(i);
      AnimatorTransition& t = v.transitions[i];
      readTransition(list[i], t, what, ctx);
      // Also catches a missing "to", which is left empty.
      if (v.find(t.to) < 0) ctx.error(what + ": \"to\" names no state ('" + t.to + "')");
      // An empty "from" is allowed: the transition then leaves any state but its target.
      if (!t.from.empty() && v.find(t.from) < 0)
        ctx.error(what + ": \"from\" names no state ('" + t.from + "')");
    }
  }
}

Json Codec<AnimatorGraph>::write(const AnimatorGraph& v, WriteContext& ctx) {
  Json states = Json::array(), transitions = Json::array();
  for (const AnimatorState& s : v.states) {
    Json js{{"name", s.name}, {"clip", Codec<const AnimationClip*>::write(s.clip, ctx)}, {"speed", s.speed}};
    // Left out when empty, as "from" is below; the reader treats a missing key the same way.
    if (!s.behaviours.empty())
      js["behaviours"] = Codec<std::vector<Ref<Behaviour>>>::write(s.behaviours, ctx);
    states.push_back(std::move(js));
  }
  for (const AnimatorTransition& t : v.transitions) {
    Json jt{{"to", t.to}, {"atEnd", t.atEnd}, {"blend", t.blend}};
    if (!t.from.empty()) jt["from"] = t.from;
    Json conditions = Json::array();
    for (const AnimatorCondition& c : t.conditions) {
      Json jc{{"parameter", c.parameter}, {"test", testName(c.test)}};
      // Only these two tests compare against a number, so a "value" given with another test is not
      // written back.
      if (c.test == ConditionTest::Greater || c.test == ConditionTest::Less) jc["value"] = c.value;
      conditions.push_back(std::move(jc));
    }
    jt["conditions"] = std::move(conditions);
    transitions.push_back(std::move(jt));
  }
  return Json{{"states", std::move(states)}, {"transitions", std::move(transitions)}};
}

// These pair with the RD_DECLARE_FIELD_CODEC lines in animation.h, one for each type.
RD_FIELD_CODEC(const AnimationClip*)
RD_FIELD_CODEC(AnimatorGraph)
}  // namespace rd
