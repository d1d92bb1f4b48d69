// Index of this file:
//   [SECTION] What the core keeps of a connection and of a match
//   [SECTION] Connections: opening, frames, limits
//   [SECTION] The conversation outside a match: hello, queue, leave, resume
//   [SECTION] In a match: arming, taps, the finish
//   [SECTION] Time (timeouts, pairing, grace, the match limit); matches begun and ended
//   [SECTION] Closing and sending
#include "server/match_server.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <vector>

#include "server/referee.h"

namespace rd::server {

using namespace rd::online;

// [SECTION] What the core keeps of a connection and of a match

struct MatchServer::Connection {
  // A hello moves Greeting to Lobby, a queue message moves Lobby to Queued, and attach() sets
  // Playing. endMatch() puts a connection back in Lobby, as does losing its place to a newer
  // connection.
  enum class Phase { Greeting, Lobby, Queued, Playing };
  ConnectionId id;
  std::string address;
  Phase phase = Phase::Greeting;
  double openedAt = 0, lastHeard = 0;
  double tokens = 0, refilledAt = 0;  // the rate limit's bucket
  double roundTrip = 0;               // smoothed, seconds
  // The start value lies far enough in the past that a connection which has finished no match
  // falls outside the finishCrossing window in handle().
  double finishedAt = -1e9;           // when its last match ended
  Hello hello;
  std::string match;  // while Playing
  int side = 0;
  bool closing = false;  // told to close: what still arrives is dropped
};

// A match holds each player's token, client id and nickname itself, so it outlives their
// connections: a side can drop, leaving connection at 0, and be taken up again by onResume().
struct MatchServer::Match {
  struct Side {
    ConnectionId connection = 0;  // 0: away
    std::string token, clientId, nick;
    int flag = 0;
    // Meaningful only while connection is 0; tick() measures the grace period from it.
    double awaySince = 0;
  };
  std::string id;
  std::array<Side, 2> sides;
  int level = 0;
  uint32_t seed = 0;
  double startedAt = 0;
  Referee referee;

