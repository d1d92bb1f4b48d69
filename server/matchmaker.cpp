#include "server/matchmaker.h"

#include <algorithm>
#include <cmath>

namespace rd::server {

void Matchmaker::add(ConnectionId c, int level, double now, double rating) {
  if (contains(c)) return;
  uint64_t order = nextOrder_++;
  inOrder_[order] = {c, level, now, rating};
  byLevel_[level][order] = c;
  where_[c] = order;
}

void Matchmaker::remove(ConnectionId c) {
  if (auto it = where_.find(c); it != where_.end()) erase(it->second);
}

void Matchmaker::erase(uint64_t order) {
  auto it = inOrder_.find(order);
  auto level = byLevel_.find(it->second.level);
  level->second.erase(order);
  if (level->second.empty()) byLevel_.erase(level);
  where_.erase(it->second.c);
  inOrder_.erase(it);
}

// A player of the nearest level other than w, within the rules (of that level's longest waiting,
// the closest rating); on a tie in distance, the one who has waited longer. Everyone who queued before w has
// found nobody near, so whoever this finds queued after w and w's own wait decides whether the search may
// widen.
std::optional<Matchmaker::Partner> Matchmaker::partnerFor(uint64_t order, const Waiting& w,
                                                          double now) const {
  bool widened = now - w.since >= rules_.widenAfter;
  auto within = [&](int gap) { return widened || gap <= rules_.closeLevels; };
  auto closestOf = [&](const std::map<uint64_t, ConnectionId>& players) -> std::optional<uint64_t> {
    std::optional<uint64_t> chosen;
    double closest = 0;
    int weighed = 0;
    for (auto it = players.begin(); it != players.end() && weighed < kRatingChoice; ++it) {
      if (it->first == order) continue;
      ++weighed;
      double apart = std::abs(inOrder_.at(it->first).rating - w.rating);
      if (!chosen || apart < closest) chosen = it->first, closest = apart;
    }
    return chosen;
  };
  std::optional<Partner> best;
  auto consider = [&](int gap, std::optional<uint64_t> o) {
    if (o && (!best || gap < best->gap || (gap == best->gap && *o < best->order))) best = Partner{gap, *o};
    return o.has_value();
  };
  auto from = byLevel_.lower_bound(w.level);
  for (auto up = from; up != byLevel_.end() && within(up->first - w.level); ++up)
    if (consider(up->first - w.level, closestOf(up->second))) break;
  for (auto down = from; down != byLevel_.begin();) {
    --down;
    if (!within(w.level - down->first) || consider(w.level - down->first, closestOf(down->second))) break;
  }
  return best;
}

std::vector<Matchmaker::Pair> Matchmaker::pairs(double now) {
  std::vector<Pair> out;
  for (auto it = inOrder_.begin(); it != inOrder_.end();) {
    uint64_t order = it->first;
    Waiting w = it->second;
    std::optional<Partner> p = partnerFor(order, w, now);
    ++it;
    if (!p) continue;
    Waiting other = inOrder_.at(p->order);
    out.push_back({w.c, other.c, std::min(w.level, other.level)});
    if (it != inOrder_.end() && it->first == p->order) ++it;
    erase(order);
    erase(p->order);
  }
  return out;
}

std::vector<Matchmaker::Waiting> Matchmaker::waiting() const {
  std::vector<Waiting> out;
  out.reserve(inOrder_.size());
  for (const auto& [order, w] : inOrder_) out.push_back(w);
  return out;
}

}  // namespace rd::server
