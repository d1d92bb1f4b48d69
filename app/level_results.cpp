/*
 * Keeps one record for each finished level and gives it out as a readable line or as JSON. started
 * saves the clock and an object count, and finished combines them with what the level's objects
 * hold at that moment, so a start must come before each finish for the seconds and the count to
 * belong to that level.
 */
#include "app/level_results.h"

#include <cmath>
#include <cstdio>

#include "game/duel/PersonDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/flow/LevelManager.h"
#include "game/runner/RunnerSetupManager.h"
#include "platform/core/runtime.h"

namespace rd::app {

namespace {
size_t objectsIn(const Object& o) {
  size_t n = 1;
  for (const Object* c : o.children()) n += objectsIn(*c);
  return n;
}
}  // namespace

void LevelResults::started(Runtime& rt) {
  startedAt_ = rt.time().time;
  // The level's own clone is left out: a course with random obstacles differs from play to play.
  LevelManager* levels = instanceOf<LevelManager>(rt).get();
  Object* level = levels ? levels->currentLevel.get() : nullptr;
  objectsAround_ = rt.objectCount() - (level ? objectsIn(*level) : 0);
}

void LevelResults::finished(Runtime& rt, bool won) {
  Result r;
  r.won = won;
  r.objectsAround = objectsAround_;
  r.seconds = std::round((rt.time().time - startedAt_) * 1000.0) / 1000.0;
  r.kind = "duel";
  if (LevelManager* levels = instanceOf<LevelManager>(rt).get()) {
    r.level = levels->level;
    if (!levels->levelPrefabList.empty()) {
      // Without a slash in the path, find_last_of gives npos, and npos + 1 wraps to 0, so the
      // whole path becomes the name.
      const std::string& path = levels->levelPrefabList[size_t(levels->templateIndex())].path();
      r.templateName = path.substr(path.find_last_of('/') + 1);
    }
    if (Object* level = levels->currentLevel.get()) {
      if (level->getInChildren<RunnerSetupManager>(true)) r.kind = "runner";
      if (PlayerDisplay* player = level->getInChildren<PlayerDisplay>(true)) {
        r.playerHits = player->hits;
        r.playerThrows = player->throws;
      }
      if (PersonDisplay* opponent = level->getInChildren<PersonDisplay>(true)) {
        r.opponentHits = opponent->hits;
        r.opponentThrows = opponent->throws;
      }
    }
  }
  // A record is added even when there is no level manager or current level; the fields that could
  // not be filled keep their defaults.
  results_.push_back(r);
}

std::string LevelResults::storyLine() const {
  if (results_.empty()) return {};
  const Result& r = results_.back();
  char text[160];
  // Levels are stored from 0 and shown from 1. snprintf returns the length it wanted to write, so
  // n is checked against the buffer before the duel's scores are appended.
  int n = std::snprintf(text, sizeof text, "level %lld (%s): %s in %.1f s", (long long)r.level + 1,
                        r.kind.c_str(), r.won ? "won" : "lost", r.seconds);
  if (r.kind == "duel" && n > 0 && size_t(n) < sizeof text)
    std::snprintf(text + n, sizeof text - size_t(n), " — you %d/%d hits, opponent %d/%d", r.playerHits,
                  r.playerThrows, r.opponentHits, r.opponentThrows);
  return text;
}

// Before any level has finished this is an empty array, not null.
nlohmann::ordered_json LevelResults::json() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const Result& r : results_)
    out.push_back({{"level", r.level},
                   {"template", r.templateName},
                   {"kind", r.kind},
                   {"won", r.won},
                   {"seconds", r.seconds},
                   {"objects", r.objectsAround}});
  return out;
}

}  // namespace rd::app
