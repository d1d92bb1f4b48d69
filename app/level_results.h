// level_results.h — one record per finished level for the headless summary's "results": the level
// index, its template's file name, whether it was a duel or a runner level, won or lost, and the
// game seconds from its start (the game running) to its finish.
//
//   results.started(rt);                 // at the Start event
//   results.finished(rt, true);          // at Complete (true) or Fail (false)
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

 private:
  struct Result {
    int level = 0;
    std::string templateName, kind;
    bool won = false;
    double seconds = 0;
  };
  std::vector<Result> results_;
  double startedAt_ = 0;
};

}  // namespace rd::app
