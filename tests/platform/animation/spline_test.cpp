// Splines by arc length, the follower's even pace and its offset in the path's frame, and bad
// control points in content.
#include "platform/animation/spline.h"

#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "tests/content_dir.h"

namespace rd {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct SplineTest : ::testing::Test {
  Runtime rt;
  Object* course = rt.createObject("Course");
  Spline* spline = course->add<Spline>();
  Object* runner = rt.createObject("Runner");
  SplineFollower* follower = runner->add<SplineFollower>();

  SplineTest() { follower->spline = spline; }
};

TEST_F(SplineTest, ArcLengthOfStraightAndBentPathsInWorldUnits) {
  spline->points.points = {{0, 0, 0}, {0, 0, 10}, {0, 0, 25}};
  EXPECT_NEAR(spline->length(), 25, 1e-3f);
  EXPECT_NEAR(spline->positionAt(12.5f).z, 12.5f, 1e-3f) << "distance is arc length, not the curve parameter";
  course->setLocalScale({2, 2, 2});
  EXPECT_NEAR(spline->length(), 50, 1e-3f) << "the object's scale counts";
  course->setLocalScale({1, 1, 1});

  // A quarter turn through three points on a circle of radius 10: smooth through the middle point,
  // longer than the two chords and close to the arc.
  Vec3 middle{10 - 10 * std::cos(kPi / 4), 0, 10 * std::sin(kPi / 4)};
  spline->points.points = {{0, 0, 0}, middle, {10, 0, 10}};
  float chords = 2 * 20 * std::sin(kPi / 8);
  EXPECT_GT(spline->length(), chords);
  EXPECT_NEAR(spline->length(), 10 * kPi / 2, 0.02f * 10 * kPi / 2);
  EXPECT_LT(distance(spline->positionAt(spline->length() / 2), middle), 1e-3f);
  EXPECT_NEAR(spline->positionAt(1000).x, 10, 1e-4f) << "distances past the end hold at the end";
  EXPECT_NEAR(spline->positionAt(-5).z, 0, 1e-4f);
}

TEST_F(SplineTest, FollowerMovesAtConstantSpeedAlongACurveAndStopsAtTheEnd) {
  spline->points.points = {{0, 0, 0}, {0, 0, 8}, {8, 0, 14}, {8, 0, 30}};
  course->setPosition({3, 0, 0});
  follower->speed = 6;
  follower->start = 1;
  rt.frame(kFrame);
  Vec3 last = runner->position();
  for (int f = 0; f < 120; ++f) {
    rt.frame(kFrame);
    Vec3 now = runner->position();
    EXPECT_NEAR(distance(now, last), 6 * kFrame, 0.004f) << "frame " << f;
    EXPECT_GT(dot(runner->forward(), now - last), 0.99f * distance(now, last)) << "faces along the path";
    last = now;
  }
  EXPECT_NEAR(follower->distance(), 1 + 6 * kFrame * 121, 1e-3f);
  follower->follow = false;
  float held = follower->distance();
  rt.frame(kFrame);
  EXPECT_EQ(follower->distance(), held) << "follow off holds its place";
  follower->follow = true;
  for (int f = 0; f < 600; ++f) rt.frame(kFrame);
  EXPECT_NEAR(follower->distance(), spline->length(), 1e-4f);
  EXPECT_NEAR(runner->position().x, 11, 1e-3f);
  EXPECT_NEAR(runner->position().z, 30, 1e-3f);
}

TEST_F(SplineTest, MotionOffsetIsInThePathsFrame) {
  struct Case {
    Vec3 towards;  // the path runs from the origin this way
    Vec2 offset;
    Vec3 expected;  // displacement from the path's point
  } cases[] = {
      {{0, 0, 10}, {1.5f, 0}, {1.5f, 0, 0}},    // heading +z: right is +x
      {{10, 0, 0}, {1.5f, 0}, {0, 0, -1.5f}},   // heading +x: right is -z
      {{0, 0, -10}, {2, 0.5f}, {-2, 0.5f, 0}},  // heading -z: right is -x, up stays up
  };
  for (const Case& c : cases) {
    spline->points.points = {{0, 0, 0}, c.towards};
    follower->motionOffset = c.offset;
    follower->setDistance(4);
    Vec3 d = runner->position() - spline->positionAt(4);
    EXPECT_NEAR(d.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(d.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(d.z, c.expected.z, 1e-4f);
  }
}

TEST(SplineContent, BadPointsAreErrorsNamingTheField) {
  struct Case {
    const char* points;
    const char* message;
  } cases[] = {
      {"[[0, 0, 0]]", "at least two points, found 1"},
      {"[]", "at least two points, found 0"},
      {"[[0, 0, 0], [0, 0, 0], [0, 0, 5]]", "points 0 and 1 are less than 0.01 apart"},
      {"[[0, 0, 0], [0, 0, 1e-7], [0, 0, 5]]", "points 0 and 1 are less than 0.01 apart"},
      {"[[0, 0, 0], [0, 0, 1e30]]", "expected a number from -100000 to 100000, found 1e+30"},
      {"[[0, 0], [0, 0, 5]]", "points"},
      {"3", "points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    testing::ContentDir dir;
    dir.write("scenes/s.json", std::string(R"({"objects": [{"name": "Course", "components": [)") +
                                   R"({"type": "Spline", "points": )" + c.points + "}]}]}");
    Runtime rt({.contentRoot = dir.root});
    auto errors = rt.loadScene("scenes/s.json");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Course"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
  }
}

// A follower that stands still, runs backwards or covers a course in no time never ends a level.
TEST(SplineContent, AFollowersSpeedLiesInItsRange) {
  for (const char* speed : {"0", "-10", "3e38"}) {
    SCOPED_TRACE(speed);
    testing::ContentDir dir;
    dir.write("scenes/s.json",
              std::string(R"({"objects": [{"name": "Course", "components": [{"type": "Spline", )") +
                  R"("points": [[0, 0, 0], [0, 0, 5]]}]}, {"name": "Runner", "components": [)" +
                  R"({"type": "SplineFollower", "spline": {"ref": "Course"}, "speed": )" + speed + "}]}]}");
    Runtime rt({.contentRoot = dir.root});
    auto errors = rt.loadScene("scenes/s.json");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Runner: SplineFollower.speed: expected a number from 0.01 to 1000"),
              std::string::npos)
        << errors[0];
  }
}

}  // namespace
}  // namespace rd
