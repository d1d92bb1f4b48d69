// A level takes all of its objects with it: whatever was tapped and when, moving on or retrying
// leaves exactly the objects that a fresh launch of the level it lands on has.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

#include "tests/run_program.h"

namespace {

using rd::testing::buildFile;
using rd::testing::runRingduel;

long summaryValue(const std::string& out, const std::string& key) {
  std::smatch m;
  if (!std::regex_search(out, m, std::regex("\"" + key + "\":(-?[0-9]+)"))) return -1;
  return std::stol(m[1]);
}

TEST(LevelLifetime, NextOrRetryLeavesWhatAFreshLaunchOfThatLevelHas) {
  struct Case {
    const char* name;
    const char* script;
  } cases[] = {
      // The Next tap must not also throw the old level's ring on its way out.
      {"next_after_key_c", "1.0 click Canvas/MainMenu/TapToPlay\n5.0 key C\n5.5 click Canvas/Finish/Next\n"},
      // The water splash is left in the world by the throw.
      {"next_after_key_g", "1.0 click Canvas/MainMenu/TapToPlay\n5.0 key G\n12.0 click Canvas/Finish/Next\n"},
      // The bar has moved to the camera rig but not yet been armed.
      {"next_before_the_bar_arms",
       "1.0 click Canvas/MainMenu/TapToPlay\n1.1 key C\n1.5 click Canvas/Finish/Next\n"},
      {"retry_after_key_f",
       "1.0 click Canvas/MainMenu/TapToPlay\n5.0 key F\n5.5 click Canvas/Finish/Retry\n"},
      {"next_then_retry",
       "1.0 click Canvas/MainMenu/TapToPlay\n5.0 key C\n5.5 click Canvas/Finish/Next\n"
       "6.5 click Canvas/MainMenu/TapToPlay\n10.0 key F\n10.5 click Canvas/Finish/Retry\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string base = std::string("lifetime_") + c.name;
    std::string prefs = std::string(RD_BINARY_DIR) + "/" + base + "_prefs.json";
    std::ofstream(prefs) << "{\"Nickname\": \"Tester\"}";  // a returning player: no start panel
    std::string input = buildFile(base + ".txt", c.script);
    rd::testing::ProgramRun played = runRingduel("--headless --scene scenes/game.json --seconds 16 --input " +
                                                 input + " --prefs " + prefs);
    ASSERT_EQ(played.status, 0) << played.out;
    EXPECT_EQ(played.out.find("Mouse 0"), std::string::npos) << "only buttons were tapped\n" << played.out;

    long level = summaryValue(played.out, "level");
    std::string freshPrefs = buildFile(
        base + "_fresh.json", "{\"Nickname\": \"Tester\", \"Level\": " + std::to_string(level) + "}");
    rd::testing::ProgramRun fresh =
        runRingduel("--headless --scene scenes/game.json --seconds 16 --prefs " + freshPrefs);
    ASSERT_EQ(fresh.status, 0) << fresh.out;
    EXPECT_EQ(summaryValue(played.out, "objects"), summaryValue(fresh.out, "objects"))
        << "level " << level << "\n"
        << played.out;
  }
}

}  // namespace
