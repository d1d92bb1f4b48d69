// forEachShippedLevel — the game scene as a player meets it at each place of the shipped level list:
// a fresh runtime whose stored level is that place, after its first frame. The list's length is read
// from the scene itself, so a level added to the list is visited without a test edit.
//
//   forEachShippedLevel([&](Runtime& rt, LevelManager& levels) {
//     if (!levels.player->get<RunnerMotion>()) return;  // a duel
//     ...
//   });
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/LevelManager.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/runtime.h"

namespace rd {

template <class Visit>
void forEachShippedLevel(Visit visit) {
  size_t levelCount = 0;
  for (size_t index = 0; index == 0 || index < levelCount; ++index) {
    SCOPED_TRACE("level index " + std::to_string(index));
    MemoryPrefStore store;
    store.setInt("Level", int(index));
    RecordingLog log;
    Runtime rt(Services{.log = &log, .prefs = &store, .contentRoot = RD_CONTENT_DIR});
    ASSERT_EQ(rt.loadScene("scenes/game.json"), std::vector<std::string>{});
    rt.frame(1.0f / 60.0f);
    LevelManager* levels = instanceOf<LevelManager>(rt).get();
    ASSERT_TRUE(levels);
    levelCount = levels->levelPrefabList.size();
    visit(rt, *levels);
  }
}

}  // namespace rd
