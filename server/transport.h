// transport — what the match server's core needs from whatever carries its frames (WebSockets
// today, a message bus beside it later): send a text frame to a connection, close one with a reason.
// The core calls these from the one thread that calls it; a transport calls the core back the same
// way (MatchServer::opened / received / closed), never from two threads at once.
//
// Not here: sockets, timers, threads. Those are the transport's.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace rd::server
