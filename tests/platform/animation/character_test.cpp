// The duel characters' recipes and templates: skeleton, skinning, face blend shapes, the two
// variants, and the timing bar's stick swing against the bar's angle reading.
#include <gtest/gtest.h>

#include "platform/animation/animation.h"
#include "platform/animation/skeleton.h"
#include "platform/core/content.h"
#include "platform/core/runtime.h"
#include "platform/render/render.h"
#include "platform/render/skinning.h"

namespace rd {
namespace {

// Checks the characters' assets in two stages. The mesh and clip tests look data up by name and
// feed it straight to deformMesh or to track sampling, without a Runtime; the template test loads
// JSON, instantiates it and runs a frame. Names join the parts: a vertex indexes its mesh's
// boneNames, and each of those names is then looked up in the skeleton, whose order may differ.
// restSkin supplies the undeformed baseline that the body tests compare against or change in one
// slot.
const Skeleton& humanoidSkeleton() { return *findSkeleton("humanoid"); }

// Gives one matrix per mesh bone, in boneNames order. The bind pose takes a vertex into the bone's
// space and the rest pose brings it back. Each name must exist in the skeleton, because the result
// of find is used directly as an index.
std::vector<Mat4> restSkin(const MeshData& mesh) {
  std::vector<Mat4> rest = humanoidSkeleton().restPoses(), skin;
  for (size_t i = 0; i < mesh.boneNames.size(); ++i)
    skin.push_back(rest[size_t(humanoidSkeleton().find(mesh.boneNames[i]))] * mesh.bindPoses[i]);
  return skin;
}

TEST(AnimCharacter, BodiesAreSkinnedToTheSkeletonAndRestInTheirOwnShape) {
  const MeshData* player = findMesh("humanoid_player");
  const MeshData* opponent = findMesh("humanoid_opponent");
  ASSERT_TRUE(player && opponent);
  for (const MeshData* m : {player, opponent}) {
    ASSERT_TRUE(m->skinned());
    for (const std::string& bone : m->boneNames) EXPECT_GE(humanoidSkeleton().find(bone), 0) << bone;
    ASSERT_EQ(m->boneWeights.size(), m->positions.size());
    for (size_t i = 0; i < m->positions.size(); ++i) {
      const auto& w = m->boneWeights[i];
      ASSERT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0f, 1e-5f) << "vertex " << i;
      // All four slots need a valid index, including those whose weight is zero.
      for (int j = 0; j < 4; ++j) ASSERT_LT(m->boneIndices[i][size_t(j)], m->boneNames.size());
    }
    // At the rest pose every skin matrix is the identity: the deformed mesh is the mesh.
    DeformedMesh out;
    std::vector<Mat4> skin = restSkin(*m);
    // The empty third argument is the list of blend shape weights, so skinning alone acts here.
    deformMesh(*m, skin, {}, out);
    for (size_t i = 0; i < m->positions.size(); ++i)
      ASSERT_LT(distance(out.positions[i], m->positions[i]), 1e-4f);
    EXPECT_NEAR(m->boundsMin.y, 0, 0.01f) << "the feet stand on the floor";
    EXPECT_GT(m->boundsMax.z, 0.1f) << "the character faces +z: its toes and hands lie in front";
  }
  // Exact equality lets the next test examine the player's mesh alone and still speak for both
  // geometries.
  EXPECT_EQ(player->positions, opponent->positions) << "the variants differ in colours only";
  EXPECT_NE(player->colors, opponent->colors);
}

TEST(AnimCharacter, TurningABoneCarriesItsVerticesAlone) {
  const MeshData& m = *findMesh("humanoid_player");
  const Skeleton& s = humanoidSkeleton();
  int head = s.find(humanoid::kHead), foot = s.find(humanoid::kLeftFoot);
  std::vector<Mat4> skin = restSkin(m);
  // Turn the head 90 degrees about y at its joint: Head-bound vertices turn, the others stay.
  Mat4 restHead = s.restPoses()[size_t(head)];
  // This is the head's place in the mesh's bone list, while `head` above is its place in the
  // skeleton. Skin matrices go by the former, rest poses by the latter.
  int slot = int(std::find(m.boneNames.begin(), m.boneNames.end(), humanoid::kHead) - m.boneNames.begin());
  // Read from right to left: into the head's space, turn there, back out to the character. The
  // turn sits in the middle so that it pivots on the head joint and not on the character's origin.
  skin[size_t(slot)] =
      restHead * Mat4::trs({}, Quat::euler({0, 90, 0}), Vec3::one()) * m.bindPoses[size_t(slot)];
  DeformedMesh out;
  deformMesh(m, skin, {}, out);
  int moved = 0, still = 0;
  for (size_t i = 0; i < m.positions.size(); ++i) {
    // Only vertices bound wholly to the head follow the turn exactly; one shared with another bone
    // would land somewhere between the two.
    bool onHead = m.boneNames[m.boneIndices[i][0]] == humanoid::kHead && m.boneWeights[i][0] == 1;
    bool onFoot = m.boneNames[m.boneIndices[i][0]] == s.bones[size_t(foot)].name;
    Vec3 local = restHead.inverse().transformPoint(m.positions[i]);
    Vec3 expected = restHead.transformPoint(Quat::euler({0, 90, 0}) * local);
    if (onHead) {
      moved += distance(out.positions[i], expected) < 1e-4f;
      EXPECT_NEAR(dot(out.normals[i], Quat::euler({0, 90, 0}) * m.normals[i]), 1, 1e-3f);
    }
    if (onFoot) still += distance(out.positions[i], m.positions[i]) < 1e-6f;
  }
  // The minimum counts keep the test from passing on a mesh where no vertex matched the filters
  // above.
  EXPECT_GT(moved, 100) << "the hair turns with the head";
  EXPECT_GT(still, 20);
}

TEST(AnimCharacter, FaceBlendShapesAreNamedInOrderAndEachOneMovesTheFace) {
  const MeshData& face = *findMesh("humanoid_face");
  const char* names[] = {"angry", "happy", "confused", "mouthOpen", "blink"};
  ASSERT_EQ(face.blendShapes.size(), std::size(names));
  for (size_t k = 0; k < std::size(names); ++k) {
    EXPECT_EQ(face.blendShapeIndex(names[k]), int(k));
    // At full weight each shape moves some feature by a visible amount, and half weight moves it half.
    std::vector<float> weights(face.blendShapes.size(), 0);
    // Weights are percentages: 100 is the full shape and 50 half of it.
    weights[k] = 100;
    DeformedMesh full, half;
    deformMesh(face, {}, weights, full);
    weights[k] = 50;
    deformMesh(face, {}, weights, half);
    float most = 0;
    for (size_t i = 0; i < face.positions.size(); ++i) {
      most = std::max(most, distance(full.positions[i], face.positions[i]));
      // Linear blending puts the half-weight vertex midway between the base and the full shape:
      // one that moves 0.04 at weight 100 must move 0.02 at weight 50.
      ASSERT_LT(distance(half.positions[i], (full.positions[i] + face.positions[i]) * 0.5f), 1e-5f);
    }
    EXPECT_GT(most, 0.01f) << names[k];
  }
}

// The stick's clip against the bar's reading (360 minus the local Euler x angle read back) and the
// gauge: the reading is the pointer's elevation, and the default green band 80..100 is the part of
// the swing with local x from 260 to 280.
TEST(AnimCharacter, StickSwingReadsAsThePointersElevation) {
  const AnimationClip& clip = *findClip("stick_swing");
  ASSERT_EQ(clip.tracks.size(), 1u);
  const ClipTrack& track = clip.tracks[0];
  EXPECT_EQ(track.bone, "");
  int inBand = 0;
  for (float t = 0; t < clip.length; t += 0.01f) {
    float x = track.sample(clip.clipTime(t)).x;
    Quat q = Quat::euler({x, 0, 0});
    // An x of 270 points straight up and reads 90. On either side the elevation falls, so 260 and
    // 280 both read 80, and the reading never gets near the band's upper limit of 100.
    float reading = 360 - q.eulerAngles().x;
    Vec3 pointer = q * Vec3::forward();
    EXPECT_NEAR(reading, std::asin(pointer.y) * kRad2Deg, 0.05f) << "x " << x;
    bool band = reading >= 80 && reading <= 100;
    EXPECT_EQ(band, x >= 260 - 1e-3f && x <= 280 + 1e-3f) << "x " << x;
    inBand += band;
  }
  // The divisor 200 stands for the loop's samples, a clip length of 2 at steps of 0.01. The
  // expected share is 0.143, so between 25 and 32 samples may fall in the band.
  EXPECT_NEAR(float(inBand) / 200, 20.0f / 140, 0.02f)
      << "an even swing spends 20 of its 140 degrees in the band";
}

struct CharacterTemplates : ::testing::Test {
  Runtime rt{Services{.contentRoot = RD_CONTENT_DIR}};
  // Load errors are recorded with EXPECT because ASSERT cannot be used in a function that returns
  // a value. A template that fails to load gives null, which the caller has to check.
  Object* load(const char* file) {
    std::vector<std::string> errors;
    Template t = rt.content().loadTemplate(file, &errors);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    return t ? rt.instantiate(t) : nullptr;
  }
};

// Searches depth first and returns the first match in child order, or null. The starting object
// itself is never matched.
Object* findBelow(Object* o, std::string_view name) {
  for (Object* c : o->children())
    if (Object* f = c->name == name ? c : findBelow(c, name)) return f;
  return nullptr;
}

TEST_F(CharacterTemplates, BonesRestAsTheSkeletonSaysAndTheBodyAndAnimatorFindThemAll) {
  for (const char* file : {"templates/character_player.json", "templates/character_opponent.json"}) {
    Object* c = load(file);
    ASSERT_TRUE(c) << file;
    for (const SkeletonBone& b : humanoidSkeleton().bones) {
      Object* bone = findBelow(c, b.name);
      ASSERT_TRUE(bone) << b.name;
      // A negative parent index marks a root bone, which must hang directly from the character
      // object.
      Object* parent = b.parent < 0 ? c : findBelow(c, humanoidSkeleton().bones[size_t(b.parent)].name);
      EXPECT_EQ(bone->parent(), parent) << b.name;
      EXPECT_LT(distance(bone->localPosition(), b.position), 1e-5f) << b.name;
      EXPECT_LT(angleBetween(bone->localRotation(), b.rotation), 0.01f) << b.name;
    }
    // The rest pose is compared before this frame, because from here on the Animator poses the
    // bones from its clip.
    rt.frame(1 / 60.0f);
    Animator* animator = c->get<Animator>();
    ASSERT_TRUE(animator);
    EXPECT_EQ(animator->stateInfo().name, "Idle");
    for (const char* name :
         {humanoid::kSpine, humanoid::kHead, humanoid::kLeftHand, humanoid::kRightLowerArm})
      EXPECT_EQ(animator->bone(name), findBelow(c, name)) << name;
    auto* body = c->findChild("Body")->get<SkinnedMeshRenderer>();
    ASSERT_TRUE(body && body->mesh && body->mesh->skinned());
    const auto& bones = body->resolvedBones();
    ASSERT_EQ(bones.size(), body->mesh->boneNames.size());
    for (const auto& b : bones) EXPECT_TRUE(b);
  }
}

}  // namespace
}  // namespace rd
