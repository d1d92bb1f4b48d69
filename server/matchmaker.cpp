#include "server/matchmaker.h"

#include <algorithm>
#include <cstdlib>

namespace rd::server {

void Matchmaker::add(ConnectionId c, int level, double now) {
  if (!contains(c)) waiting_.push_back({c, level, now});
}

void Matchmaker::remove(ConnectionId c) {
  std::erase_if(waiting_, [c](const Waiting& w) { return w.c == c; });
}

bool Matchmaker::contains(ConnectionId c) const {
  return std::any_of(waiting_.begin(), waiting_.end(), [c](const Waiting& w) { return w.c == c; });
}

// Quadratic in the queue's length, which stays short: a pairing pass runs on every tick.
std::vector<Matchmaker::Pair> Matchmaker::pairs(double now) {
  std::vector<Pair> out;
  std::vector<bool> taken(waiting_.size(), false);
  for (size_t i = 0; i < waiting_.size(); ++i) {
    if (taken[i]) continue;
    size_t best = waiting_.size();
    int bestGap = 0;
    for (size_t j = i + 1; j < waiting_.size(); ++j) {
      if (taken[j]) continue;
      int gap = std::abs(waiting_[i].level - waiting_[j].level);
      bool patient =
          now - waiting_[i].since < rules_.widenAfter && now - waiting_[j].since < rules_.widenAfter;
      if (patient && gap > rules_.closeLevels) continue;
      if (best == waiting_.size() || gap < bestGap) best = j, bestGap = gap;
    }
    if (best == waiting_.size()) continue;
    taken[i] = taken[best] = true;
    out.push_back({waiting_[i].c, waiting_[best].c, std::min(waiting_[i].level, waiting_[best].level)});
  }
  std::vector<Waiting> left;
  for (size_t i = 0; i < waiting_.size(); ++i)
    if (!taken[i]) left.push_back(waiting_[i]);
  waiting_ = std::move(left);
  return out;
}

}  // namespace rd::server
