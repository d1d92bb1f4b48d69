// Input scripts: a time is a plain number of seconds, every bad line names FILE:LINE, and an event
// keeps its line for messages at run time.
#include "app/input_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/run_program.h"

namespace rd::app {
namespace {

TEST(InputScript, TimesThatAreNotPlainSecondsAreErrorsWithTheirLine) {
  // strtod reads each of these as a number that never fires, fires at once, or silently sorts
  // every later event away (nan).
  for (const char* time :
       {"nan", "inf", "1e400", "0x10", "1e2", "-1", "+1", "1.2.3", "2000000", ".", "1,5"}) {
    std::vector<std::string> errors;
    auto events = parseInputScript("0.5 tap 1 2\n" + std::string(time) + " tap 3 4\n", "s.txt", errors);
    ASSERT_EQ(errors.size(), 1u) << time;
    EXPECT_EQ(errors[0].rfind("s.txt:2: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(time), std::string::npos) << errors[0];
  }
}

TEST(InputScript, EventsAreSortedByTimeAndKnowWhereTheyCameFrom) {
  std::vector<std::string> errors;
  auto events =
      parseInputScript("# taps\n2 tap 1 2\n0.25 click Canvas/Play\n.5 key Space\n", "s.txt", errors);
  ASSERT_TRUE(errors.empty()) << errors[0];
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].at, 0.25);
  EXPECT_EQ(events[0].where, "s.txt:3");
  EXPECT_EQ(events[1].at, 0.5);
  EXPECT_EQ(events[2].at, 2.0);
  EXPECT_EQ(events[2].where, "s.txt:2");
}

TEST(InputScript, PlainTimesWaitForAFrameStartAndExactOnesLandInsideTheFrameBefore) {
  struct Case {
    const char* line;
    int64_t frame;
    float lead;
  } cases[] = {
      {"0.3 tap 1 1", 3, 0},        // on a frame start (0.1 x 3 is a hair above 0.3)
      {"0.25 tap 1 1", 3, 0},       // the next frame start, as if it happened then
      {"@0.25 tap 1 1", 2, 0.05f},  // the frame that starts before it, 0.05 s in
      {"@0.3 down 1 1", 3, 0},      // exactly on a start
      {"@0 tap 1 1", 0, 0},        {"@0.5 key Space", 5, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    auto events = parseInputScript(std::string(c.line) + "\n", "s.txt", errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    scheduleInputScript(events, 0.1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].frame, c.frame) << c.line;
    EXPECT_NEAR(events[0].lead, c.lead, 1e-6) << c.line;
  }
  // Applied in frame order: an exact moment may come before a plain time written earlier than it.
  std::vector<std::string> errors;
  auto events = parseInputScript("0.21 tap 1 1\n@0.29 tap 2 2\n", "s.txt", errors);
  scheduleInputScript(events, 0.1);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].where, "s.txt:2");
  EXPECT_EQ(events[0].frame, 2);
  EXPECT_EQ(events[1].frame, 3);
  EXPECT_EQ(parseInputScript("@ tap 1 1\n@@1 tap 1 1\n", "s.txt", errors).size(), 0u);
  EXPECT_EQ(errors.size(), 2u);
}

TEST(InputScript, AFileThatCannotBeReadIsOneErrorNamingIt) {
  for (std::string path : {std::string(RD_BINARY_DIR), std::string(RD_BINARY_DIR) + "/no_such_script.txt"}) {
    std::vector<std::string> errors;
    EXPECT_TRUE(readInputScript(path, errors).empty());
    ASSERT_EQ(errors.size(), 1u) << path;
    EXPECT_NE(errors[0].find("cannot read input file " + path + ": "), std::string::npos) << errors[0];
  }
  std::vector<std::string> errors;
  auto events = readInputScript(rd::testing::buildFile("one_tap_script.txt", "1 tap 5 6\n"), errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(events.size(), 1u);
}

}  // namespace
}  // namespace rd::app
