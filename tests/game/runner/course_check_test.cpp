// The runner courses as the check sees them: every shipped one reaches its finish, and a course
// changed so that its runner never could is an error naming the level.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/runner/CourseCheck.h"
#include "platform/core/runtime.h"
#include "tests/shipped_content.h"

namespace rd {
namespace {

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file with its first `from` replaced by `to` (which must be there).
std::string edited(const std::string& rel, const std::string& from, const std::string& to) {
  std::string text = readText(std::string(RD_CONTENT_DIR) + "/" + rel);
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(CourseCheck, ShippedCoursesReachTheirFinishAndBrokenOnesAreErrors) {
  {
    Runtime rt({.contentRoot = RD_CONTENT_DIR});
    EXPECT_EQ(courseErrors(rt, "levels"), std::vector<std::string>{});
  }
  const std::string spline = "levels/runner_2.json", straight = "levels/runner_1.json";
  const std::string course = "{\"name\": \"Course\",", player = "{\"name\": \"Player\",";
  struct Case {
    const char* what;
    std::string file, text, error;
  } cases[] = {
      {"a spline that climbs away", spline, edited(spline, course, course + " \"rotation\": [-90, 0, 0],"),
       "its spline never passes through the finish"},
      {"a spline scaled to nothing", spline, edited(spline, course, course + " \"scale\": [0, 0, 0],"),
       "its spline never passes through the finish"},
      {"a spline that stops short", spline, edited(spline, "[0, 0, 182], [0, 0, 192]]", "[0, 0, 176]]"),
       "its spline never passes through the finish"},
      {"a runner facing away from the finish", straight,
       edited(straight, player, player + " \"rotation\": [0, 180, 0],"), "never reaches the finish"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ShippedContent content;
    content.files.put(content.at(c.file), c.text);
    Runtime rt(content.services());
    std::vector<std::string> errors = courseErrors(rt, "levels");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(c.file + ": ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
  }
}

}  // namespace
}  // namespace rd
