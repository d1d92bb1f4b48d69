// Transforms, hierarchy, safe references and destruction.
//
// Index of this file:
//   [SECTION] Math
//   [SECTION] Scene
//   [SECTION] SceneLoad
//   [SECTION] MeshRegistry
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/core/behaviour.h"
#include "platform/core/runtime.h"
#include "tests/content_dir.h"

namespace rd {
namespace {

// Compares each axis with an absolute tolerance, as rotations and matrix products leave small
// rounding errors.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// [SECTION] Math
TEST(Math, EulerReadBackLiesInRangeAndRoundTrips) {
  struct Case {
    Vec3 in, out;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},           {{-85, 0, 0}, {275, 0, 0}}, {{275, 0, 0}, {275, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},     {{0, -90, 0}, {0, 270, 0}}, {{360, 720, -360}, {0, 0, 0}},
      {{30, 200, 350}, {30, 200, 350}},
  };
  for (auto& c : cases) {
    Vec3 e = Quat::euler(c.in).eulerAngles();
    for (int i = 0; i < 3; ++i) {
      // Checked apart from the expected value, because a tiny negative angle would pass the
      // tolerance below and still be out of range.
      EXPECT_GE(e[i], 0.0f);
      EXPECT_LT(e[i], 360.0f);
    }
    expectNear(e, c.out, 1e-3f);
  }
}

TEST(Math, ConventionsLeftHandedZThenXThenY) {
  expectNear(Quat::euler({0, 90, 0}) * Vec3::forward(), {1, 0, 0});   // yaw right turns +Z to +X
  expectNear(Quat::euler({90, 0, 0}) * Vec3::forward(), {0, -1, 0});  // pitch down
  // Z is applied first, then X, then Y.
  Quat q = Quat::euler({30, 40, 50});
  // The rightmost factor reaches the vector first: 50 about Z, then 30 about X, then 40 about Y.
  // The test vector has three different components, so a wrong order shows.
  Quat manual =
      Quat::angleAxis(40, {0, 1, 0}) * Quat::angleAxis(30, {1, 0, 0}) * Quat::angleAxis(50, {0, 0, 1});
  expectNear(q * Vec3{1, 2, 3}, manual * Vec3{1, 2, 3});
  expectNear(Quat::lookRotation({1, 0, 1}) * Vec3::forward(), Vec3{1, 0, 1}.normalized());
  EXPECT_FLOAT_EQ(lerp(0.f, 10.f, 2.f), 10.f) << "lerp clamps t";
}

// [SECTION] Scene
// A transform's matrix turns each scaled axis exactly as a quaternion turns a vector: poses read
// either way agree bit for bit.
TEST(Math, TransformColumnsAreTheTurnedScaledAxesBitForBit) {
  const Quat turns[] = {
      {}, Quat::euler({10, 20, 30}), Quat::euler({-85, 190, 3}), Quat{0.5f, -0.5f, 0.5f, -0.5f}};
  const Vec3 scales[] = {{1, 1, 1}, {2, -0.5f, 3}, {1e-3f, 7, 0}};
  for (Quat q : turns)
    for (Vec3 s : scales) {
      Mat4 m = Mat4::trs({1, 2, 3}, q, s);
      Vec3 axes[] = {q * Vec3{s.x, 0, 0}, q * Vec3{0, s.y, 0}, q * Vec3{0, 0, s.z}};
      for (int c = 0; c < 3; ++c) {
        Vec3 column{m.at(0, c), m.at(1, c), m.at(2, c)};
        EXPECT_EQ(std::memcmp(&column, &axes[c], sizeof column), 0) << "column " << c;
      }
    }
}

TEST(Scene, ReparentingKeepsWorldPose) {
  Runtime rt;
  Object* a = rt.createObject("a");
  a->setLocalPosition({1, 2, 3});
  a->setLocalEulerAngles({0, 90, 0});
  // The scale is uniform on purpose: an uneven scale above a rotated child would shear it, which
  // position, rotation and scale cannot express.
  a->setLocalScale({2, 2, 2});
  Object* b = rt.createObject("b");
  b->setPosition({5, 0, 0});
  b->setEulerAngles({10, 20, 0});
  Vec3 wp = b->position();
  Vec3 fwd = b->forward();
  b->setParent(a);
  expectNear(b->position(), wp);
  expectNear(b->forward(), fwd);
  // The world scale stays 1 although the parent's is 2, so the child's local scale must have
  // become 0.5.
  expectNear(b->lossyScale(), {1, 1, 1});
  EXPECT_EQ(a->child(0), b);
  b->setParent(nullptr);
  expectNear(b->position(), wp);
  // The local position is (5, 0, 0) by now. Scaled by 2, turned by a's 90 degree yaw to (0, 0,
  // -10) and moved by (1, 2, 3), it lands near (1, 2, -7).
  b->setParent(a, false);  // without keeping: the local values stay, the world pose moves
  EXPECT_NE(b->position(), wp);
}

// The world pose is cached per object (its local matrix apart from its parent's): after every kind
// of change, read back in between, it must equal the matrices composed afresh.
TEST(Scene, CachedWorldPoseFollowsEveryChange) {
  Runtime rt;
  Object* root = rt.createObject("root");
  Object* mid = rt.createObject("mid", root);
  Object* leaf = rt.createObject("leaf", mid);
  Object* other = rt.createObject("other");
  auto fresh = [](const Object* o) {
    Mat4 m = Mat4::trs(o->localPosition(), o->localRotation(), o->localScale());
    for (const Object* p = o->parent(); p; p = p->parent())
      m = Mat4::trs(p->localPosition(), p->localRotation(), p->localScale()) * m;
    return m;
  };
  std::function<void()> changes[] = {
      [&] {
        leaf->setLocalPosition({0, 1, 2});
      },
      [&] {
        mid->setLocalRotation(Quat::euler({10, 20, 30}));
      },  // the leaf's own pose holds
      [&] {
        leaf->setLocalRotation(Quat::euler({0, 45, 0}));
      },
      [&] {
        root->setLocalScale({2, 1, 1});
      },
      [&] {
        leaf->setLocalScale({1, 3, 1});
      },
      [&] { leaf->setParent(other); },  // keeps the world pose: new local values
      [&] {
        other->setLocalPosition({4, 0, 0});
      },
      [&] { leaf->setParent(mid, false); },
      [&] {
        leaf->setPosition({1, 1, 1});
      },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    changes[i]();
    for (const Object* o : {root, mid, leaf, other}) {
      Mat4 want = fresh(o);
      Mat4 inverse = want.inverse();
      for (int k = 0; k < 16; ++k) {
        ASSERT_NEAR(o->localToWorld().m[k], want.m[k], 1e-5f) << "change " << i;
        ASSERT_NEAR(o->worldToLocal().m[k], inverse.m[k], 1e-4f) << "change " << i;
      }
      // The cache's own product gives the general one's bits: every seed's duel rests on them.
      if (const Object* p = o->parent()) {
        Mat4 general = p->localToWorld() * Mat4::trs(o->localPosition(), o->localRotation(), o->localScale());
        ASSERT_EQ(std::memcmp(general.m, o->localToWorld().m, sizeof general.m), 0) << "change " << i;
      }
    }
  }
}

TEST(Scene, ActiveInHierarchyAndComponentLookup) {
  Runtime rt;
  struct Marker : Behaviour {};
  Object* root = rt.createObject("root");
  Object* mid = rt.createObject("mid", root);
  Object* leaf = rt.createObject("leaf", mid);
  auto* m = root->add<Marker>();
  EXPECT_EQ(leaf->getInParents<Marker>(), m);
  // The path to search starts below the object asked, while path() includes the root's own name.
  EXPECT_EQ(root->findPath("mid/leaf"), leaf);
  EXPECT_EQ(leaf->path(), "root/mid/leaf");
  // Switching off the middle object leaves the leaf's own flag alone, so the leaf comes back by
  // itself when the middle one does.
  mid->setActive(false);
  EXPECT_TRUE(leaf->activeSelf());
  EXPECT_FALSE(leaf->activeInHierarchy());
  mid->setActive(true);
  EXPECT_TRUE(leaf->activeInHierarchy());
}

TEST(Scene, RefsReadEmptyAfterDestructionAtFrameEnd) {
  Runtime rt;
  Object* o = rt.createObject("o");
  Object* c = rt.createObject("c", o);
  // Both references are taken while the objects live; only the parent is then destroyed, so the
  // child's must empty through the hierarchy.
  Ref<Object> ro = o, rc = c;
  rt.destroy(o);
  EXPECT_TRUE(ro) << "destruction is deferred to the end of the frame";
  rt.frame(1 / 60.f);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rc) << "children go with their parent";
  // A new object reusing the slot must not revive the old reference.
  Object* n = rt.createObject("n");
  EXPECT_FALSE(ro);
  EXPECT_EQ(Ref<Object>(n).get(), n);
}

// Each runtime keeps its own slots: a reference never reaches into another world, and one that
// outlives its runtime stays empty when a later runtime takes over the freed table.
TEST(Scene, RefsBelongToTheirRuntime) {
  Ref<Object> stale;
  {
    Runtime gone;
    stale = gone.createObject("gone");
  }
  EXPECT_FALSE(stale);
  Runtime a, b;
  Ref<Object> first = a.createObject("a"), second = b.createObject("b");
  EXPECT_FALSE(stale) << "a new runtime's first object is not the old one's";
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->name, "a");
  EXPECT_EQ(second->name, "b");
  a.destroy(first.get());
  a.frame(1 / 60.f);
  EXPECT_FALSE(first);
  EXPECT_TRUE(second) << "the other runtime's objects are untouched";
}

