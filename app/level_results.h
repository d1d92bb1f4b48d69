// level_results.h — one record per finished level for the headless summary's "results": the level
// index, its template's file name, whether it was a duel or a runner level, won or lost, and the
// game seconds from its start (the game running) to its finish; for a duel also each side's hits
// and throws, told only in the readable story line (the summary keeps its fields); and "objects", the
// world's objects at its start besides the level's own, the same for each play of one template unless
// something leaks.
//
//   results.started(rt);                 // at the Start event
//   results.finished(rt, true);          // at Complete (true) or Fail (false)
//   results.storyLine();                 // "level 1 (duel): won in 29.8 s — you 6/7 hits, opponent 3/8"
//   summary["results"] = results.json();
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace rd {
class Runtime;
}

namespace rd::app {

class LevelResults {
 public:
  void started(Runtime& rt);
  void finished(Runtime& rt, bool won);
  nlohmann::ordered_json json() const;
  // The last finished level in one readable line; empty before any.
  std::string storyLine() const;

 private:
  struct Result {
    int level = 0;
    std::string templateName, kind;
    bool won = false;
    double seconds = 0;
    size_t objectsAround = 0;
    int playerHits = 0, playerThrows = 0, opponentHits = 0, opponentThrows = 0;
  };
  std::vector<Result> results_;
  double startedAt_ = 0;
  size_t objectsAround_ = 0;
};

}  // namespace rd::app
