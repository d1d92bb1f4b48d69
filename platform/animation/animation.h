// animation.h — animators: keyframed clips on bone objects, parameters by name, a small state
// graph with enter / exit notifications, and humanoid IK (hand goals and look-at).
//
// An Animator sits on a character's root object (or on any object whose own transform a clip
// moves, like the timing bar's stick). At its first update it finds its bones among its
// descendants by name: every object a clip track names, and the humanoid rig's bones
// (platform/animation/skeleton.h). Each frame, in the frame's animation step:
//   1. the state graph takes a transition if one holds and moves time on by the frame's scaled
//      time x `speed` (0 freezes the pose); behaviours listed on a state hear onStateEnter /
//      onStateExit (platform/core/behaviour.h);
//   2. every bone gets the clip pose: the state's clip, cross-faded with the state it left, and
//      the bone's rest pose (its local pose at the first update) for what the clip does not move;
//   3. the behaviours on the animator's object get onIKPass(animator): they request hand goals and
//      a look-at here (requests last for this pass only);
//   4. the IK solve (platform/animation/ik.h): the look-at turns spine, chest, neck and head towards the
//      point, then each hand with a goal is pulled onto it by its two-bone arm, the elbow bending
//      out, down and back. The solve waits until something reads or writes a bone it turns (or
//      one of their subtrees' world poses: a renderer, a ring in the hand) and is dropped when the
//      next clip pose comes first; the goals and the root's pose are the ones of this pass.
//
//   auto* anim = character->get<Animator>();
//   anim->setTrigger("Sad");                               // the graph takes it at the next update
//   void onIKPass(Animator& a) override {                  // in a behaviour on the character
//     a.setHandPosition(IkHand::Right, marker->position());
//     a.setHandPositionWeight(IkHand::Right, 1);
//     a.setLookAtPosition(ring->position());
//     a.setLookAtWeights(0.5f, 0, 1, 0, 0.5f);
//   }
//
// In content:
//   {"type": "Animator", "speed": 1, "graph": {
//     "states": [{"name": "Idle", "clip": "idle"},
//                {"name": "Sad", "clip": "sad", "speed": 0.8, "behaviours": [{"ref": "", "type":
//                "SadSound"}]}],
//     "transitions": [{"from": "Idle", "to": "Sad", "blend": 0.5,
//                      "conditions": [{"parameter": "Sad", "test": "trigger"}]}]}}
// Condition tests: "trigger", "true", "false", "greater" and "less" (with "value"). A transition
// without "from" leaves any state but its target; "atEnd": true waits for the clip to play through.
//
// Not here: clip data and recipes (platform/animation/animation_clip.h), the graph's rules
// (platform/animation/animation_graph.h), the solvers (platform/animation/ik.h), drawing skinned
// meshes (platform/render/render.h). Errors: content naming an unknown clip, state or condition test, or
// an undeclared parameter or one of a kind its test cannot read (declareAnimatorParameter), is a load error
// naming the field; game code setting or reading an undeclared parameter is asserted in debug builds.
// Parameters that no transition reads are kept and ignored. A missing bone
// leaves its track or its IK chain out; IK chains are used only where each bone is the parent of the next.
// Bones are expected to be unscaled.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animation_graph.h"
#include "platform/animation/ik.h"
#include "platform/core/assert.h"
#include "platform/core/reflect_fwd.h"
#include "platform/core/scene.h"

namespace rd {

// What a state's behaviours are told on enter and exit.
struct AnimatorStateInfo {
  std::string name;
  int index = -1;            // in the graph's states; -1: no state
  float normalizedTime = 0;  // clip time / clip length of the state's play so far (counts on past 1)
  float length = 0;          // seconds of the state's clip; 0 without one
};

enum class IkHand { Left, Right };

template <>
struct Codec<const AnimationClip*> {
  static void read(const Json& j, const AnimationClip*& v, ReadContext& ctx);
  static Json write(const AnimationClip* const& v, WriteContext&);
};
RD_DECLARE_FIELD_CODEC(const AnimationClip*)
template <>
struct Codec<AnimatorGraph> {
  static void read(const Json& j, AnimatorGraph& v, ReadContext& ctx);
  static Json write(const AnimatorGraph& v, WriteContext& ctx);
};
RD_DECLARE_FIELD_CODEC(AnimatorGraph)

class Animator : public Component, private PendingPose {
 public:
  float speed = 1;      // playback speed; 0 freezes the pose; reading it gives what was set
  AnimatorGraph graph;  // read at the first update; a clone starts its graph afresh