TEST(Scene, WhatWasMarkedForDestructionGoesWhereverItMoved) {
  Runtime rt;
  Object* level = rt.createObject("level");
  Ref<Object> leaves = rt.createObject("leaves", level), stays = rt.createObject("stays");
  Ref<Object> joins = rt.createObject("joins");
  // The mark falls on the whole tree as it stands now: leaves is doomed even after it moves out,
  // and joins becomes doomed by moving in.
  rt.destroy(level);
  leaves->setParent(nullptr);  // out to the root after the mark, in the same frame
  rt.destroy(leaves.get());    // already marked: must not be forgotten
  joins->setParent(level);     // into the marked tree: goes with it
  rt.frame(1 / 60.f);
  EXPECT_FALSE(leaves);
  EXPECT_FALSE(joins);
  ASSERT_TRUE(stays);
  ASSERT_EQ(rt.roots().size(), 1u);
  EXPECT_EQ(rt.roots()[0], stays.get());
  // The root list alone would not show an object that was unlinked but never freed; the total
  // count does.
  EXPECT_EQ(rt.objectCount(), 1u);
}

TEST(Scene, FreeingRootsKeepsTheOthersInOrder) {
  Runtime rt;
  std::vector<Object*> made;
  for (int i = 0; i < 6; ++i) made.push_back(rt.createObject("r" + std::to_string(i)));
  // Removes the first, a middle and the last root, while r1 stops being a root by moving under r2.
  // That leaves r2 and r4 in their old order.
  rt.destroy(made[0]);
  rt.destroy(made[3]);
  rt.destroy(made[5]);
  made[1]->setParent(made[2]);
  rt.frame(1 / 60.f);
  std::vector<std::string> names;
  for (Object* r : rt.roots()) names.push_back(r->name);
  EXPECT_EQ(names, (std::vector<std::string>{"r2", "r4"}));
  made[1]->setParent(nullptr);
  EXPECT_EQ(rt.find("r1"), made[1]);
  // An object that becomes a root again goes to the end of the list, not back to its former place.
  EXPECT_EQ(rt.roots().back(), made[1]);
}

