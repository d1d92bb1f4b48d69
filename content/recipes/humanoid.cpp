// The duel characters: the "humanoid" skeleton and the meshes skinned to it.
//
// A chunky, friendly bar-goer about 1.9 tall: big round head, big mitten hands, a shirt in the
// side's colour. The root stands on the floor between the feet and faces +Z; every bone's rest
// rotation is the identity except the hands', so the arms hang straight down at rest and the idle
// clip brings them into a relaxed pose. A hand's own frame is the reaching hand: fingers along +Z,
// palm towards -Y, thumb towards the body's middle; an IK rotation goal with the identity thus
// holds the hand out flat, palm down. The skeleton and each mesh are registered under their names
// where they are written.
#include "content/recipes/humanoid.h"

#include "content/recipes/named.h"
#include "content/recipes/rig_mesh.h"
#include "platform/render/mesh_shapes.h"

namespace rd {
namespace {

namespace h = humanoid;

constexpr auto hex = Color::hex;

const Color kSkin = hex("#f1c29a");
const Color kNose = hex("#eaa985");
const Color kShoes = hex("#3a2318"), kSoles = hex("#1f1410"), kBelt = hex("#4a2c1a"), kBrass = hex("#d9ad4e");
const Color kCollar = hex("#f4f1ea");

struct Palette {
  Color shirt, trousers, hair;
};

Skeleton makeSkeleton() {
  Skeleton s;
  auto add = [&](const char* name, const char* parent, Vec3 p, Vec3 euler = {}) {
    s.bones.push_back({name, parent ? s.find(parent) : -1, p, Quat::euler(euler)});
  };
  add(h::kHips, nullptr, {0, 0.82f, 0});
  add(h::kSpine, h::kHips, {0, 0.12f, 0});
  add(h::kChest, h::kSpine, {0, 0.2f, 0});
  add(h::kNeck, h::kChest, {0, 0.25f, 0});
  add(h::kHead, h::kNeck, {0, 0.08f, 0});
  for (float side : {-1.0f, 1.0f}) {
    bool left = side < 0;
    add(left ? h::kLeftShoulder : h::kRightShoulder, h::kChest, {side * 0.07f, 0.19f, 0});
    add(left ? h::kLeftUpperArm : h::kRightUpperArm, left ? h::kLeftShoulder : h::kRightShoulder,
        {side * 0.17f, 0, 0});
    add(left ? h::kLeftLowerArm : h::kRightLowerArm, left ? h::kLeftUpperArm : h::kRightUpperArm,
        {side * 0.02f, -0.29f, 0});
    // Fingers down, palm towards the thigh.
    add(left ? h::kLeftHand : h::kRightHand, left ? h::kLeftLowerArm : h::kRightLowerArm, {0, -0.27f, 0},
        {90, 0, left ? 90.0f : 270.0f});
  }
  for (float side : {-1.0f, 1.0f}) {
    bool left = side < 0;
    add(left ? h::kLeftUpperLeg : h::kRightUpperLeg, h::kHips, {side * 0.11f, -0.05f, 0});
    add(left ? h::kLeftLowerLeg : h::kRightLowerLeg, left ? h::kLeftUpperLeg : h::kRightUpperLeg,
        {0, -0.36f, 0.01f});
    add(left ? h::kLeftFoot : h::kRightFoot, left ? h::kLeftLowerLeg : h::kRightLowerLeg,
        {0, -0.33f, -0.01f});
  }
  return s;
}
const Named<registerSkeletonRecipe> humanoidSkeleton(h::kSkeleton, makeSkeleton);

const Skeleton& skeleton() { return *findSkeleton(h::kSkeleton); }

// A tapered tube from a bone's joint to its child's joint (the child's rest offset), radius r0 at
// the joint and r1 at the far end.
void limb(RigMesh& m, const char* bone, const char* child, float r0, float r1, Color c) {
  const Skeleton& s = skeleton();
  Vec3 to = s.bones[size_t(s.find(child))].position;
  float length = to.length();
  Vec2 profile[] = {{0, -length}, {r1, -length}, {r0, 0}, {0, 0}};
  m.add(makeLathe(profile, 9, c, true), bone, Mat4::trs({}, Quat::fromTo({0, -1, 0}, to), Vec3::one()));
}

void torso(RigMesh& m, const Palette& p) {
  Vec2 shirt[] = {{0, 0.84f},      {0.165f, 0.84f}, {0.19f, 0.98f}, {0.205f, 1.2f},
                  {0.188f, 1.33f}, {0.12f, 1.41f},  {0, 1.43f}};
  m.add(makeLathe(shirt, 14, p.shirt, true), place({}, {}, {1, 1, 0.74f}), [&](Vec3 v) {
    return v.y < 1.03f ? m.blendByHeight(h::kHips, h::kSpine, 0.88f, 0.98f, v.y)
                       : m.blendByHeight(h::kSpine, h::kChest, 1.06f, 1.18f, v.y);
  });
  Vec2 seat[] = {{0, 0.71f}, {0.12f, 0.71f}, {0.19f, 0.77f}, {0.175f, 0.87f}, {0, 0.87f}};
  m.add(makeLathe(seat, 14, p.trousers, true), h::kHips, place({0, -0.82f, 0}, {}, {1, 1, 0.76f}));
  m.add(makeCylinder(0.178f, 0.045f, 14, kBelt), h::kHips, place({0, 0.045f, 0}, {}, {1, 1, 0.75f}));
  m.add(makeBox({0.06f, 0.04f, 0.02f}, kBrass), h::kHips, place({0, 0.045f, 0.133f}));
  m.add(makeTorus(0.07f, 0.026f, 14, 6, kCollar), h::kChest, place({0, 0.255f, 0.005f}, {-8, 0, 0}));
  m.add(makeCylinder(0.064f, 0.16f, 10, kSkin), h::kNeck, place({0, 0.05f, 0}));
}

void arm(RigMesh& m, const Palette& p, bool left) {
  const char* upper = left ? h::kLeftUpperArm : h::kRightUpperArm;
  const char* lower = left ? h::kLeftLowerArm : h::kRightLowerArm;
  const char* hand = left ? h::kLeftHand : h::kRightHand;
  m.add(makeSphere(0.088f, 10, 7, p.shirt), upper, place({}));
  limb(m, upper, lower, 0.074f, 0.064f, p.shirt);
  m.add(makeSphere(0.053f, 9, 6, kSkin), lower, place({}));
  limb(m, lower, hand, 0.051f, 0.043f, kSkin);
  // A big mitten in the hand's own frame: fingers +Z, palm -Y, thumb towards the body's middle.
  float thumb = left ? 1.0f : -1.0f;
  m.add(makeBox({0.12f, 0.06f, 0.12f}, kSkin), hand, place({0, 0, 0.062f}));
  m.add(makeBox({0.112f, 0.052f, 0.09f}, kSkin), hand, place({0, -0.008f, 0.158f}, {14, 0, 0}));
  m.add(makeBox({0.042f, 0.044f, 0.088f}, kSkin), hand,
        place({thumb * 0.072f, -0.012f, 0.06f}, {0, thumb * 32, 0}));
}

void leg(RigMesh& m, const Palette& p, bool left) {
  const char* upper = left ? h::kLeftUpperLeg : h::kRightUpperLeg;
  const char* lower = left ? h::kLeftLowerLeg : h::kRightLowerLeg;
  const char* foot = left ? h::kLeftFoot : h::kRightFoot;
  limb(m, upper, lower, 0.088f, 0.074f, p.trousers);
  m.add(makeSphere(0.074f, 9, 6, p.trousers), lower, place({}));
  limb(m, lower, foot, 0.072f, 0.062f, p.trousers);
  m.add(makeBox({0.13f, 0.085f, 0.2f}, kShoes), foot, place({0, -0.035f, 0.03f}));
  m.add(makeSphere(0.066f, 10, 6, kShoes), foot, place({0, -0.045f, 0.13f}, {}, {1, 0.65f, 1}));
  m.add(makeBox({0.138f, 0.022f, 0.25f}, kSoles), foot, place({0, -0.078f, 0.05f}));
}

// Above the neck everything is laid out at the head's layout size and then scaled up.
Mat4 headSpace(const Mat4& layout) { return Mat4::trs({}, {}, Vec3::one() * kHeadScale) * layout; }

// The hair sits on the head's upper back, clear of the brows (they reach y = 0.32 in the layout).
void hair(RigMesh& m, const Palette& p) {
  m.add(makeSphere(0.255f, 14, 9, p.hair), h::kHead, headSpace(place({0, 0.3f, -0.05f}, {}, {1, 0.76f, 1})));
  for (float x : {-0.09f, 0.0f, 0.09f})
    m.add(makeSphere(0.07f, 8, 5, p.hair), h::kHead,
          headSpace(place({x, 0.38f - std::fabs(x) * 0.3f, 0.15f}, {-30, x * 120, 0}, {1.25f, 0.55f, 0.8f})));
}

// The body (clothes, hair, hands, neck), skinned to every bone; the two sides differ only in colours.
MeshData body(const Palette& p) {
  RigMesh m(skeleton());
  torso(m, p);
  hair(m, p);
  for (bool left : {true, false}) {
    arm(m, p, left);
    leg(m, p, left);
  }
  return m.finish();
}
const Named<registerMeshRecipe> playerBody("humanoid_player", [] {
  return body({hex("#3f7fe0"), hex("#2d3142"), hex("#5b3a24")});
});
const Named<registerMeshRecipe> opponentBody("humanoid_opponent", [] {
  return body({hex("#f0642a"), hex("#3b2e2a"), hex("#262022")});
});

// The head's skin (ears, nose): rigid, in the Head bone's space; skin alone, so that a "_Tint"
// flush of its material reddens the face but not eyes or hair.
MeshData head() {
  MeshData m;
  appendShape(m, makeSphere(0.24f, 16, 12, kSkin), place({0, 0.2f, 0}));
  for (float side : {-1.0f, 1.0f})
    appendShape(m, makeSphere(0.05f, 8, 6, kSkin),
                place({side * 0.232f, 0.19f, -0.01f}, {}, {0.5f, 1, 0.8f}));
  appendShape(m, makeSphere(0.036f, 8, 6, kNose), place({0, 0.175f, 0.236f}, {}, {1, 0.9f, 0.8f}));
  scaleMesh(m, kHeadScale);
  return m;
}
const Named<registerMeshRecipe> headMesh("humanoid_head", head);

// The eyes, brows, mouth and eyelids with the face's blend shapes (content/recipes/humanoid_face.cpp),
// rigid in the Head bone's space.
MeshData face() {
  MeshData m = makeHumanoidFace();
  scaleMesh(m, kHeadScale);
  return m;
}
const Named<registerMeshRecipe> faceMesh("humanoid_face", face);

}  // namespace
}  // namespace rd
