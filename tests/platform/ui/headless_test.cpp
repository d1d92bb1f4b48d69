// The headless host's "click PATH" input line: a tap at the centre of a UI object.
#include <gtest/gtest.h>

#include <string>

#include "tests/run_program.h"

namespace {

using rd::testing::ProgramRun;

// Runs the fixture scene for 3 s with one input line, from an input file of the caller's name.
ProgramRun clickRun(const std::string& name, const std::string& inputLine) {
  std::string input = rd::testing::buildFile(name, inputLine + "\n");
  return rd::testing::runRingduel(
      "--headless --content " RD_FIXTURES_DIR " --scene scenes/ui_click.json --seconds 3 --input " + input);
}

TEST(UiHeadless, ClickTapsTheCentreOfTheNamedObject) {
  ProgramRun missed = clickRun("ui_click_missed.txt", "0.2 tap 1 1");
  ASSERT_EQ(missed.status, 0) << missed.out;
  EXPECT_NE(missed.out.find("Lamp off"), std::string::npos) << "a tap beside the button clicks nothing";

  ProgramRun clicked = clickRun("ui_click_stop.txt", "0.2 click Canvas/Stop");
  ASSERT_EQ(clicked.status, 0) << clicked.out;
  EXPECT_EQ(clicked.out.find("Lamp off"), std::string::npos) << "the button switched the blinker off\n"
                                                             << clicked.out;
}

TEST(UiHeadless, ClickOnAnythingButAUiObjectIsAnError) {
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {{"0.2 click Canvas/Nowhere", "no such object"},
               {"0.2 click Lamp", "not a user interface object"}};
  for (const Case& c : cases) {
    ProgramRun r = clickRun("ui_click_error.txt", c.line);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(c.error), std::string::npos) << r.out;
  }
}

}  // namespace
