// The shipped level list past its end: the stretch it repeats keeps the mix of duels and runner
// levels that the list itself has, whatever the levels in it are.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/flow/LevelManager.h"
#include "game/runner/RunnerSetupManager.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/runtime.h"

namespace rd {
namespace {

TEST(ShippedList, TheRepeatedStretchHoldsDuelsAndRunnerLevels) {
  MemoryPrefStore store;
  RecordingLog log;
  Runtime rt(Services{.log = &log, .prefs = &store, .contentRoot = RD_CONTENT_DIR});
  ASSERT_EQ(rt.loadScene("scenes/game.json"), std::vector<std::string>{});
  rt.frame(1.0f / 60.0f);
  LevelManager* levels = instanceOf<LevelManager>(rt).get();
  ASSERT_TRUE(levels);
  const int count = int(levels->levelPrefabList.size());
  ASSERT_GT(count, 0);
  std::vector<std::string> repeated;  // "duel" or "runner", for one pass of the repeated stretch
  for (int level = count; level < 2 * count; ++level) {
    levels->level = level;
    int index = levels->templateIndex();
    if (!repeated.empty() && index == std::clamp(levels->repeatFrom, 0, count - 1)) break;
    Object* spawned = rt.instantiate(levels->levelPrefabList[size_t(index)]);
    ASSERT_TRUE(spawned) << levels->levelPrefabList[size_t(index)].path();
    repeated.push_back(spawned->getInChildren<RunnerSetupManager>(true) ? "runner" : "duel");
    rt.destroy(spawned);
    rt.frame(1.0f / 60.0f);
  }
  auto has = [&](const char* kind) { return std::count(repeated.begin(), repeated.end(), kind) > 0; };
  EXPECT_TRUE(has("duel") && has("runner"))
      << "repeatFrom " << levels->repeatFrom << " repeats " << repeated.size() << " levels of one kind only";
}

}  // namespace
}  // namespace rd