TEST(Scene, DelayedDestructionUsesScaledGameTime) {
  Runtime rt;
  Ref<Object> o = rt.createObject("o");
  rt.destroy(o.get(), 1.0f);
  // Set after the destruction was requested and still effective, so the delay runs down in game
  // time as it passes. Each frame counts 1/30 s: 29 frames are about 0.967 s, 30 are 1 s.
  rt.time().timeScale = 2;
  for (int i = 0; i < 29; ++i) rt.frame(1 / 60.f);
  EXPECT_TRUE(o);
  rt.frame(1 / 60.f);
  EXPECT_FALSE(o) << "30 frames at double speed are 1 s of game time";
}

// [SECTION] SceneLoad
TEST(SceneLoad, SurvivorsMoveAcrossUnchangedAndTheRestGoesAtTheEndOfTheFrame) {
  Runtime rt({.contentRoot = RD_FIXTURES_DIR});
  rt.setBuildScenes({"scenes/tiny.json", "scenes/ui_click.json"});
  ASSERT_TRUE(rt.loadBuildScene(0).empty());
  EXPECT_EQ(rt.activeSceneIndex(), 0);
  Object* holder = rt.createObject("Holder");
  Ref<Object> keep = rt.createObject("Keep", holder);
  keep->setPosition({1, 2, 3});
  Ref<Object> keepChild = rt.createObject("KeepChild", keep.get());
  // Held as a reference rather than a pointer, because it is read again after the load has
  // destroyed the object.
  Ref<Object> tiny = rt.find("Tiny");
  // Takes Keep out of Holder, which is not kept, so that Holder can go with the old scene without
  // pulling Keep along.
  rt.keepAcrossLoads(keep.get());
  EXPECT_EQ(keep->parent(), nullptr) << "a survivor is a root";
  expectNear(keep->position(), {1, 2, 3});

  rt.requestSceneLoad(1);
  EXPECT_TRUE(tiny) << "the load waits for the end of the frame";
  rt.frame(1 / 60.f);
  EXPECT_FALSE(tiny);
  EXPECT_EQ(rt.find("Holder"), nullptr);
  ASSERT_TRUE(keep && keepChild);
  EXPECT_EQ(keepChild->parent(), keep.get());
  expectNear(keep->position(), {1, 2, 3});
  EXPECT_EQ(rt.activeSceneIndex(), 1);
  EXPECT_NE(rt.find("Canvas"), nullptr) << "the new scene's objects are in";
}

