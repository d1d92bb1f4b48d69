// Animator (platform/animation/animation.h) and the facility that runs every animator in the frame's
// animation step.
//
// Index of this file:
//   [SECTION] Rig and clip samples
//   [SECTION] The facility
//   [SECTION] Components
//   [SECTION] IK
#include "platform/animation/animation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/animation/skeleton.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {
namespace {

// [SECTION] Rig and clip samples
// Order of Animator::rig_.
enum RigBone {
  kSpine,
  kChest,
  kNeck,
  kHead,
  kLeftUpper,
  kLeftLower,
  kLeftHand,
  kRightUpper,
  kRightLower,
  kRightHand
};
// Indexed by RigBone: bind() puts the slot of the i-th name in rig_[i] and solve() reads rig_
// through the enum, so the two lists must keep one order.
constexpr const char* kRigNames[] = {humanoid::kSpine,    humanoid::kChest,         humanoid::kNeck,
                                     humanoid::kHead,     humanoid::kLeftUpperArm,  humanoid::kLeftLowerArm,
                                     humanoid::kLeftHand, humanoid::kRightUpperArm, humanoid::kRightLowerArm,
                                     humanoid::kRightHand};

// Where the elbows point, in the character's space: out, down and a little back.
constexpr Vec3 kRightElbowHint{0.5f, -1, -0.4f};
constexpr Vec3 kLeftElbowHint{-0.5f, -1, -0.4f};

// Depth-first: a child's whole subtree is searched before its next sibling, which decides the
// winner when a name occurs twice. The start object is not tested.
Object* findBelow(Object& o, std::string_view name) {
  for (Object* c : o.children()) {
    if (c->name == name) return c;
    if (Object* f = findBelow(*c, name)) return f;
  }
  return nullptr;
}

IkJoint localPose(const Object& o) { return {o.localPosition(), o.localRotation()}; }

// The pose of o in root's space (o below root).
IkJoint poseBelow(const Object& o, const Object& root) {
  IkJoint p = localPose(o);
  // Applies each ancestor's scale, rotation and offset on the way up, leaving out root's own. A
  // bone at (1, 0, 0) under an unrotated parent at (0, 2, 0) with scale 2 comes out at (2, 2, 0).
  for (const Object* a = o.parent(); a && a != &root; a = a->parent())
    p = {a->localPosition() + a->localRotation() * scale(a->localScale(), p.position),
         a->localRotation() * p.rotation};
  return p;
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Clips sampled in this animation step: animators that play one clip at the same clip time (the
// duel's two characters, started together) sample it once. Emptied at every step, so that a clip
// changed in between is sampled afresh; the entries keep their storage.
class ClipSamples {
 public:
  // Each track's value at clip time t: a rotation track's in .rotation, a position track's in .position.
  // Good until the next call.
  const std::vector<IkJoint>& at(const AnimationClip& clip, float t) {
    uint32_t bits;                        // the same bits sample the same: even -0 and +0 may not
    std::memcpy(&bits, &t, sizeof bits);  // (the web's libc++ has no std::bit_cast)
    // One entry per clip: a request at another time overwrites the clip's values, and a new entry
    // can move the others, so a returned reference cannot be kept.
    Entry* e = find(&clip);
    if (e && e->time == bits) return e->values;
    if (!e) e = find(nullptr);
    if (!e) e = &entries_.emplace_back();
    e->clip = &clip;
    e->time = bits;
    e->values.resize(clip.tracks.size());
    for (size_t k = 0; k < clip.tracks.size(); ++k) {
      const ClipTrack& track = clip.tracks[k];
      // Only the member for the track's channel is written. The other may hold what an earlier use
      // of the entry left there, so a reader must choose by channel too, as sampleInto() does.
      Vec3 v = track.sample(t);
      if (track.channel == ClipChannel::LocalRotation)
        e->values[k].rotation = Quat::euler(v);
      else
        e->values[k].position = v;
    }
    return e->values;
  }
  void clear() {
    for (Entry& e : entries_) e.clip = nullptr;
  }

 private:
  struct Entry {
    const AnimationClip* clip = nullptr;  // nullptr: free
    uint32_t time = 0;
    std::vector<IkJoint> values;
  };
  Entry* find(const AnimationClip* clip) {
    for (Entry& e : entries_)
      if (e.clip == clip) return &e;
    return nullptr;
  }
  std::vector<Entry> entries_;
};

// [SECTION] The facility
// Runs every animator in the animation step: all advance, then each one's IK pass and solve.
class AnimatorSystem : public Facility {
 public:
  void run(Phase phase, float dt) override {
    if (phase != Phase::Animation) return;
    samples_.clear();
    // Index loops: animators created by callbacks join at the end and run from the next frame.
    size_t n = animators_.size();
    for (size_t i = 0; i < n && i < animators_.size(); ++i)
      if (Animator* a = animators_[i].get(); a && a->activeAndEnabled()) a->advance(dt);
    for (size_t i = 0; i < n && i < animators_.size(); ++i)
      if (Animator* a = animators_[i].get(); a && a->activeAndEnabled()) a->ikPass();
    std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
  }
  unsigned phases() const override { return phaseBit(Phase::Animation); }
  void add(Animator& a) { animators_.push_back(&a); }
  void remove(Animator& a) {
    for (Ref<Animator>& r : animators_)
      if (r == &a) r = nullptr;
  }
  ClipSamples& samples() { return samples_; }

 private:
  std::vector<Ref<Animator>> animators_;
  ClipSamples samples_;
};
RD_FACILITY(AnimatorSystem, 30)

AnimatorSystem* systemOf(const Component& c) {
  Runtime* rt = c.object().runtime();
  return rt ? rt->facility<AnimatorSystem>() : nullptr;
}

}  // namespace

// [SECTION] Components

void Animator::attached() {
  if (AnimatorSystem* s = systemOf(*this)) s->add(*this);
}
void Animator::detached() {
  settle();
  if (AnimatorSystem* s = systemOf(*this)) s->remove(*this);
}
Animator::~Animator() { release(); }

void Animator::setLookAtWeights(float weight, float body, float head, float eyes, float clamp) {
  lookAt_.weight = weight;
  lookAt_.body = body;
  lookAt_.head = head;
  lookAt_.eyes = eyes;
  lookAt_.clamp = clamp;
}

AnimatorStateInfo Animator::stateInfo() const { return infoOf(states_.current(), states_.time()); }

AnimatorStateInfo Animator::infoOf(int state, float time) const {
  if (state < 0 || size_t(state) >= graph.states.size()) return {};
  const AnimatorState& s = graph.states[size_t(state)];
  float length = s.clip ? s.clip->length : 0;
  // The third value is the time in clip lengths, not wrapped here: 3 s into a 2 s clip gives 1.5.
  // Without a clip, or with an empty one, it is 0.
  return {s.name, state, length > 0 ? time / length : 0, length};
}

Object* Animator::bone(std::string_view name) const {
  for (const Bone& b : bones_)
    if (b.name == name) return b.object.get();
  return nullptr;
}

// Gives the bone's index in bones_, adding it on first request. An empty name stands for the
// animator's own object; a name not found gives -1, which the callers store as a marker.
int Animator::boneSlot(const std::string& name) {
  for (size_t i = 0; i < bones_.size(); ++i)
    if (bones_[i].name == name) return int(i);
  Object* o = name.empty() ? &object() : findBelow(object(), name);
  if (!o) return -1;
  // The pose at this moment becomes the bone's rest pose, so a bone must be recorded before any
  // clip is written to it.
  bones_.push_back({name, o, localPose(*o)});
  return int(bones_.size() - 1);
}

void Animator::bind() {
  bound_ = true;
  trackBones_.assign(graph.states.size(), {});
  for (size_t s = 0; s < graph.states.size(); ++s)
    if (const AnimationClip* clip = graph.states[s].clip)
      for (const ClipTrack& t : clip->tracks) trackBones_[s].push_back(boneSlot(t.bone));
  for (size_t i = 0; i < kRigBones; ++i) rig_[i] = boneSlot(kRigNames[i]);

  auto chained = [&](std::initializer_list<int> ids) {
    const Object* parent = nullptr;
    for (int id : ids) {
      if (rig_[size_t(id)] < 0) return false;
      const Object* o = bones_[size_t(rig_[size_t(id)])].object.get();
      if (parent && o->parent() != parent) return false;
      parent = o;
    }
    return true;
  };
  auto above = [&](int head) {
    std::vector<Ref<Object>> objects;
    if (rig_[size_t(head)] < 0) return objects;
    for (Object* a = bones_[size_t(rig_[size_t(head)])].object->parent(); a && a != &object();
         a = a->parent())
      if (std::none_of(bones_.begin(), bones_.end(), [&](const Bone& b) { return b.object == a; }))
        objects.push_back(a);
    return objects;
  };
  aboveChain_ = {above(kSpine), above(kLeftUpper), above(kRightUpper)};
  lookAtChain_ = chained({kSpine, kChest, kNeck, kHead});
  armChain_[size_t(IkHand::Left)] = chained({kLeftUpper, kLeftLower, kLeftHand});
  armChain_[size_t(IkHand::Right)] = chained({kRightUpper, kRightLower, kRightHand});
  pose_.resize(bones_.size());
  fading_.resize(bones_.size());
}

// Tells the listeners of the state left, then those of the state entered. An index outside the
// graph is skipped.
void Animator::notify(StateGraph::Change change) {
  auto tell = [&](int state, float time, bool entered) {
    if (state < 0 || size_t(state) >= graph.states.size()) return;
    AnimatorStateInfo info = infoOf(state, time);
    std::vector<Ref<Behaviour>> listeners =
        graph.states[size_t(state)].behaviours;  // callbacks may edit the graph
    for (const Ref<Behaviour>& r : listeners) {
      Behaviour* b = r.get();
      if (!b || !b->activeAndEnabled()) continue;
      if (entered)
        b->onStateEnter(*this, info);
      else
        b->onStateExit(*this, info);
    }
  };
  tell(change.exited, states_.previousTime(), false);
  tell(change.entered, 0, true);
}

void Animator::advance(float dt) {
  if (!bound_) bind();
  if (!started_) {
    started_ = true;
    notify(states_.start(graph));
  }
  // A speed that is not a number would poison every bone; it holds the pose like 0 does.
  float step = std::isfinite(speed) && std::isfinite(dt) ? dt * speed : 0;
  notify(states_.update(graph, params_, step));
  oweClipPose();
}

void Animator::oweClipPose() {
  // The new pose replaces every bone's: what was owed and never read is dropped. Bones still held
  // for an unread pose stay held, and stale, as nothing read them; the solve's other holds go.
  ikOwed_ = false;
  clipOwed_ = true;
  if (clipHeld_) {
    releaseSolveHolds();
    return;
  }
  release();
  clipHeld_ = true;
  for (const Bone& b : bones_)
    if (Object* o = b.object.get()) o->setPendingPose(this, true);
}

void Animator::sampleInto(int state, float time, std::vector<IkJoint>& pose) const {
  if (state < 0 || size_t(state) >= graph.states.size() || size_t(state) >= trackBones_.size()) return;
  const AnimationClip* clip = graph.states[size_t(state)].clip;
  if (!clip) return;
  // An animator outside a runtime samples on its own.
  ClipSamples own;
  AnimatorSystem* system = systemOf(*this);
  const std::vector<IkJoint>& values = (system ? system->samples() : own).at(*clip, clip->clipTime(time));
  const std::vector<int>& slots = trackBones_[size_t(state)];
  for (size_t k = 0; k < clip->tracks.size() && k < slots.size(); ++k) {
    if (slots[k] < 0) continue;
    if (clip->tracks[k].channel == ClipChannel::LocalRotation)
      pose[size_t(slots[k])].rotation = values[k].rotation;
    else
      pose[size_t(slots[k])].position = values[k].position;
  }
}

void Animator::applyClipPose() {
  // Starting from rest returns bones and channels that the clip does not drive to their rest
  // values, and wipes last frame's IK rotations.
  for (size_t i = 0; i < bones_.size(); ++i) pose_[i] = bones_[i].rest;
  sampleInto(states_.current(), states_.time(), pose_);
  if (states_.previous() >= 0) {
    for (size_t i = 0; i < bones_.size(); ++i) fading_[i] = bones_[i].rest;
    sampleInto(states_.previous(), states_.previousTime(), fading_);
    // The weight belongs to the current state: at 0.25, a bone at x 0 in the previous state and x
    // 4 in the current one is placed at 1.
    float w = states_.blendWeight();
    for (size_t i = 0; i < bones_.size(); ++i)
      pose_[i] = {lerp(fading_[i].position, pose_[i].position, w),
                  slerp(fading_[i].rotation, pose_[i].rotation, w)};
  }
  for (size_t i = 0; i < bones_.size(); ++i)
    if (Object* o = bones_[i].object.get()) {
      o->setLocalPosition(pose_[i].position);
      o->setLocalRotation(pose_[i].rotation);
    }
}

// [SECTION] IK
void Animator::ikPass() {
  hands_ = {};
  lookAt_ = {};
  // Index loop: a callback may add components to this object.
  const auto& components = object().components();
  for (size_t i = 0; i < components.size(); ++i)
    if (auto* b = components[i]->asBehaviour(); b && b->activeAndEnabled()) b->onIKPass(*this);
  oweSolve();
}

// Fills chain with the joints' poses in the root's space, and parentRotation with that of the
// first joint's parent, which writeBack() needs. The slots must be valid, as the chain flags from
// bind() ensure; false means a bone's object is gone.
template <size_t N>
bool Animator::gather(const std::array<int, N>& slots, std::array<IkJoint, N>& chain,
                      Quat& parentRotation) const {
  const Object* first = bones_[size_t(slots[0])].object.get();
  if (!first) return false;
  chain[0] = poseBelow(*first, object());
  parentRotation = chain[0].rotation * first->localRotation().conjugate();
  for (size_t i = 1; i < N; ++i) {
    const Object* o = bones_[size_t(slots[i])].object.get();
    if (!o) return false;
    chain[i] = {chain[i - 1].position + chain[i - 1].rotation * o->localPosition(),
                chain[i - 1].rotation * o->localRotation()};
  }
  return true;
}

// Turns the solved rotations back into local ones, each against the solved rotation of the joint
// before it: 50 degrees under a joint at 30 about the same axis is stored as 20. Positions are not
// written, so the bones keep their lengths.
template <size_t N>
void Animator::writeBack(const std::array<int, N>& slots, const std::array<IkJoint, N>& chain,
                         Quat parentRotation) {
  for (size_t i = 0; i < N; ++i) {
    Quat parent = i == 0 ? parentRotation : chain[i - 1].rotation;
    if (Object* o = bones_[size_t(slots[i])].object.get())
      o->setLocalRotation(parent.conjugate() * chain[i].rotation);
  }
}

void Animator::oweSolve() {
  if (ikOwed_) settle();  // a pass run twice without a clip pose between solves on the first's result
  auto wanted = [](const HandGoal& g) {
    return (g.positionWeight > 0 && finite(g.position)) || g.rotationWeight > 0;
  };
  owedLook_ = lookAtChain_ && lookAt_.weight > 0 && finite(lookAt_.position);
  owedHands_ = {armChain_[0] && wanted(hands_[0]), armChain_[1] && wanted(hands_[1])};
  if (!owedLook_ && !owedHands_[0] && !owedHands_[1]) return;

  // Goals move into the root's space, where the chains are gathered. The root seldom moves: its
  // inverse is kept while its pose holds.
  if (toRootVersion_ != object().poseVersion()) {
    toRoot_ = object().worldToLocal();
    toRootVersion_ = object().poseVersion();
  }
  owedRootInverse_ = object().rotation().conjugate();
  owedHandGoals_ = hands_;
  owedLookGoal_ = lookAt_;
  ikOwed_ = true;
  // Held: the bones the solve turns (their subtrees go stale) and those it reads above them.
  auto hold = [&](Chain chain, std::initializer_list<int> ids) {
    if (clipHeld_) {  // the bones are held and stale already: the objects above them that are no bones
      for (const Ref<Object>& r : aboveChain_[size_t(chain)])
        if (Object* a = r.get()) {
          a->setPendingPose(this, false);
          held_.push_back(a);
        }
      return;
    }
    bool first = true;
    for (int id : ids) {
      Object* o = bones_[size_t(rig_[size_t(id)])].object.get();
      if (!o) continue;
      if (first)
        for (Object* a = o->parent(); a && a != &object(); a = a->parent()) {
          a->setPendingPose(this, false);
          held_.push_back(a);
        }
      o->setPendingPose(this, first);
      held_.push_back(o);
      first = false;
    }
  };
  if (owedLook_) hold(Chain::Look, {kSpine, kChest, kNeck, kHead});
  if (owedHands_[0]) hold(Chain::LeftArm, {kLeftUpper, kLeftLower, kLeftHand});
  if (owedHands_[1]) hold(Chain::RightArm, {kRightUpper, kRightLower, kRightHand});
}

void Animator::settle() {
  if (!clipOwed_ && !ikOwed_) return;
  release();
  if (clipOwed_) {
    clipOwed_ = false;
    applyClipPose();
  }
  if (ikOwed_) {
    ikOwed_ = false;
    solve();
  }
}

void Animator::release() {
  if (clipHeld_)
    for (const Bone& b : bones_)
      if (Object* o = b.object.get()) o->setPendingPose(nullptr, false);
  clipHeld_ = false;
  releaseSolveHolds();
}

void Animator::releaseSolveHolds() {
  for (const Ref<Object>& r : held_)
    if (Object* o = r.get()) o->setPendingPose(nullptr, false);
  held_.clear();
}

void Animator::solve() {
  const Mat4& toRoot = toRoot_;
  Quat parent;
  if (owedLook_) {
    std::array<int, 4> slots = {rig_[kSpine], rig_[kChest], rig_[kNeck], rig_[kHead]};
    std::array<IkJoint, 4> chain;
    LookAtGoal g = owedLookGoal_;
    g.position = toRoot.transformPoint(g.position);
    if (gather(slots, chain, parent)) {
      solveLookAt(chain, g, Vec3::forward(), Vec3::up());
      writeBack(slots, chain, parent);
    }
  }
  for (IkHand hand : {IkHand::Left, IkHand::Right}) {
    if (!owedHands_[size_t(hand)]) continue;
    bool left = hand == IkHand::Left;
    std::array<int, 3> slots = {rig_[left ? kLeftUpper : kRightUpper], rig_[left ? kLeftLower : kRightLower],
                                rig_[left ? kLeftHand : kRightHand]};
    std::array<IkJoint, 3> chain;
    HandGoal g = owedHandGoals_[size_t(hand)];
    if (!finite(g.position)) g.positionWeight = 0;
    g.position = toRoot.transformPoint(g.position);
    g.rotation = owedRootInverse_ * g.rotation.normalized();
    if (gather(slots, chain, parent)) {
      solveArm(chain, g, left ? kLeftElbowHint : kRightElbowHint);
      writeBack(slots, chain, parent);
    }
  }
}

void Animator::describe(TypeBuilder<Animator>& t) { RD_FIELDS(Animator, speed, graph); }

RD_COMPONENT(Animator)

}  // namespace rd
