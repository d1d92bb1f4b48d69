// MatchServer — the match server's core: the connections' conversations (protocol.h), the queue,
// the matches and their judging, all without a socket. A transport (ws_transport.h) feeds it what
// arrives and carries out what it sends; tests feed it directly with a clock of their own.
//
//   MatchServer core(transport, {}, [] { return secondsNow(); }, [](const std::string& line) { puts(line);
//   }); core.opened(c, "127.0.0.1");  core.received(c, frame);  core.tick();  core.closed(c);
//
// Every call runs to its end on the caller's thread; the core never waits and never calls back into
// the transport's reading side. Errors: a client that breaks the protocol, or the limits below, is
// closed with a reason (Transport::close); nothing else is touched by it.
// Logs: one line per match when it ends ("match m1 ... winner 0 (glass)").
#pragma once

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>

#include "game/online/protocol.h"
#include "server/matchmaker.h"
#include "server/transport.h"

namespace rd::server {

struct ServerSettings {
  double helloTimeout = 5;     // seconds from opening to the hello
  double idleTimeout = 60;     // seconds without a message from a client outside a match
  double grace = 10;           // seconds a dropped player has to resume
  int maxPerAddress = 16;      // open connections from one address
  Matchmaker::Rules matching;  // who may play whom, and when that widens
};

class MatchServer {
 public:
  using Clock = std::function<double()>;  // seconds, never going back
  using Log = std::function<void(const std::string&)>;

  MatchServer(Transport& transport, ServerSettings settings, Clock clock, Log log);
  ~MatchServer();
  MatchServer(const MatchServer&) = delete;
  MatchServer& operator=(const MatchServer&) = delete;

  void opened(ConnectionId c, const std::string& address);
  void received(ConnectionId c, std::string_view frame);
  void closed(ConnectionId c);
  // Timeouts, pairing and grace periods: call a few times a second.
  void tick();
  // Ends every match with "shutdown", tells both sides and closes every connection.
  void shutdown();

  size_t connectionCount() const { return connections_.size(); }
  size_t matchCount() const { return matches_.size(); }

 private:
  struct Connection;
  struct Match;

  void handle(Connection& c, online::Message& m);
  void onHello(Connection& c, online::Hello& h);
  void onQueue(Connection& c);
  void onLeave(Connection& c);
  void startMatch(const Matchmaker::Pair& p);
  void endMatch(Match& m, int winner, online::FinishReason reason);
  void drop(ConnectionId c, const std::string& reason);
  void send(ConnectionId c, const online::Message& m);
  std::string randomToken();

  Transport& transport_;
  ServerSettings settings_;
  Clock clock_;
  Log log_;
  Matchmaker queue_;
  std::unordered_map<ConnectionId, std::unique_ptr<Connection>> connections_;
  std::unordered_map<std::string, std::unique_ptr<Match>> matches_;
  std::unordered_map<std::string, int> perAddress_;
  std::random_device entropy_;  // tokens and seeds: not to be guessed from earlier ones
  uint64_t nextMatch_ = 1;
};

}  // namespace rd::server