TEST(SceneLoad, ABadLoadLeavesTheCurrentSceneAsItIs) {
  testing::ContentDir dir;
  dir.write("scenes/good.json", R"({"objects": [{"name": "Good"}]})");
  dir.write("scenes/bad.json", R"({"objects": [{"name": "Bad", "components": [{"type": "Nope"}]}]})");
  struct Case {
    int index;
    const char* expected;
  } cases[] = {{1, "Nope"}, {2, "cannot read"}, {3, "not in the build list"}, {-1, "not in the build list"}};
  // In turn: an unknown component type, a listed scene with no file, an index past the end and a
  // negative one. Each case gets its own runtime, so log lines from one cannot satisfy another.
  for (auto& c : cases) {
    Runtime rt({.contentRoot = dir.root});
    rt.setBuildScenes({"scenes/good.json", "scenes/bad.json", "scenes/missing.json"});
    ASSERT_TRUE(rt.loadBuildScene(0).empty());
    // A direct load hands its errors to the caller and must leave both the objects and the active
    // index as they were.
    auto errors = rt.loadBuildScene(c.index);
    ASSERT_FALSE(errors.empty()) << c.index;
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    EXPECT_NE(rt.find("Good"), nullptr) << c.index;
    EXPECT_EQ(rt.activeSceneIndex(), 0);
    // Asked for by game code, the same failure is logged at the end of the frame.
    rt.requestSceneLoad(c.index);
    rt.frame(1 / 60.f);
    EXPECT_NE(rt.find("Good"), nullptr) << c.index;
    // The cast is unchecked: it relies on a runtime that was given no log sink recording its lines
    // in a RecordingLog.
    auto& lines = static_cast<RecordingLog&>(rt.logSink()).lines;
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(c.expected), std::string::npos) << lines.back();
  }
}

TEST(SceneLoad, TheBuildListIsReadFromContent) {
  // Having no file is no error and gives an empty list. An empty array, an entry that is not a
  // string, a wrong key and broken JSON are errors, and one bad entry rejects the whole list: the
  // valid first scene is not kept either.
  struct Case {
    const char* file;  // null: no build list at all
    std::vector<std::string> scenes;
    bool error;
  } cases[] = {
      {nullptr, {}, false},
      {R"({"scenes": ["scenes/a.json", "scenes/b.json"]})", {"scenes/a.json", "scenes/b.json"}, false},
      {R"({"scenes": []})", {}, true},
      {R"({"scenes": ["scenes/a.json", 3]})", {}, true},
      {R"({"scene": ["scenes/a.json"]})", {}, true},
      {R"({"scenes": [)", {}, true},
  };
  for (auto& c : cases) {
    testing::ContentDir dir;
    if (c.file) dir.write("scenes/build.json", c.file);
    Runtime rt({.contentRoot = dir.root});
    auto errors = rt.loadBuildList();
    EXPECT_EQ(!errors.empty(), c.error) << (c.file ? c.file : "no file");
    EXPECT_EQ(rt.buildScenes(), c.scenes) << (c.file ? c.file : "no file");
  }
}

}  // namespace
}  // namespace rd

#include "platform/render/mesh.h"

namespace rd {
namespace {
// [SECTION] MeshRegistry
TEST(MeshRegistry, ReplacingARecipeKeepsMeshesAlreadyHandedOut) {
  registerMeshRecipe("test_tri", [] {
    MeshData m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    return m;
  });
  // Must come before the second registration, so that a mesh built from the old recipe is in use
  // when the recipe changes.
  const MeshData* first = findMesh("test_tri");
  ASSERT_NE(first, nullptr);
  registerMeshRecipe("test_tri", [] { return MeshData{}; });
  EXPECT_EQ(first->positions.size(), 3u) << "still readable (the sanitizer build catches a free)";
  // Looking the name up again uses the new recipe and finds no positions, while the earlier
  // pointer still shows its three.
  EXPECT_TRUE(findMesh("test_tri")->positions.empty()) << "the new recipe serves from now on";
}
}  // namespace
}  // namespace rd
