// transport — the two faces between the match server's core and whatever carries its frames
// (WebSockets, and in a cluster the message bus too). Transport is what the core needs: send a text
// frame to a connection, close one with a reason. Endpoint is what a transport feeds: the
// connections' openings, frames and closings, and the time passing. MatchServer is an Endpoint; a
// cluster's node (cluster_node.h) is one too, wrapped round a MatchServer. Each side calls the other
// from one thread at a time, never from two at once (the transport may take turns among its threads).
//
// Not here: sockets, timers, threads. Those are the transport's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "game/online/protocol.h"

namespace rd::server {

using ConnectionId = uint64_t;  // handed out by the transport, never reused while it runs

class Transport {
 public:
  virtual ~Transport() = default;
  // Queues one text frame; a connection already closed drops it.
  virtual void send(ConnectionId c, std::string frame) = 0;
  // Sends what is queued, then closes with the reason; the transport then reports closed(c).
  virtual void close(ConnectionId c, std::string reason) = 0;
};

class Endpoint {
 public:
  virtual ~Endpoint() = default;
  // opened() comes first for each connection, closed() once when it is gone (asked for or not).
  virtual void opened(ConnectionId c, const std::string& address) = 0;
  virtual void received(ConnectionId c, std::string_view frame) = 0;
  // The same frame, already decoded (decodeFromClient) by a transport on a thread of its own: an
  // endpoint that judges frames takes that and spares its turn the parsing; one that only passes
  // them on keeps to the text.
  virtual void receivedDecoded(ConnectionId c, std::string_view frame, online::Decoded) {
    received(c, frame);
  }
  // The transport measured the connection's round trip (its own pings).
  virtual void measuredRoundTrip(ConnectionId c, double seconds) = 0;
  virtual void closed(ConnectionId c) = 0;
  // A few times a second.
  virtual void tick() = 0;
  // Ends everything and closes every connection; the transport then stops.
  virtual void shutdown() = 0;
};

// What an endpoint gets from the transport that feeds it: the transport to its connections, the
// clock (seconds, never going back), and a way to run work later, from any thread, in a turn of its
// own as the transport calls the endpoint.
struct EndpointHost {
  Transport& transport;
  std::function<double()> clock;
  std::function<void(std::function<void()>)> post;
};

}  // namespace rd::server
