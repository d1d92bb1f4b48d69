// Runtimes share nothing that changes: two different duels played by bots in two threads at once
// give each the same log, events and ending as when it plays alone.
#include <gtest/gtest.h>

#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/bot.h"
#include "platform/core/runtime.h"

namespace rd::app {
namespace {

// Everything a run says, in order: its log lines, its analytics events, and where it ended.
struct Transcript : LogSink, AnalyticsSink {
  std::vector<std::string> lines;
  int finished = 0;  // levels completed or failed
  void line(std::string_view text) override { lines.emplace_back(text); }
  void progression(ProgressStatus s, std::string_view name) override {
    lines.push_back(std::string("analytics: ") + progressName(s) + " " + std::string(name));
    if (s != ProgressStatus::Start) ++finished;
  }
};

struct Duel {
  const char* bot;
  uint64_t seed;
  int levels;
};

// Plays the game from its first scene until the bot has moved on from `levels` levels; when
// `together` is given, the frames start once every run sharing it is ready.
std::vector<std::string> play(const Duel& d, std::latch* together = nullptr) {
  Transcript said;
  Runtime rt(Services{.log = &said, .analytics = &said, .seed = d.seed, .contentRoot = RD_CONTENT_DIR});
  EXPECT_EQ(rt.loadBuildList(), std::vector<std::string>{});
  EXPECT_EQ(rt.loadBuildScene(0), std::vector<std::string>{});
  std::string error;
  std::optional<Bot> bot = Bot::named(d.bot, d.seed, error);
  EXPECT_TRUE(bot) << error;
  if (together) together->arrive_and_wait();
  if (!bot) return said.lines;
  constexpr int kFramesPerLevel = 600 * 60;
  int frame = 0;
  for (; frame < kFramesPerLevel * d.levels && bot->movedOn() < d.levels; ++frame) {
    bot->beforeFrame(rt, said.finished);
    rt.frame(1.0f / 60.0f);
  }
  said.lines.push_back("frames " + std::to_string(frame) + ", levels finished " +
                       std::to_string(said.finished) + ", objects " + std::to_string(rt.objectCount()));
  return said.lines;
}

TEST(ParallelWorlds, TwoDuelsInTwoThreadsPlayAsEachDoesAlone) {
  const Duel duels[] = {{"0.8", 11, 3}, {"casual", 5, 2}};
  std::vector<std::string> alone[2] = {play(duels[0]), play(duels[1])};
  ASSERT_NE(alone[0], alone[1]) << "two different duels";
  EXPECT_NE(alone[0].back().find("levels finished 3"), std::string::npos) << alone[0].back();

  std::vector<std::string> side[2];
  std::latch together(2);
  std::thread first([&] { side[0] = play(duels[0], &together); });
  std::thread second([&] { side[1] = play(duels[1], &together); });
  first.join();
  second.join();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(duels[i].bot);
    ASSERT_EQ(side[i].size(), alone[i].size());
    for (size_t l = 0; l < alone[i].size(); ++l) ASSERT_EQ(side[i][l], alone[i][l]) << "line " << l;
  }
}

}  // namespace
}  // namespace rd::app
