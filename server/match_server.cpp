#include "server/match_server.h"

#include <array>
#include <cstdio>

namespace rd::server {

using namespace rd::online;

struct MatchServer::Connection {
  enum class Phase { Greeting, Lobby, Queued, Playing };
  ConnectionId id;
  std::string address;
  Phase phase = Phase::Greeting;
  double openedAt = 0, lastHeard = 0;
  Hello hello;
  std::string match;  // while Playing
  int side = 0;
  bool closing = false;  // told to close: what still arrives is dropped
};

struct MatchServer::Match {
  struct Side {
    ConnectionId connection = 0;  // 0: away
    std::string nick;
    int flag = 0;
  };
  std::string id;
  std::array<std::string, 2> tokens;
  std::array<Side, 2> sides;
  int level = 1;
  uint32_t seed = 0;
};

MatchServer::MatchServer(Transport& transport, ServerSettings settings, Clock clock, Log log)
    : transport_(transport),
      settings_(settings),
      clock_(std::move(clock)),
      log_(std::move(log)),
      queue_(settings.matching) {}

MatchServer::~MatchServer() = default;

void MatchServer::opened(ConnectionId c, const std::string& address) {
  int& fromThere = perAddress_[address];
  ++fromThere;
  auto conn = std::make_unique<Connection>();
  conn->id = c;
  conn->address = address;
  conn->openedAt = conn->lastHeard = clock_();
  connections_[c] = std::move(conn);
  if (fromThere > settings_.maxPerAddress) drop(c, "too many connections from this address");
}

void MatchServer::received(ConnectionId c, std::string_view frame) {
  auto it = connections_.find(c);
  if (it == connections_.end()) return;
  Connection& conn = *it->second;
  if (conn.closing) return;
  conn.lastHeard = clock_();
  Decoded in = decodeFromClient(frame);
  if (!in.ok()) return drop(c, in.error);
  handle(conn, *in.message);
}

void MatchServer::handle(Connection& c, Message& m) {
  if (auto* h = std::get_if<Hello>(&m)) return onHello(c, *h);
  if (c.phase == Connection::Phase::Greeting) return drop(c.id, "hello first");
  if (auto* p = std::get_if<Ping>(&m)) return send(c.id, Pong{p->t});
  if (std::holds_alternative<Queue>(m)) return onQueue(c);
  if (std::holds_alternative<Leave>(m)) return onLeave(c);
  drop(c.id, std::string(typeName(m)) + " out of order");
}

void MatchServer::onHello(Connection& c, Hello& h) {
  if (c.phase != Connection::Phase::Greeting) return drop(c.id, "hello twice");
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
  c.phase = Connection::Phase::Queued;
  queue_.add(c.id, c.hello.level, clock_());
}

void MatchServer::onLeave(Connection& c) {
  if (c.phase == Connection::Phase::Queued) {
    queue_.remove(c.id);
    c.phase = Connection::Phase::Lobby;
  } else if (c.phase == Connection::Phase::Playing) {
    auto m = matches_.find(c.match);
    if (m != matches_.end()) endMatch(*m->second, 1 - c.side, FinishReason::Left);
  }
}

void MatchServer::tick() {
  double now = clock_();
  std::vector<ConnectionId> late;
  for (auto& [id, c] : connections_) {
    if (c->phase == Connection::Phase::Greeting && now - c->openedAt > settings_.helloTimeout)
      late.push_back(id);
  }
  for (ConnectionId id : late) drop(id, "no hello in time");
  for (const Matchmaker::Pair& p : queue_.pairs(now)) startMatch(p);
}

void MatchServer::startMatch(const Matchmaker::Pair& p) {
  auto m = std::make_unique<Match>();
  m->id = "m" + std::to_string(nextMatch_++);
  m->level = p.level;
  m->seed = entropy_();
  std::array<Connection*, 2> players{connections_.at(p.first).get(), connections_.at(p.second).get()};
  for (int side = 0; side < 2; ++side) {
    Connection& c = *players[size_t(side)];
    c.phase = Connection::Phase::Playing;
    c.match = m->id;
    c.side = side;
    m->tokens[size_t(side)] = randomToken();
    m->sides[size_t(side)] = {c.id, c.hello.nick, c.hello.flag};
  }
  for (int side = 0; side < 2; ++side) {
    const Match::Side& other = m->sides[size_t(1 - side)];
    send(players[size_t(side)]->id,
         Matched{m->id, m->tokens[size_t(side)], side, other.nick, other.flag, m->level, m->seed});
  }
  matches_[m->id] = std::move(m);
}

void MatchServer::endMatch(Match& m, int winner, FinishReason reason) {
  for (const Match::Side& s : m.sides) {
    if (s.connection == 0) continue;
    send(s.connection, Finish{winner, reason});
    if (auto c = connections_.find(s.connection); c != connections_.end()) {
      c->second->phase = Connection::Phase::Lobby;
      c->second->match.clear();
    }
  }
  if (log_) {
    log_("match " + m.id + " level " + std::to_string(m.level) + " " + m.sides[0].nick + " vs " +
         m.sides[1].nick + ": winner " + std::to_string(winner) + " (" + reasonName(reason) + ")");
  }
  matches_.erase(m.id);  // m is gone from here on
}

void MatchServer::closed(ConnectionId c) {
  auto it = connections_.find(c);
  if (it == connections_.end()) return;
  Connection& conn = *it->second;
  queue_.remove(c);
  if (conn.phase == Connection::Phase::Playing) {
    auto m = matches_.find(conn.match);
    if (m != matches_.end()) {
      m->second->sides[size_t(conn.side)].connection = 0;
      endMatch(*m->second, 1 - conn.side, FinishReason::Left);
    }
  }
  if (--perAddress_[conn.address] <= 0) perAddress_.erase(conn.address);
  connections_.erase(it);
}

void MatchServer::shutdown() {
  while (!matches_.empty()) endMatch(*matches_.begin()->second, -1, FinishReason::Shutdown);
  for (auto& [id, c] : connections_) drop(id, "server stopping");
}

void MatchServer::drop(ConnectionId c, const std::string& reason) {
  auto it = connections_.find(c);
  if (it == connections_.end() || it->second->closing) return;
  it->second->closing = true;
  transport_.close(c, reason);
}

void MatchServer::send(ConnectionId c, const Message& m) { transport_.send(c, encode(m)); }

std::string MatchServer::randomToken() {
  char buf[33];
  std::snprintf(buf, sizeof buf, "%08x%08x%08x%08x", entropy_(), entropy_(), entropy_(), entropy_());
  return buf;
}

}  // namespace rd::server
