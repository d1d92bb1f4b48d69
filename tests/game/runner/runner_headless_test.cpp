// Runner levels end to end through the headless host: one won and one lost from input scripts, and
// the bot: the perfect one completes every level of the list, duels and runners alike, in order,
// and one that never touches the screen fails a runner level.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/run_program.h"

namespace {

using rd::testing::buildFile;
using rd::testing::runRingduel;

// Preferences that start at the first runner level (index 2 of the level list). The scripted runs
// start in the game scene itself (no title scene), so their times are the level's own.
std::string atFirstRunner(const std::string& name) { return buildFile(name + ".json", "{\"Level\": 2}"); }

std::string summaryOf(const rd::testing::ProgramRun& r) { return r.out.substr(r.out.rfind("{\"frames\"")); }

TEST(RunnerHeadless, AScriptedRunClearsTheCourseAndOneThatDoesNothingHitsTheFirstBarrel) {
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {RD_FIXTURES_DIR "/input/runner_win.txt",
       "\"results\":[{\"level\":2,\"template\":\"runner_1.json\",\"kind\":\"runner\",\"won\":true,"},
      {nullptr,
       "\"results\":[{\"level\":2,\"template\":\"runner_1.json\",\"kind\":\"runner\",\"won\":false,"},
  };
  for (const Case& c : cases) {
    std::string script =
        c.script ? c.script
                 : buildFile("runner_idle.txt",
                             "0.3 click Lobby/Start/Card/Play\n1.0 click Canvas/MainMenu/TapToPlay\n");
    rd::testing::ProgramRun r =
        runRingduel("--headless --scene scenes/game.json --seconds 34 --input " + script + " --prefs " +
                    atFirstRunner(c.script ? "runner_win_prefs" : "runner_idle_prefs"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(summaryOf(r).find(c.result), std::string::npos) << summaryOf(r);
  }
}

TEST(RunnerHeadless, PerfectBotCompletesTheWholeListInOrder) {
  std::string prefs = std::string(RD_BINARY_DIR) + "/runner_list_prefs.json";
  std::remove(prefs.c_str());
  rd::testing::ProgramRun r = runRingduel("--headless --bot perfect --levels 8 --prefs " + prefs);
  ASSERT_EQ(r.status, 0) << r.out;
  std::string s = summaryOf(r);
  EXPECT_NE(s.find("\"levels_completed\":8,\"levels_failed\":0,\"level\":8,"), std::string::npos) << s;
  const char* order[] = {"duel_1", "duel_2",   "runner_1", "duel_3",
                         "duel_4", "runner_2", "duel_5",   "runner_3"};
  size_t at = 0;
  for (int i = 0; i < 8; ++i) {
    std::string kind = std::string(order[i]).substr(0, std::string(order[i]).find('_'));
    std::string entry = "{\"level\":" + std::to_string(i) + ",\"template\":\"" + order[i] +
                        ".json\",\"kind\":\"" + kind + "\",\"won\":true,\"seconds\":";
    size_t found = s.find(entry, at);
    ASSERT_NE(found, std::string::npos) << entry << "\n" << s;
    at = found;
  }
}

TEST(RunnerHeadless, BotThatNeverTouchesFailsARunnerLevel) {
  rd::testing::ProgramRun r =
      runRingduel("--headless --bot none --levels 1 --prefs " + atFirstRunner("runner_none_prefs"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(summaryOf(r).find("\"kind\":\"runner\",\"won\":false,"), std::string::npos) << summaryOf(r);
}

}  // namespace