  // ---- parameters ----
  // Each name must be declared with the kind its call uses (declareAnimatorParameter; asserted).
  void setTrigger(std::string_view name) { params_.setTrigger(declared(name, ParameterKind::Trigger)); }
  void resetTrigger(std::string_view name) { params_.resetTrigger(declared(name, ParameterKind::Trigger)); }
  void setBool(std::string_view name, bool value) {
    params_.setBool(declared(name, ParameterKind::Bool), value);
  }
  bool getBool(std::string_view name) const { return params_.getBool(declared(name, ParameterKind::Bool)); }
  void setFloat(std::string_view name, float value) {
    params_.setFloat(declared(name, ParameterKind::Float), value);
  }
  float getFloat(std::string_view name) const {
    return params_.getFloat(declared(name, ParameterKind::Float));
  }
  const AnimatorParameters& parameters() const { return params_; }

  // The current state (index -1 before the first update or without states).
  AnimatorStateInfo stateInfo() const;
  // Seconds of clip time the current state has played (before its clip wraps), as last posed.
  float stateTime() const { return states_.time(); }
  // A bone found at the first update by name ("" is this object), or nullptr.
  Object* bone(std::string_view name) const;

  // ---- IK requests: during onIKPass; positions and rotations in world space ----
  void setHandPosition(IkHand hand, Vec3 position) { goal(hand).position = position; }
  void setHandPositionWeight(IkHand hand, float weight) { goal(hand).positionWeight = weight; }
  void setHandRotation(IkHand hand, Quat rotation) { goal(hand).rotation = rotation; }
  void setHandRotationWeight(IkHand hand, float weight) { goal(hand).rotationWeight = weight; }
  void setLookAtPosition(Vec3 position) { lookAt_.position = position; }
  void setLookAtWeights(float weight, float body = 0, float head = 1, float eyes = 0, float clamp = 0.5f);
  // What this pass requested so far (all weights 0 when nothing was).
  const HandGoal& handGoal(IkHand hand) const { return hands_[size_t(hand)]; }
  const LookAtGoal& lookAtGoal() const { return lookAt_; }

  // ---- driven by the animation facility, once per frame ----
  // Steps 1 and 2 above: the state graph and the clip pose.
  void advance(float dt);
  // Steps 3 and 4: the IK pass callbacks, then the solve.
  void ikPass();

  ~Animator() override;
  void attached() override;
  void detached() override;
  static void describe(TypeBuilder<Animator>& t);

 private:
  static std::string_view declared(std::string_view name, [[maybe_unused]] ParameterKind kind) {
    RD_ASSERT(animatorParameterKind(name) == kind &&
              "an undeclared animator parameter, or one of another kind");
    return name;
  }

  struct Bone {
    std::string name;
    Ref<Object> object;
    IkJoint rest;  // local pose at the first update
  };
  // The humanoid chains: spine, chest, neck, head; then each arm's upper arm, lower arm, hand.
  static constexpr size_t kRigBones = 10;
  enum class Chain { Look, LeftArm, RightArm };

  HandGoal& goal(IkHand hand) { return hands_[size_t(hand)]; }
  void bind();
  int boneSlot(const std::string& name);
  void notify(StateGraph::Change change);
  AnimatorStateInfo infoOf(int state, float time) const;
  void sampleInto(int state, float time, std::vector<IkJoint>& pose) const;
  void applyClipPose();
  template <size_t N>
  bool gather(const std::array<int, N>& slots, std::array<IkJoint, N>& chain, Quat& parentRotation) const;
  template <size_t N>
  void writeBack(const std::array<int, N>& slots, const std::array<IkJoint, N>& chain, Quat parentRotation);
  void oweClipPose();
  void oweSolve();
  void settle() override;
  void release();
  void releaseSolveHolds();
  void solve();

  AnimatorParameters params_;
  StateGraph states_;
  bool bound_ = false, started_ = false;
  std::vector<Bone> bones_;
  std::vector<std::vector<int>> trackBones_;  // [state][track]: index in bones_, -1 when missing
  std::array<int, kRigBones> rig_{};          // index in bones_, -1 when missing
  bool lookAtChain_ = false;
  std::array<bool, 2> armChain_{};
  std::vector<IkJoint> pose_, fading_;  // scratch poses, one joint per bone
  std::array<HandGoal, 2> hands_{};
  LookAtGoal lookAt_;
  Mat4 toRoot_;                          // world to the root's space, as of the root's pose version
  uint64_t toRootVersion_ = UINT64_MAX;  // none yet
  // The clip pose owed since the last update, the solve owed since the last IK pass (its goals, chains
  // and root rotation), and the objects held for them: every bone while the clip pose is owed.
  bool clipOwed_ = false, ikOwed_ = false, clipHeld_ = false;
  bool owedLook_ = false;
  std::array<bool, 2> owedHands_{};
  std::array<HandGoal, 2> owedHandGoals_{};
  LookAtGoal owedLookGoal_;
  Quat owedRootInverse_;
  std::vector<Ref<Object>> held_;
  std::array<std::vector<Ref<Object>>, 3>
      aboveChain_;  // [Chain]: what lies between the root and its first bone, bones aside
};

}  // namespace rd
