// WsServer — ringduel-server's WebSocket front: accepts connections on one address and port, checks
// each browser's origin, and carries frames between the sockets and the core (MatchServer). Several
// I/O threads do the sockets' work (handshakes, framing, reads, writes, pings) and take turns, under
// one lock, to call the core, which so is never called from two threads at once and sees each
// connection's frames in the order they came. SIGINT and SIGTERM end it cleanly: matches are
// finished "shutdown", every connection is told and closed, then run() returns. SIGUSR1 starts the
// handling figures (handlingSummary) afresh.
//
//   WsServer server({.bind = "127.0.0.1", .port = 8090}, {}, {.log = printLine, .rules = lookup});
//   std::printf("listening on port %u\n", server.port());
//   server.run();
//
// Origins: a page's Origin header must name an allowed origin ("http://host:port", exactly), or,
// with no allow-list, the same host the page reached the server by (its Host header). A client
// that sends no Origin (not a browser) is let in. Refused handshakes get HTTP 403.
// Errors: the constructor throws std::runtime_error when the address cannot be bound.
// What it feeds is a MatchServer, or any Endpoint a maker builds round the server's own transport,
// clock and turns (a cluster's node, cluster_node.h).
// Not here: TLS (put a reverse proxy in front), the protocol (MatchServer).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/match_server.h"

namespace rd::server {

struct ListenSettings {
  std::string bind = "127.0.0.1";
  uint16_t port = 8090;  // 0: any free port (port() says which)
  std::vector<std::string> allowedOrigins;
  // Behind a reverse proxy on this machine: a connection from a loopback address counts as coming
  // from the last address its X-Forwarded-For names (the one the proxy saw). Others are not believed.
  bool behindProxy = false;
  int threads = 0;  // I/O threads, the one that calls run() among them; 0: one per core, at most 4
};

using EndpointMaker = std::function<std::unique_ptr<Endpoint>(const EndpointHost&)>;

class WsServer {
 public:
  // hooks: the log and the rules; the clock is the server's own.
  WsServer(const ListenSettings& listen, const ServerSettings& settings, const MatchServer::Hooks& hooks);
  // The endpoint is made once, inside the constructor; log as the hooks' log above.
  WsServer(const ListenSettings& listen, const ServerSettings& settings, const EndpointMaker& make,
           std::function<void(const std::string&)> log);
  ~WsServer();
  uint16_t port() const;
  // Serves until SIGINT or SIGTERM, or stop().
  void run();
  // How long each frame received so far took from its read to the core done with it (its wait for
  // the core's turn included), and the core's own work on it:
  // "p50 0.004 ms, p99 0.150 ms, max 1.000 ms over 1234; the core's own work p99 0.030 ms, p99.9 0.150 ms".
  std::string handlingSummary() const;
  // From any thread: the same clean ending as a signal.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rd::server
