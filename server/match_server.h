// MatchServer — the match server's core: the connections' conversations (protocol.h), the queue,
// the matches and their judging, all without a socket. A transport (ws_server.h) feeds it what
// arrives and carries out what it sends; tests feed it directly with a clock of their own.
//
//   MatchServer core(transport, {}, {.clock = secondsNow, .log = printLine, .rules = bookLookup});
//   core.opened(c, "127.0.0.1");  core.received(c, frame);  core.tick();  core.closed(c);
//
// Every call runs to its end on the caller's thread; the core never waits. A transport calls
// opened() for each connection before anything else about it, and closed() once when it is gone,
// whether the core asked for the close or not.
//
// What it holds a client to: a hello first and in time; every frame within the size limit, of the
// schema and in its order (protocol.h); at most `ratePerSecond` frames a second over a burst of
// `rateBurst`; a message at least every `idleTimeout` seconds (a ping will do); at most
// `maxPerAddress` connections from one address. A client that breaks one is closed with the reason
// (Transport::close) and, in a match, counts as dropped; nothing else is touched by it.
// A match won (glass, left or timeout; not a shutdown) moves both players' ratings through
// Hooks::rate, and each side's finish carries its own change as the message.
// Logs: one line per match when it ends, "match m1 level 3 Ann vs Bob: Ann won (glass) after 41.2 s".
// In a cluster a node (cluster_node.h) moves greeted players between cores: release() forgets one
// that is not playing, adopt() takes one greeted elsewhere into the lobby, pair() starts a match the
// node chose, and Hooks::began / ended say which connections play which match.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/online/protocol.h"
#include "server/duel_rules.h"
#include "server/matchmaker.h"
#include "server/ratings.h"
#include "server/transport.h"

namespace rd::server {

struct ServerSettings {
  double helloTimeout = 5;     // seconds from opening to the hello
  double idleTimeout = 60;     // seconds without a message from a client (in a match it then drops)
  double grace = 10;           // seconds a dropped player has to resume
  double matchLimit = 600;     // seconds a match may last; then the leader wins ("timeout")
  int maxPerAddress = 16;      // open connections from one address
  double ratePerSecond = 10;   // frames a client may send each second on average
  double rateBurst = 30;       // and at once
  double judgeSlack = 0.05;    // seconds a tap's own timing may differ from the server's, besides
  double maxRoundTrip = 0.5;   // the round trip, counted up to this
  double finishCrossing = 5;   // seconds after a finish in which a late armed, tap or leave is let be
  Matchmaker::Rules matching;  // who may play whom, and when that widens
};

// Who plays a match: its connections (0 while a side is away), client ids and nicknames, by side.
struct MatchSides {
  std::string match;
  int level = 0;
  std::array<ConnectionId, 2> connections{};
  std::array<std::string, 2> ids, nicks;
};

// The log line of a match's end, as the core writes it.
std::string matchLine(const MatchSides& m, int winner, online::FinishReason reason, double seconds);
// A side's line for its winner panel: "rating 1516 (+16)".
std::string ratingNote(const RatingOutcome& o, int side);

class MatchServer : public Endpoint {
 public:
  struct Hooks {
    std::function<double()> clock;                       // seconds, never going back
    std::function<void(const std::string&)> log;         // one line per match; may be empty
    std::function<std::optional<DuelRules>(int)> rules;  // a level's duel; nullopt: not a duel
    // Ratings (ratings.h), by client id; both may be empty (no ratings). ratingOf steers pairing (never
    // throws); rate records that side `winner` won the match (its id here) and may throw, which
    // leaves the finish unrated.
    std::function<double(const std::string&)> ratingOf;
    std::function<RatingOutcome(const std::string& match, const std::array<std::string, 2>&, int winner)>
        rate;
    // A match began (both sides told) / ended (both told, back in the lobby); both may be empty.
    // They must not call back into the core.
    std::function<void(const MatchSides&)> began, ended;
    // A resume of client `id` that names no match here: true when another server holds that match
    // and will take the connection over (the core then leaves it in the lobby; no drop). May be
    // empty; must not call back into the core.
    std::function<bool(ConnectionId, const std::string& id, const online::Resume&)> resumeElsewhere;
  };

  MatchServer(Transport& transport, ServerSettings settings, Hooks hooks);
  ~MatchServer();
  MatchServer(const MatchServer&) = delete;
  MatchServer& operator=(const MatchServer&) = delete;

  void opened(ConnectionId c, const std::string& address) override;
  void received(ConnectionId c, std::string_view frame) override;
  void receivedDecoded(ConnectionId c, std::string_view frame, online::Decoded in) override;
  void measuredRoundTrip(ConnectionId c, double seconds) override;
  void closed(ConnectionId c) override;
  // Timeouts, pairing and grace periods: call a few times a second.
  void tick() override;
  // Ends every match with "shutdown", tells both sides and closes every connection.
  void shutdown() override;

  // Forgets a greeted connection that is in the lobby or the queue, as if it had closed, without
  // closing it: its hello, or nullopt (unknown, greeting, playing or closing) and nothing changes.
  struct Released {
    online::Hello hello;
    std::string address;
  };
  std::optional<Released> release(ConnectionId c);
  bool isQueued(ConnectionId c) const { return queue_.contains(c); }
  // A connection greeted by another core, now in this one's lobby. justFinished: its match ended a
  // moment ago, so a late armed, tap or leave is let be.
  void adopt(ConnectionId c, const std::string& address, online::Hello hello, bool justFinished);
  // Starts a match of two connections in the lobby or the queue, first as side 0: false (and
  // nothing changes) when either is not, both are one player (one client id), or the level has no duel.
  bool pair(ConnectionId first, ConnectionId second, int level);
  // The queue, in the order its players queued.
  std::vector<Matchmaker::Waiting> waiting() const { return queue_.waiting(); }

  size_t connectionCount() const { return connections_.size(); }
  size_t matchCount() const { return matches_.size(); }
  size_t queued() const { return queue_.size(); }

 private:
  struct Connection;
  struct Match;

  void handle(Connection& c, online::Message& m);
  void onHello(Connection& c, online::Hello& h);
  void onQueue(Connection& c);
  void leaveQueue(Connection& c);
  void onResume(Connection& c, const online::Resume& r);
  void onLeave(Connection& c);
  void inMatch(Connection& c, Match& m, online::Message& msg);
  void startMatch(const Matchmaker::Pair& p);
  void attach(Match& m, int side, Connection& c);
  void sideDropped(Match& m, int side);
  void endMatch(Match& m, int winner, online::FinishReason reason);
  MatchSides sidesOf(const Match& m) const;
  std::array<std::string, 2> rateMatch(const Match& m, int winner, online::FinishReason reason);
  void sendBoth(Match& m, const online::Message& msg);
  void drop(ConnectionId c, const std::string& reason);
  void send(ConnectionId c, const online::Message& m);
  bool withinRate(Connection& c, double now);
  Match* matchOf(const Connection& c);
  std::string randomToken();

  Transport& transport_;
  ServerSettings settings_;
  Hooks hooks_;
  Matchmaker queue_;
  std::unordered_map<ConnectionId, std::unique_ptr<Connection>> connections_;
  std::unordered_map<std::string, std::unique_ptr<Match>> matches_;
  std::unordered_map<std::string, int> perAddress_;
  std::unordered_map<std::string, ConnectionId> queuedById_;  // by client id
  std::random_device entropy_;  // tokens and seeds: not to be guessed from earlier ones
  uint64_t nextMatch_ = 1;
};

}  // namespace rd::server
