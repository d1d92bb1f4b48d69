// Animation: the IK pass (callbacks and solve: hand goal with rotation, look-at) of the two duel
// characters; their whole animation step (graph, clip pose, IK); and the CPU path of one
// character's skinning with blend shapes (the body skinned to its 19 bones, the face with two shapes on).
#include <benchmark/benchmark.h>

#include "platform/animation/animation.h"
#include "platform/animation/skeleton.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"
#include "platform/render/skinning.h"

namespace rd {
namespace {

// What a duel character asks for in every pass: one hand on a marker, the head on the ring.
struct DuelRig : Behaviour {
  Vec3 marker, ring;
  void onIKPass(Animator& a) override {
    a.setHandPosition(IkHand::Right, marker);
    a.setHandPositionWeight(IkHand::Right, 1);
    a.setHandRotation(IkHand::Right, Quat::euler({-20, 10, 0}));
    a.setHandRotationWeight(IkHand::Right, 0.8f);
    a.setLookAtPosition(ring);
    a.setLookAtWeights(0.3f, 0.3f, 1, 0, 0.5f);
  }
  static void describe(TypeBuilder<DuelRig>&) {}
};
RD_COMPONENT(DuelRig)

struct Duel {
  Runtime rt;
  std::vector<Animator*> animators;
  Duel() {
    for (float side : {-1.0f, 1.0f}) {
      Object* c = rt.createObject("Character");
      c->setPosition({0, -1.05f, side * 3.3f});
      c->setEulerAngles({0, side < 0 ? 0.0f : 180.0f, 0});
      buildSkeleton(*findSkeleton("humanoid"), c);
      auto* a = c->add<Animator>();
      a->graph.states.push_back({"Idle", findClip("idle"), 1, {}});
      auto* rig = c->add<DuelRig>();
      rig->marker = c->transformPoint({0.25f, 1.2f, 0.35f});
      rig->ring = c->transformPoint({0.1f, 1.05f, 0.6f});
      animators.push_back(a);
    }
    for (int i = 0; i < 10; ++i) rt.frame(1 / 60.0f);
  }
};

void BM_IkPassTwoCharacters(benchmark::State& state) {
  Duel duel;
  for (auto _ : state)
    for (Animator* a : duel.animators) a->ikPass();
}
BENCHMARK(BM_IkPassTwoCharacters)->Unit(benchmark::kMicrosecond);

void BM_AnimationStepTwoCharacters(benchmark::State& state) {
  Duel duel;
  for (auto _ : state)
    for (Animator* a : duel.animators) {
      a->advance(1 / 60.0f);
      a->ikPass();
    }
}
BENCHMARK(BM_AnimationStepTwoCharacters)->Unit(benchmark::kMicrosecond);

Object* findBelow(Object* o, const std::string& name) {
  for (Object* c : o->children())
    if (Object* f = c->name == name ? c : findBelow(c, name)) return f;
  return nullptr;
}

void BM_SkinAndBlendOneCharacter(benchmark::State& state) {
  Duel duel;
  Object& character = duel.animators[0]->object();
  const MeshData& body = *findMesh("humanoid_player");
  const MeshData& face = *findMesh("humanoid_face");
  std::vector<Object*> bones;
  for (const std::string& name : body.boneNames) bones.push_back(findBelow(&character, name));
  std::vector<Mat4> skin(bones.size());
  std::vector<float> faceWeights(face.blendShapes.size(), 0);
  faceWeights[0] = 60;  // angry, with the eyelids half shut
  faceWeights[4] = 50;
  DeformedMesh bodyOut, faceOut;
  for (auto _ : state) {
    for (size_t i = 0; i < bones.size(); ++i) skin[i] = bones[i]->localToWorld() * body.bindPoses[i];
    deformMesh(body, skin, {}, bodyOut);
    // The face is rigid on the head bone: its blend shapes are all there is to compute.
    deformMesh(face, {}, faceWeights, faceOut);
    benchmark::DoNotOptimize(bodyOut.positions.data());
    benchmark::DoNotOptimize(faceOut.positions.data());
  }
  state.counters["body_vertices"] = double(body.positions.size());
  state.counters["face_vertices"] = double(face.positions.size());
}
BENCHMARK(BM_SkinAndBlendOneCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rd
