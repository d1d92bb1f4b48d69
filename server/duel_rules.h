// DuelRules — what the server needs of a duel level to judge it: the glass track's ends, the timing
// bar's swing speeds and the player's green band. RuleBook reads them from the game's own content,
// by spawning the level as the game does, so a level edited there is judged as it now plays.
//
//   RuleBook book(contentRoot);
//   std::optional<DuelRules> rules = book.forLevel(4);  // the stored "Level" 4; nullopt: not a duel
//
// Errors: a content root that does not load reads as no duel for every level.
// Not here: the judging itself (Referee).
#pragma once

#include <map>
#include <optional>
#include <string>

namespace rd::server {

struct DuelRules {
  int lowest = -2, highest = 2;  // the track's slot indices; past either end the duel is decided
  float startSpeed = 1;          // swing speed with the glass in the middle
  float speedRate = 0;           // swing speed added per slot the thrower leads by
  float minGreen = 0, maxGreen = 0;
  // The swing speed for a side whose lead is this many slots (negative: behind), as the game's bar
  // restarts its swing (BarController::AgainPlay).
  float swingSpeed(int lead) const;
};

class RuleBook {
 public:
  explicit RuleBook(std::string contentRoot) : contentRoot_(std::move(contentRoot)) {}
  // Loads a level the first time it is asked for (a few ms) and keeps it.
  std::optional<DuelRules> forLevel(int level);

 private:
  std::string contentRoot_;
  std::map<int, std::optional<DuelRules>> byLevel_;
};

}  // namespace rd::server
