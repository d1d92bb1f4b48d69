// beast_network.h — the desktop and headless hosts' Network: WebSocket links (ws:// only) on
// Boost.Beast, each link with a thread of its own that connects, reads and writes, so that the
// frame thread only ever takes or leaves whole messages under a lock.
//
//   BeastNetwork net;
//   Services s; s.network = &net;            // the runtime opens its links through it
//
// Limits: no TLS (a wss:// link closes at once, saying so), no proxy. A link gives up connecting after 5 s,
// and closes when the server sends nothing (not even a pong to its pings) for 10 s. Errors: every failure
// closes the link with Beast's message as its reason.
#pragma once

#include "platform/core/net.h"

namespace rd {

class BeastNetwork : public Network {
 public:
  std::unique_ptr<MessageLink> open(const std::string& url) override;
};

}  // namespace rd
