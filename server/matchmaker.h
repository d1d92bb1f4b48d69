// Matchmaker — the queue of players looking for an opponent and the rule that pairs them: levels
// within `closeLevels` of each other at once; once either has waited `widenAfter` seconds, the
// nearest level in the queue. The longest-waiting player is served first. The pair plays the lower
// of their two levels, which both have reached.
//
//   Matchmaker mm({.closeLevels = 1, .widenAfter = 3});
//   mm.add(connection, level, now);
//   for (Matchmaker::Pair p : mm.pairs(now)) startMatch(p);
//
// Not here: who the players are or how they are told; the server keeps that.
#pragma once

#include <cstdint>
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

  explicit Matchmaker(Rules rules) : rules_(rules) {}

  void add(ConnectionId c, int level, double now);
  void remove(ConnectionId c);
  bool contains(ConnectionId c) const;
  size_t size() const { return waiting_.size(); }
  // Takes every pair the rules allow out of the queue.
  std::vector<Pair> pairs(double now);

 private:
  struct Waiting {
    ConnectionId c;
    int level;
    double since;
  };
  Rules rules_;
  std::vector<Waiting> waiting_;  // in the order they queued
};

}  // namespace rd::server
