// Runner levels end to end through the headless host: one won from an input script, and one that
// does nothing stumbles at the first obstacle and never finishes; the perfect bot completes the
// whole level list, duels and runners alike, in the list's order.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/run_program.h"

namespace {

using rd::testing::buildFile;
using rd::testing::runRingduel;

// The level list of the game scene, as content paths ("levels/duel_1.json", ...).
std::vector<std::string> levelList() {
  std::ifstream in(RD_CONTENT_DIR "/scenes/game.json");
  nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
  std::vector<std::string> list;
  auto find = [&](const nlohmann::json& j, auto& self) -> void {
    if (j.is_object() && j.contains("levelPrefabList"))
      list = j["levelPrefabList"].get<std::vector<std::string>>();
    if (j.is_structured())
      for (const nlohmann::json& child : j) self(child, self);
  };
  find(scene, find);
  return list;
}

bool isRunner(const std::string& level) { return level.find("/runner_") != std::string::npos; }

// The index of runner_1, the level the input script plays, in the list.
int runner1Index() {
  std::vector<std::string> list = levelList();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == "levels/runner_1.json") return int(i);
  return -1;
}

// Preferences that start at runner_1. The scripted runs start in the game scene itself (no title
// scene), so their times are the level's own.
std::string atRunner1(const std::string& name) {
  return buildFile(name + ".json", "{\"Level\": " + std::to_string(runner1Index()) + "}");
}

std::string summaryOf(const rd::testing::ProgramRun& r) { return r.out.substr(r.out.rfind("{\"frames\"")); }

TEST(RunnerHeadless, AScriptedRunClearsTheCourseAndOneThatDoesNothingNeverFinishes) {
  ASSERT_GE(runner1Index(), 0);
  std::string level = std::to_string(runner1Index());
  struct Case {
    const char* script;
    std::string result;
  } cases[] = {
      {RD_FIXTURES_DIR "/input/runner_win.txt",
       "\"results\":[{\"level\":" + level +
           ",\"template\":\"runner_1.json\",\"kind\":\"runner\",\"won\":true,"},
      {nullptr, "\"levels_completed\":0,\"levels_failed\":0,\"level\":" + level + ",\"results\":[]"},
  };
  for (const Case& c : cases) {
    std::string script =
        c.script ? c.script
                 : buildFile("runner_idle.txt",
                             "0.3 click Lobby/Start/Card/Play\n1.0 click Canvas/MainMenu/TapToPlay\n");
    rd::testing::ProgramRun r =
        runRingduel("--headless --scene scenes/game.json --seconds 38 --input " + script + " --prefs " +
                    atRunner1(c.script ? "runner_win_prefs" : "runner_idle_prefs"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(summaryOf(r).find(c.result), std::string::npos) << summaryOf(r);
    if (!c.script) {
      EXPECT_NE(r.out.find("sound: thud"), std::string::npos) << "it stumbles, and stays";
    }
  }
}

// Runs into the first bar without sliding, then flicks down a person's reaction time (0.3 s) after
// getting up: the knock back leaves the room for that second try, so there is one stumble only.
TEST(RunnerHeadless, AfterAStumbleASwipeAtAPersonsPaceClearsTheObstacle) {
  ASSERT_GE(runner1Index(), 0);
  // The run starts at 3.93 s; the barrel is jumped, the bar met at 10.05 s, up again at 10.85 s; the
  // wall after it, not steered round here, comes at 12.5 s.
  std::string script = buildFile("runner_second_try.txt",
                                 "0.3 click Lobby/Start/Card/Play\n1.0 click Canvas/MainMenu/TapToPlay\n"
                                 "8.716 key Up\n11.15 down 270 500\n11.19 move 270 400\n11.29 up\n");
  rd::testing::ProgramRun r = runRingduel("--headless --scene scenes/game.json --seconds 12 --input " +
                                          script + " --prefs " + atRunner1("runner_second_try_prefs"));
  ASSERT_EQ(r.status, 0) << r.out;
  size_t first = r.out.find("sound: thud");
  ASSERT_NE(first, std::string::npos) << "the bar was not met";
  EXPECT_EQ(r.out.find("sound: thud", first + 1), std::string::npos) << r.out;
}

TEST(RunnerHeadless, PerfectBotCompletesTheWholeListInOrder) {
  std::vector<std::string> list = levelList();
  ASSERT_FALSE(list.empty());
  std::string prefs = std::string(RD_BINARY_DIR) + "/runner_list_prefs.json";
  std::remove(prefs.c_str());
  std::string n = std::to_string(list.size());
  rd::testing::ProgramRun r = runRingduel("--headless --bot perfect --levels " + n + " --prefs " + prefs);
  ASSERT_EQ(r.status, 0) << r.out;
  std::string s = summaryOf(r);
  EXPECT_NE(s.find("\"levels_completed\":" + n + ",\"levels_failed\":0,\"level\":" + n + ","),
            std::string::npos)
      << s;
  size_t at = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string file = list[i].substr(list[i].rfind('/') + 1);
    std::string entry = "{\"level\":" + std::to_string(i) + ",\"template\":\"" + file + "\",\"kind\":\"" +
                        (isRunner(list[i]) ? "runner" : "duel") + "\",\"won\":true,\"seconds\":";
    size_t found = s.find(entry, at);
    ASSERT_NE(found, std::string::npos) << entry << "\n" << s;
    at = found;
  }
}

TEST(RunnerHeadless, BotThatNeverTouchesNeverFinishesARunnerLevel) {
  rd::testing::ProgramRun r =
      runRingduel("--headless --bot none --levels 1 --prefs " + atRunner1("runner_none_prefs"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(summaryOf(r).find("\"levels_completed\":0,\"levels_failed\":0,"), std::string::npos)
      << summaryOf(r);
}

}  // namespace
