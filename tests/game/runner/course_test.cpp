// A runner course written as data: scenery repeated at a spacing, the track laid along the course's
// spline, and sections that build the obstacle spawners they describe; a clone of a built course
// builds nothing twice. And the shipped level files stay short.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/duel/PlayerDisplay.h"
#include "game/runner/ObstacleDisplay.h"
#include "platform/core/runtime.h"
#include "tests/content_dir.h"

namespace rd {
namespace {

// The second section leaves out turns, scale and revealDistance, and the first has two positions
// but one turn and one template, so the lists differ in length on purpose of the checks below. No
// section or box is given its number here; the builders add it.
constexpr const char* kLevel = R"({"objects": [
  {"name": "Level", "children": [
    {"name": "Player", "components": [{"type": "PlayerDisplay"}]},
    {"name": "Lamps", "position": [-5, 0, 4],
     "components": [{"type": "Repeat", "prefab": "templates/box.json", "count": 3, "step": [0, 0, 10]}]},
    {"name": "Course", "components": [
      {"type": "Spline", "points": [[0, 0, 0], [0, 0, 12], [3, 0, 16]]},
      {"type": "SplineTrack", "prefab": "templates/box.json", "width": 11, "height": 0.04, "overlap": 2},
      {"type": "RunnerSection", "start": [0, 0, 20], "obstacles": ["templates/box.json"],
       "at": [[1, 0, 2], [-1, 0, 9]], "turns": [180], "scale": [1.6, 1, 1], "revealDistance": 7},
      {"type": "RunnerSection", "start": [0, 0, 40], "obstacles": ["templates/box.json"], "at": [[0, 0, 2]],
       "randomSpawn": true}]}
  ]}
]})";

// Members are destroyed in reverse order, so the runtime goes before the directory it reads its
// content from.
struct CourseTest : ::testing::Test {
  testing::ContentDir dir;
  std::unique_ptr<Runtime> rt;
  void SetUp() override {
    // Both files must exist before loadScene, since the scene names the box template by path.
    dir.write("templates/box.json", R"({"objects": [{"name": "Box"}]})");
    dir.write("scenes/level.json", kLevel);
    rt = std::make_unique<Runtime>(Services{.contentRoot = dir.root});
    ASSERT_TRUE(rt->loadScene("scenes/level.json").empty());
    // The objects described by the components are looked up after this one frame; most tests here
    // run no other.
    rt->frame(1.0f / 60);
  }
};

TEST_F(CourseTest, ScenerySitsAtItsSpacing) {
  Object* lamps = rt->find("Level/Lamps");
  ASSERT_EQ(lamps->childCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lamps->child(i)->name, "Box" + std::to_string(i));
    // The step is added to the parent's own position: z is 4, 14 and 24 for the three boxes.
    EXPECT_EQ(lamps->child(i)->position(), (Vec3{-5, 0, 4 + 10.0f * float(i)}));
  }
}

// Segments of 12 straight ahead and of 5 turned 36.87 degrees right; each as long as it plus the
// overlap, the first reaching overlap/2 further back.
TEST_F(CourseTest, TheTrackLiesAlongEachSegmentOfTheSpline) {
  // The first segment runs from z 0 to 12. With half the overlap, 1, at both ends and 1 more at
  // the back it spans -2 to 13, a length of 15.
  Object* first = rt->find("Level/Course/Box0");
  Object* bend = rt->find("Level/Course/Box1");
  ASSERT_TRUE(first && bend);
  EXPECT_NEAR(first->localScale().z, 15, 1e-4f);
  EXPECT_NEAR(first->position().z - first->localScale().z / 2, -2, 1e-4f) << "starts behind the start";
  EXPECT_NEAR(first->position().z + first->localScale().z / 2, 13, 1e-4f);
  // The bend goes from (0, 0, 12) to (3, 0, 16), so its middle is (1.5, 0, 14), its length 5, and
  // 7 with the overlap. Its yaw is the angle whose tangent is 3/4.
  EXPECT_NEAR((bend->position() - Vec3{1.5f, 0, 14}).length(), 0, 1e-4f);
  EXPECT_NEAR(bend->localEulerAngles().y, 36.87f, 0.01f);
  EXPECT_EQ(bend->localScale(), (Vec3{11, 0.04f, 7}));
  // Three points make two segments, so there is no third box.
  EXPECT_EQ(rt->find("Level/Course/Box2"), nullptr);
}

TEST_F(CourseTest, EachSectionBuildsTheSpawnerItDescribes) {
  Object* s1 = rt->find("Level/Course/Section1");
  Object* s2 = rt->find("Level/Course/Section2");
  ASSERT_TRUE(s1 && s2);
  EXPECT_EQ(s1->position(), (Vec3{0, 0, 20}));
  auto* spawner = s1->get<ObstacleDisplay>();
  ASSERT_TRUE(spawner);
  EXPECT_EQ(spawner->spawnDetectDistance, 7);
  EXPECT_FALSE(spawner->randomSpawn);
  // The level data names no player for the section, so the link has to be found while building.
  EXPECT_EQ(spawner->_playerDisplay.get(), rt->find("Level/Player")->get<PlayerDisplay>()) << "the level's";
  Object* p0 = rt->find("Level/Course/Section1/Spawns/P0");
  Object* p1 = rt->find("Level/Course/Section1/Spawns/P1");
  ASSERT_TRUE(p0 && p1);
  EXPECT_EQ(p0->localPosition(), (Vec3{1, 0, 2}));
  // 180 and -180 are the same turn, so the sign is dropped.
  EXPECT_NEAR(std::fabs(p0->localEulerAngles().y), 180, 1e-3f);
  EXPECT_NEAR(p1->localEulerAngles().y, 0, 1e-3f) << "no turn past the list";
  // The scale is a single value for the section, so the second point has it too, unlike the turn.
  EXPECT_EQ(p1->localScale(), (Vec3{1.6f, 1, 1}));
  // Two positions but one template: in ordered mode the second position stays empty.
  EXPECT_EQ(spawner->obstacleObjectList.size(), 1u) << "ordered: one template, one obstacle";
  EXPECT_TRUE(s2->get<ObstacleDisplay>()->randomSpawn);
}

TEST_F(CourseTest, ACloneOfABuiltCourseBuildsNothingTwice) {
  // The copy is taken after the build, so it holds the built children together with the components
  // that built them; the next frame is their chance to build again.
  Object* copy = rt->instantiate(*rt->find("Level"));
  rt->frame(1.0f / 60);
  auto count = [](Object* o, const std::string& prefix) {
    int n = 0;
    // rfind with position 0 can match only at the start of the name, and the comparison adds 1 or
    // 0.
    for (Object* c : o->children()) n += c->name.rfind(prefix, 0) == 0;
    return n;
  };
  // Looked up from the copy, because the original is still in the scene under the same path.
  Object* lamps = copy->findChild("Lamps");
  Object* course = copy->findChild("Course");
  ASSERT_TRUE(lamps && course);
  EXPECT_EQ(lamps->childCount(), 3);
  EXPECT_EQ(count(course, "Box"), 2);
  EXPECT_EQ(count(course, "Section"), 2);
}

TEST(LevelFiles, EveryLevelFileIsAtMostSixtyLines) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(RD_CONTENT_DIR "/levels")) {
    std::ifstream in(entry.path());
    int lines = 0;
    // getline also counts a last line that has no newline at its end.
    for (std::string line; std::getline(in, line);) ++lines;
    EXPECT_LE(lines, 60) << entry.path();
    ++files;
  }
  // An empty directory would otherwise pass without a single file being checked.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace rd