  explicit Match(const DuelRules& rules) : referee(rules) {}
  // Each side is told its own token but the other side's nickname and flag, so both sides must be
  // filled in before this is called.
  Matched matchedFor(int side) const {
    const Side& other = sides[size_t(1 - side)];
    return Matched{id, sides[size_t(side)].token, side, other.nick, other.flag, level, seed};
  }
};

MatchServer::MatchServer(Transport& transport, ServerSettings settings, Hooks hooks)
    : transport_(transport), settings_(settings), hooks_(std::move(hooks)), queue_(settings.matching) {}

// Defined here because Connection and Match are incomplete in the header, and destroying the maps'
// unique_ptrs needs the full types.
MatchServer::~MatchServer() = default;

// [SECTION] Connections: opening, frames, limits

void MatchServer::opened(ConnectionId c, const std::string& address) {
  // The new connection is counted before the limit is checked, so with maxPerAddress at 16 the
  // seventeenth is dropped. It is entered in connections_ all the same, since drop() needs to find
  // it and closed() later takes its count back.
  int& fromThere = perAddress_[address];
  ++fromThere;
  auto conn = std::make_unique<Connection>();
  conn->id = c;
  conn->address = address;
  conn->openedAt = conn->lastHeard = conn->refilledAt = hooks_.clock();
  conn->tokens = settings_.rateBurst;
  connections_[c] = std::move(conn);
  if (fromThere > settings_.maxPerAddress) drop(c, "too many connections from this address");
}

void MatchServer::received(ConnectionId c, std::string_view frame) {
  receivedDecoded(c, frame, decodeFromClient(frame));
}

// Any frame from a connection not yet closing refreshes lastHeard and costs a token, even one that
// failed to decode. The message is read only after in.ok() has passed.
void MatchServer::receivedDecoded(ConnectionId c, std::string_view, Decoded in) {
  auto it = connections_.find(c);
  if (it == connections_.end() || it->second->closing) return;
  Connection& conn = *it->second;
  double now = hooks_.clock();
  conn.lastHeard = now;
  if (!withinRate(conn, now)) return drop(c, "too many messages");
  if (!in.ok()) return drop(c, in.error);
  handle(conn, *in.message);
}

// A token bucket, refilled by the time passed since the last frame and capped at rateBurst. With a
// burst of 30 and 10 a second, 30 frames at once empty it and a 31st fails; after 0.2 s of silence
// two more frames would pass.
bool MatchServer::withinRate(Connection& c, double now) {
  c.tokens = std::min(settings_.rateBurst, c.tokens + (now - c.refilledAt) * settings_.ratePerSecond);
  c.refilledAt = now;
  if (c.tokens < 1) return false;
  c.tokens -= 1;
  return true;
}

void MatchServer::measuredRoundTrip(ConnectionId c, double seconds) {
  auto it = connections_.find(c);
  // Written as a negated comparison so that NaN is turned away along with negative values.
  if (it == connections_.end() || !(seconds >= 0)) return;
  double& rtt = it->second->roundTrip;
  // Zero means nothing measured yet, so the first sample is taken whole. Later ones count for a
  // quarter: 0.1 s followed by 0.2 s gives 0.125 s.
  rtt = rtt == 0 ? seconds : 0.75 * rtt + 0.25 * seconds;
}

// The order of the checks matters: a hello is handled in any phase so that a second one gets its
// own reason, and a ping is answered before the match sees the message, where it would count as
// out of order.
void MatchServer::handle(Connection& c, Message& m) {
  using Phase = Connection::Phase;
  if (auto* h = std::get_if<Hello>(&m)) return onHello(c, *h);
  if (c.phase == Phase::Greeting) return drop(c.id, "hello first");
  if (auto* p = std::get_if<Ping>(&m)) return send(c.id, Pong{p->t});
  if (c.phase == Phase::Playing) {
    if (Match* match = matchOf(c)) return inMatch(c, *match, m);
  }
  // Sent before the client heard its match end: a crossing in flight, not a broken rule.
  bool crossedTheFinish = std::holds_alternative<Armed>(m) || std::holds_alternative<Tap>(m) ||
                          (std::holds_alternative<Leave>(m) && c.phase == Phase::Lobby);
  // A leave is excused only in the lobby, because from the queue it is a real request that must
  // reach onLeave().
  if (crossedTheFinish && hooks_.clock() - c.finishedAt < settings_.finishCrossing) return;
  if (std::holds_alternative<Queue>(m)) return onQueue(c);
  if (auto* r = std::get_if<Resume>(&m)) return onResume(c, *r);
  if (std::holds_alternative<Leave>(m)) return onLeave(c);
  drop(c.id, std::string(typeName(m)) + " out of order");
}

// [SECTION] The conversation outside a match: hello, queue, leave, resume

void MatchServer::onHello(Connection& c, Hello& h) {
  if (c.phase != Connection::Phase::Greeting) return drop(c.id, "hello twice");
  // The Refused message goes out before the close, so the client is sent the explanation first.
  if (h.v != kProtocolVersion) {
    send(c.id, Refused{versionRefusal(h.v)});
    return drop(c.id, "protocol version");
  }
  h.nick = cleanNickname(h.nick);
  if (h.nick.empty()) h.nick = "Player";
  c.hello = h;
  c.phase = Connection::Phase::Lobby;
  send(c.id, Welcome{});
}

void MatchServer::onQueue(Connection& c) {
  if (c.phase != Connection::Phase::Lobby) return drop(c.id, "queue out of order");
  if (!hooks_.rules(c.hello.level))
    return drop(c.id, "level " + std::to_string(c.hello.level) + " has no duel");
  // One place in the queue per player: two tabs of one player must not meet each other.
  auto [it, fresh] = queuedById_.try_emplace(c.hello.id, c.id);
  // The newer connection wins the place. The older one leaves queue_ and returns to Lobby before
  // it is dropped, so its closed() does not run leaveQueue() again; only then does the entry point
  // to the new connection.
  if (!fresh) {
    ConnectionId older = it->second;
    queue_.remove(older);
    if (auto o = connections_.find(older); o != connections_.end())
      o->second->phase = Connection::Phase::Lobby;
    drop(older, "queued again on another connection");
    it->second = c.id;
  }
  c.phase = Connection::Phase::Queued;
  queue_.add(c.id, c.hello.level, hooks_.clock(),
             hooks_.ratingOf ? hooks_.ratingOf(c.hello.id) : kStartRating);
}

// The map entry is erased only if it names this connection, since another connection of the same
// player may own it by now. Calling this for a connection that is not queued changes nothing,
// which startMatch() relies on.
void MatchServer::leaveQueue(Connection& c) {
  queue_.remove(c.id);
  if (auto it = queuedById_.find(c.hello.id); it != queuedById_.end() && it->second == c.id)
    queuedById_.erase(it);
}

void MatchServer::onLeave(Connection& c) {
  if (c.phase != Connection::Phase::Queued) return drop(c.id, "leave out of order");
  leaveQueue(c);
  c.phase = Connection::Phase::Lobby;
}

void MatchServer::onResume(Connection& c, const Resume& r) {
  if (c.phase != Connection::Phase::Lobby) return drop(c.id, "resume out of order");
  auto it = matches_.find(r.match);
  Match* m = it == matches_.end() ? nullptr : it->second.get();
  int side = -1;
  for (int s = 0; m && s < 2; ++s) {
    const Match::Side& candidate = m->sides[size_t(s)];
    // Both the token and the client id from the hello must match; a token alone does not open a
    // side to another player.
    if (candidate.token == r.token && candidate.clientId == c.hello.id) side = s;
  }
  if (side < 0) {
    if (hooks_.resumeElsewhere && hooks_.resumeElsewhere(c.id, c.hello.id, r)) return;
    return drop(c.id, "no such match to resume");
  }
  Match::Side& mine = m->sides[size_t(side)];
  bool wasAway = mine.connection == 0;
  // Clearing the old connection's phase and match keeps its later closed() from marking the side
  // away again. The disarm is needed here because sideDropped(), which otherwise does it, has not
  // run for this side.
  if (!wasAway) {  // the old connection has not noticed it is gone; this one takes over
    if (auto old = connections_.find(mine.connection); old != connections_.end()) {
      old->second->phase = Connection::Phase::Lobby;
      old->second->match.clear();
    }
    drop(mine.connection, "resumed on another connection");
    m->referee.disarm(side);
  }
  attach(*m, side, c);
  // The client is first told which match and side it has, then the current glass position, then
  // the last verdict of each side that has one.
  send(c.id, m->matchedFor(side));
  send(c.id, Glass{m->referee.position()});
  for (int s = 0; s < 2; ++s) {
    if (auto v = m->referee.lastVerdict(s)) send(c.id, Throw{v->side, v->n, v->hit});
  }
  ConnectionId other = m->sides[size_t(1 - side)].connection;
  // The opponent hears Back only if it was told Away before; a direct takeover passes without
  // either.
  if (wasAway && other != 0) send(other, Back{});
}

// [SECTION] In a match: arming, taps, the finish

void MatchServer::inMatch(Connection& c, Match& m, Message& msg) {
  double now = hooks_.clock();
  if (auto* a = std::get_if<Armed>(&msg)) {
    if (!m.referee.arm(c.side, a->n, now, std::min(c.roundTrip, settings_.maxRoundTrip), a->glass,
                       kArmedGlassWindow))
      drop(c.id, "armed out of order");
    return;
  }
  if (auto* t = std::get_if<Tap>(&msg)) {
    // The time a tap may be off grows with the player's round trip, up to a cap. With the default
    // settings, a 0.1 s round trip allows 0.15 s, and anything from 0.5 s up allows 0.55 s.
    double allowance = settings_.judgeSlack + std::min(c.roundTrip, settings_.maxRoundTrip);
    std::optional<Referee::Verdict> v = m.referee.tap(c.side, *t, now, allowance);
    if (!v) return drop(c.id, "tap out of order");
    sendBoth(m, Throw{v->side, v->n, v->hit});
    if (v->hit) sendBoth(m, Glass{m.referee.position()});
    // This comes last because endMatch() destroys m. Both sides have by then been sent the
    // deciding throw and glass.
    if (v->winner) endMatch(m, *v->winner, FinishReason::Glass);
    return;
  }
  if (std::holds_alternative<Leave>(msg)) return endMatch(m, 1 - c.side, FinishReason::Left);
  drop(c.id, std::string(typeName(msg)) + " out of order");
}

// [SECTION] Time (timeouts, pairing, grace, the match limit); matches begun and ended

void MatchServer::tick() {
  double now = hooks_.clock();
  std::vector<std::pair<ConnectionId, const char*>> late;
  for (auto& [id, c] : connections_) {
    if (c->closing) continue;
    if (c->phase == Connection::Phase::Greeting && now - c->openedAt > settings_.helloTimeout)
      late.emplace_back(id, "no hello in time");
    else if (now - c->lastHeard > settings_.idleTimeout)  // in a match too: a silent side stalls the other
      late.emplace_back(id, "idle");
  }
  for (auto [id, reason] : late) drop(id, reason);
  for (const Matchmaker::Pair& p : queue_.pairs(now)) startMatch(p);

  // Matches are collected first and ended after the loop, because endMatch() erases from matches_
  // while it would be iterated.
  std::vector<std::pair<Match*, std::pair<int, FinishReason>>> ending;
  for (auto& [id, m] : matches_) {
    for (int s = 0; s < 2; ++s) {
      const Match::Side& side = m->sides[size_t(s)];
      if (side.connection == 0 && now - side.awaySince > settings_.grace) {
        // The side still connected wins. If the other side is away too, even if its own grace has
        // not run out, nobody wins and the winner is -1.
        bool otherHere = m->sides[size_t(1 - s)].connection != 0;
        ending.push_back({m.get(), {otherHere ? 1 - s : -1, FinishReason::Left}});
        break;
      }
    }
    // A match already listed for a missing player must not be listed again: the second endMatch()
    // would get a pointer to a destroyed match.
    if ((ending.empty() || ending.back().first != m.get()) && now - m->startedAt > settings_.matchLimit)
      ending.push_back({m.get(), {m->referee.leader(), FinishReason::Timeout}});
  }
  for (auto& [m, how] : ending) endMatch(*m, how.first, how.second);
}

bool MatchServer::pair(ConnectionId first, ConnectionId second, int level) {
  auto ready = [this](ConnectionId c) {
    auto it = connections_.find(c);
    using Phase = Connection::Phase;
    return it != connections_.end() && !it->second->closing &&
           (it->second->phase == Phase::Lobby || it->second->phase == Phase::Queued);
  };
  // Both connections are checked before anything changes, and the at() calls below and in
  // startMatch() depend on both being present.
  if (first == second || !ready(first) || !ready(second) || !hooks_.rules(level)) return false;
  // Two connections of one player (two tabs, on two servers) never play each other.
  if (connections_.at(first)->hello.id == connections_.at(second)->hello.id) return false;
  startMatch({first, second, level});
  return true;
}

void MatchServer::startMatch(const Matchmaker::Pair& p) {
  std::optional<DuelRules> rules = hooks_.rules(p.level);
  std::array<Connection*, 2> players{connections_.at(p.first).get(), connections_.at(p.second).get()};
  // Players from pairs() are already out of queue_ but still in queuedById_, while those from
  // pair() may be in both or neither; leaveQueue() covers each case.
  for (Connection* c : players) leaveQueue(*c);
  if (!rules) {  // both levels had a duel when they queued; the lower one still should
    for (Connection* c : players) drop(c->id, "level " + std::to_string(p.level) + " has no duel");
    return;
  }
  auto m = std::make_unique<Match>(*rules);
  m->id = "m" + std::to_string(nextMatch_++);
  m->level = p.level;
  m->seed = entropy_();
  m->startedAt = hooks_.clock();
  for (int side = 0; side < 2; ++side) {
    Match::Side& s = m->sides[size_t(side)];
    s.token = randomToken();
    s.clientId = players[size_t(side)]->hello.id;
    s.nick = players[size_t(side)]->hello.nick;
    s.flag = players[size_t(side)]->hello.flag;
    attach(*m, side, *players[size_t(side)]);
  }
  // Sent in a second loop because each message carries the other side's nickname and flag, which
  // the first loop has only now finished filling in.
  for (int side = 0; side < 2; ++side) send(players[size_t(side)]->id, m->matchedFor(side));
  // std::move is only a cast here, so m still owns the match when m->id is read for the key. After
  // this line m is empty and started is the way to reach the match.
  const Match& started = *(matches_[m->id] = std::move(m));
  if (hooks_.began) hooks_.began(sidesOf(started));
}

void MatchServer::attach(Match& m, int side, Connection& c) {
  c.phase = Connection::Phase::Playing;
  c.match = m.id;
  c.side = side;
  m.sides[size_t(side)].connection = c.id;
}

void MatchServer::sideDropped(Match& m, int side) {
  Match::Side& s = m.sides[size_t(side)];
  s.connection = 0;
  s.awaySince = hooks_.clock();
  m.referee.disarm(side);
  ConnectionId other = m.sides[size_t(1 - side)].connection;
  if (other != 0) send(other, Away{int(std::ceil(settings_.grace))});
}

// Ratings come first because each side's note travels in its Finish. A winner of -1 means nobody
// won. Callers must not touch m afterwards.
void MatchServer::endMatch(Match& m, int winner, FinishReason reason) {
  std::array<std::string, 2> notes = rateMatch(m, winner, reason);
  for (size_t side = 0; side < 2; ++side) {
    const Match::Side& s = m.sides[side];
    if (s.connection == 0) continue;
    send(s.connection, Finish{winner, reason, notes[side]});
    if (auto c = connections_.find(s.connection); c != connections_.end()) {
      c->second->phase = Connection::Phase::Lobby;
      c->second->match.clear();
      // lastHeard is renewed too, so the idle timeout starts afresh in the lobby.
      c->second->lastHeard = c->second->finishedAt = hooks_.clock();
    }
  }
  if (hooks_.log) hooks_.log(matchLine(sidesOf(m), winner, reason, hooks_.clock() - m.startedAt));
  if (hooks_.ended) hooks_.ended(sidesOf(m));
  matches_.erase(m.id);  // m is gone from here on
}

MatchSides MatchServer::sidesOf(const Match& m) const {
  MatchSides out{m.id, m.level, {}, {}, {}};
  for (size_t s = 0; s < 2; ++s) {
    out.connections[s] = m.sides[s].connection;
    out.ids[s] = m.sides[s].clientId;
    out.nicks[s] = m.sides[s].nick;
  }
  return out;
}

std::string matchLine(const MatchSides& m, int winner, FinishReason reason, double seconds) {
  char took[32];
  std::snprintf(took, sizeof took, "%.1f", seconds);
  std::string who = winner < 0 ? "nobody" : m.nicks[size_t(winner)];
  return "match " + m.match + " level " + std::to_string(m.level) + " " + m.nicks[0] + " vs " + m.nicks[1] +
         ": " + who + " won (" + reasonName(reason) + ") after " + took + " s";
}

std::string ratingNote(const RatingOutcome& o, int side) {
  char line[64];
  // Both ratings are rounded before subtracting, so the change agrees with the whole numbers
  // shown: 1500.4 to 1516.6 reads as 1517 (+17), although the raw difference is 16.2.
  long after = std::lround(o.after[size_t(side)]), change = after - std::lround(o.before[size_t(side)]);
  std::snprintf(line, sizeof line, "rating %ld (%+ld)", after, change);
  return line;
}

// Each side's line for its winner panel: "rating 1516 (+16)"; none when nothing was rated.
std::array<std::string, 2> MatchServer::rateMatch(const Match& m, int winner, FinishReason reason) {
  if (!hooks_.rate || winner < 0 || reason == FinishReason::Shutdown) return {};
  RatingOutcome o;
  // A failure to rate is logged and leaves both notes empty, so endMatch() still finishes the
  // match.
  try {
    o = hooks_.rate(m.id, {m.sides[0].clientId, m.sides[1].clientId}, winner);
  } catch (const std::exception& e) {
    if (hooks_.log) hooks_.log("match " + m.id + " not rated: " + e.what());
    return {};
  }
  return {ratingNote(o, 0), ratingNote(o, 1)};
}

void MatchServer::sendBoth(Match& m, const Message& msg) {
  std::string frame = encode(msg);
  for (const Match::Side& s : m.sides)
    if (s.connection != 0) transport_.send(s.connection, frame);
}

MatchServer::Match* MatchServer::matchOf(const Connection& c) {
  auto it = matches_.find(c.match);
  return it == matches_.end() ? nullptr : it->second.get();
}

// [SECTION] Closing and sending

void MatchServer::closed(ConnectionId c) {
  auto it = connections_.find(c);
  if (it == connections_.end()) return;
  Connection& conn = *it->second;
  if (conn.phase == Connection::Phase::Queued) leaveQueue(conn);
  if (conn.phase == Connection::Phase::Playing) {
    Match* m = matchOf(conn);
    if (m && m->sides[size_t(conn.side)].connection == c) sideDropped(*m, conn.side);
  }
  if (--perAddress_[conn.address] <= 0) perAddress_.erase(conn.address);
  connections_.erase(it);
}

std::optional<MatchServer::Released> MatchServer::release(ConnectionId c) {
  auto it = connections_.find(c);
  using Phase = Connection::Phase;
  if (it == connections_.end() || it->second->closing ||
      (it->second->phase != Phase::Lobby && it->second->phase != Phase::Queued))
    return std::nullopt;
  // Copied out before closed() destroys the connection. The phases allowed above mean closed() can
  // only take it out of the queue, never drop it from a match.
  Released out{it->second->hello, it->second->address};
  closed(c);
  return out;
}

void MatchServer::adopt(ConnectionId c, const std::string& address, Hello hello, bool justFinished) {
  // opened() counts the address and sets up the timers and a full rate bucket; going straight to
  // Lobby then skips the greeting, so no Welcome is sent from here.
  opened(c, address);
  Connection& conn = *connections_.at(c);
  hello.nick = cleanNickname(hello.nick);  // another server's word, held to this one's rules
  if (hello.nick.empty()) hello.nick = "Player";
  conn.hello = std::move(hello);
  conn.phase = Connection::Phase::Lobby;
  if (justFinished) conn.finishedAt = hooks_.clock();
}

// Matches end before the connections are dropped, so each connected side is sent its Finish ahead
// of the close. endMatch() erases the match it is given, which is what brings the loop to its end.
void MatchServer::shutdown() {
  while (!matches_.empty()) endMatch(*matches_.begin()->second, -1, FinishReason::Shutdown);
  for (auto& [id, c] : connections_) drop(id, "server stopping");
}

// This only marks the connection and asks the transport to close it; the queue, match and address
// count are settled in closed(). A second drop does nothing, so the first reason stands.
void MatchServer::drop(ConnectionId c, const std::string& reason) {
  auto it = connections_.find(c);
  if (it == connections_.end() || it->second->closing) return;
  it->second->closing = true;
  transport_.close(c, reason);
}

void MatchServer::send(ConnectionId c, const Message& m) { transport_.send(c, encode(m)); }

std::string MatchServer::randomToken() {
  // Four numbers of eight hex digits, zero-padded to a constant 32 characters, plus the
  // terminating null.
  char buf[33];
  std::snprintf(buf, sizeof buf, "%08x%08x%08x%08x", entropy_(), entropy_(), entropy_(), entropy_());
  return buf;
}

}  // namespace rd::server
