// A level takes all of its objects with it: whatever was tapped and when, moving on or retrying
// leaves exactly the objects that a fresh launch of the level it lands on has.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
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

// The summary: the program's last line.
nlohmann::json summaryOf(const std::string& out) {
  size_t end = out.find_last_not_of('\n');
  size_t start = out.rfind('\n', end);
  return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1), nullptr, false);
}

// Every played level starts among as many objects as a fresh launch of that level: nothing a level
// leaves behind piles up, whether it was won or lost and retried. RD_LONG_RUN_LEVELS makes the run
// longer (scripts/test --soak).
TEST(LevelLifetime, ALongRunStartsEachLevelAmongTheObjectsOfAFreshLaunch) {
  const char* env = std::getenv("RD_LONG_RUN_LEVELS");
  int levels = env && *env ? std::atoi(env) : 20;
  // By template: a fresh launch's objects around the first level that plays it.
  std::map<std::string, long> freshCounts;
  auto freshCount = [&](const std::string& name, int level) {
    auto [at, added] = freshCounts.try_emplace(name, -1);
    if (!added) return at->second;
    std::string prefs = buildFile("long_run_fresh_" + name + ".json",
                                  "{\"Nickname\": \"RingBot\", \"Level\": " + std::to_string(level) + "}");
    rd::testing::ProgramRun fresh = runRingduel("--headless --bot perfect --levels 1 --prefs " + prefs);
    nlohmann::json summary = summaryOf(fresh.out);
    if (fresh.status == 0 && summary.is_object() && !summary["results"].empty())
      at->second = summary["results"][0]["objects"].get<long>();
    return at->second;
  };
  for (const char* bot : {"perfect", "0.5"}) {
    SCOPED_TRACE(bot);
    rd::testing::ProgramRun run =
        runRingduel("--headless --bot " + std::string(bot) + " --levels " + std::to_string(levels));
    ASSERT_EQ(run.status, 0) << run.out.substr(run.out.size() > 4000 ? run.out.size() - 4000 : 0);
    nlohmann::json summary = summaryOf(run.out);
    ASSERT_TRUE(summary.is_object());
    ASSERT_EQ(summary["results"].size(), size_t(levels));
    for (const nlohmann::json& r : summary["results"]) {
      int level = r["level"].get<int>();
      long expected = freshCount(r["template"].get<std::string>(), level);
      ASSERT_GT(expected, 0) << "fresh launch at level " << level;
      EXPECT_EQ(r["objects"].get<long>(), expected) << "level " << level << " (" << r["template"] << ")";
    }
  }
}

}  // namespace
