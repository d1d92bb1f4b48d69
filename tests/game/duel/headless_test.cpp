// The duel end to end through the headless host and its bot: a perfect player wins the first level
// and the store moves on, a player who never taps loses it, and five levels replay identically for
// one seed, their log pinned by one hash (pinned_duel_log.h). Each finished level is told in one
// story line with both sides' hits and throws.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>

#include "tests/game/duel/pinned_duel_log.h"
#include "tests/run_program.h"

namespace {

struct Played : rd::testing::ProgramRun {
  std::string summary() const { return out.substr(out.rfind("{\"frames\"")); }
};

Played ringduel(const std::string& args) { return {rd::testing::runRingduel("--headless " + args)}; }

// A fresh preferences file for one run.
std::string freshPrefs(const std::string& name) {
  std::string path = std::string(RD_BINARY_DIR) + "/" + name + ".json";
  std::remove(path.c_str());
  return path;
}

// The story line of the first level: won or lost, then you hits/throws, opponent hits/throws.
struct Story {
  std::string outcome;
  int youHits = -1, youThrows = -1, opponentHits = -1, opponentThrows = -1;
};
Story firstLevelStory(const std::string& out) {
  std::smatch m;
  std::regex line(
      R"(level 1 \(duel\): (won|lost) in [0-9]+\.[0-9] s — you (\d+)/(\d+) hits, opponent (\d+)/(\d+)\n)");
  if (!std::regex_search(out, m, line)) return {};
  return {m[1], std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])};
}

TEST(DuelHeadless, PerfectBotWinsTheFirstLevelAndTheStoreMovesOn) {
  std::string prefs = freshPrefs("duel_perfect_prefs");
  Played r = ringduel("--bot perfect --levels 1 --prefs " + prefs);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.summary().find("\"levels_completed\":1,\"levels_failed\":0,\"level\":1,"), std::string::npos)
      << r.summary();
  EXPECT_NE(r.out.find("analytics: Complete \"Complate The Game\""), std::string::npos);
  Story story = firstLevelStory(r.out);
  EXPECT_EQ(story.outcome, "won") << r.out;
  EXPECT_GT(story.youThrows, 0);
  EXPECT_EQ(story.youHits, story.youThrows) << "a perfect player never misses";
  EXPECT_LE(story.opponentHits, story.opponentThrows);
  std::stringstream stored;
  stored << std::ifstream(prefs).rdbuf();
  EXPECT_EQ(nlohmann::json::parse(stored.str())["Level"], 1) << stored.str();
}

TEST(DuelHeadless, BotThatNeverTapsLoses) {
  Played r = ringduel("--bot none --levels 1 --prefs " + freshPrefs("duel_none_prefs"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("analytics: Fail \"Fail The Game\""), std::string::npos) << r.out;
  EXPECT_NE(r.summary().find("\"levels_completed\":0,\"levels_failed\":1,\"level\":0,"), std::string::npos)
      << r.summary();
  EXPECT_EQ(r.out.find("Mouse 0"), std::string::npos) << "never tapped the bar";
  Story story = firstLevelStory(r.out);
  EXPECT_EQ(story.outcome, "lost") << r.out;
  EXPECT_EQ(story.youThrows, 0);
  EXPECT_GT(story.opponentHits, 0) << "the opponent took the glass";
  EXPECT_LE(story.opponentHits, story.opponentThrows);
}

// The run behind the pinned hash, with its wall-clock figures blanked; more: further options.
Played pinnedDuel(const std::string& prefsName, const std::string& more = "") {
  Played r =
      ringduel("--bot 0.8 --levels 5 --seed 11 --log-times --prefs " + freshPrefs(prefsName) + " " + more);
  r.out = std::regex_replace(r.out, std::regex("\"(wall_seconds|speedup)\":[0-9.e+-]+"), "\"$1\":_");
  return r;
}

// FNV-1a, 64 bits: stable across machines and compilers.
uint64_t fnv1a(const std::string& text) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ULL;
  return h;
}

TEST(DuelHeadless, FiveLevelsReplayIdenticallyForASeed) {
  Played a = pinnedDuel("duel_replay_prefs_a"), b = pinnedDuel("duel_replay_prefs_b");
  ASSERT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.summary().find("\"analytics_events\":10,"), std::string::npos)
      << "five starts, five ends: " << a.summary();
}

// A bot that plays like a person: one seed, one play; another seed, another.
TEST(DuelHeadless, HumanBotReplaysItsSeed) {
  auto play = [](int seed) {
    Played r = ringduel("--bot newcomer --levels 1 --log-times --seed " + std::to_string(seed) + " --prefs " +
                        freshPrefs("duel_human_prefs"));
    r.out = std::regex_replace(r.out, std::regex("\"(wall_seconds|speedup)\":[0-9.e+-]+"), "\"$1\":_");
    return r;
  };
  Played a = play(4), b = play(4), c = play(5);
  ASSERT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out, c.out);
  EXPECT_GT(firstLevelStory(a.out).youThrows, 0) << a.out;
}

TEST(DuelHeadless, FiveLevelLogMatchesThePinnedHash) {
  Played r = pinnedDuel("duel_pinned_prefs");
  ASSERT_EQ(r.status, 0) << r.out;
  char got[32];
  std::snprintf(got, sizeof got, "0x%016llxULL", static_cast<unsigned long long>(fnv1a(r.out)));
  EXPECT_EQ(fnv1a(r.out), rd::testing::kPinnedDuelLogHash)
      << "the duel's log changed; if that is intended, set kPinnedDuelLogHash in "
         "tests/game/duel/pinned_duel_log.h to "
      << got << " and say why in the commit";
}

// A run without a picture skips work that only the picture reads; a run that draws does it all.
// Both must play the same duel.
TEST(DuelHeadless, ARunThatDrawsPlaysTheSameDuelAsOneThatDrawsNothing) {
  Played drawn = pinnedDuel("duel_drawn_prefs",
                            "--size 90x160 --screenshot " + std::string(RD_BINARY_DIR) + "/duel_drawn.png");
  ASSERT_EQ(drawn.status, 0) << drawn.out;
  EXPECT_EQ(fnv1a(drawn.out), rd::testing::kPinnedDuelLogHash) << drawn.out;
}

TEST(DuelHeadless, BadSkillIsRefused) {
  Played r = ringduel("--bot 1.5 --levels 1");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("--bot: '1.5' is not a skill from 0 to 1, 'perfect', 'none', 'newcomer'"),
            std::string::npos)
      << r.out;
}

}  // namespace
