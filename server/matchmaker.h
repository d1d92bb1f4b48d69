// Matchmaker — the queue of players looking for an opponent and the rule that pairs them: levels
// within `closeLevels` of each other at once; once either has waited `widenAfter` seconds, the
// nearest level in the queue. The longest-waiting player is served first. The pair plays the lower
// of their two levels, which both have reached. Within that nearest level the partner is, among
// the few who have waited longest there, the one whose rating is closest (the older on a tie).
//
//   Matchmaker mm({.closeLevels = 1, .widenAfter = 3});
//   mm.add(connection, level, now);
//   for (Matchmaker::Pair p : mm.pairs(now)) startMatch(p);
//
// Not here: who the players are or how they are told; the server keeps that.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "server/transport.h"

namespace rd::server {

class Matchmaker {
 public:
  struct Rules {
    int closeLevels = 1;
    double widenAfter = 3;  // seconds
  };
  struct Pair {
    ConnectionId first, second;  // first waited longer
    int level;
  };
  struct Waiting {
    ConnectionId c;
    int level;
    double since;
    double rating;
  };

  explicit Matchmaker(Rules rules) : rules_(rules) {}

  void add(ConnectionId c, int level, double now, double rating = 0);
  void remove(ConnectionId c);
  bool contains(ConnectionId c) const { return where_.count(c) > 0; }
  size_t size() const { return inOrder_.size(); }
  // Takes every pair the rules allow out of the queue: a lookup by level for each waiting player,
  // so a pass over many thousands stays cheap.
  std::vector<Pair> pairs(double now);
  // Everyone waiting, in the order they queued.
  std::vector<Waiting> waiting() const;

 private:
  struct Partner {
    int gap;
    uint64_t order;
  };
  std::optional<Partner> partnerFor(uint64_t order, const Waiting& w, double now) const;
  void erase(uint64_t order);

  // How many of a level's longest waiting are weighed by rating: a close rating is preferred, but
  // nobody waits behind a long queue of later players for it, and a pass stays cheap.
  static constexpr int kRatingChoice = 8;

  Rules rules_;
  uint64_t nextOrder_ = 0;
  std::map<uint64_t, Waiting> inOrder_;                      // by the order they queued
  std::map<int, std::map<uint64_t, ConnectionId>> byLevel_;  // each level's players, oldest first
  std::unordered_map<ConnectionId, uint64_t> where_;         // a player's place in inOrder_
};

}  // namespace rd::server
