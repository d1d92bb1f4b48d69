// web_network.h — the browser host's Network: WebSocket links through the browser's own WebSocket
// (emscripten's <emscripten/websocket.h>, linked with -lwebsocket.js). The browser runs them in its
// event loop between frames, so a frame only takes what has arrived.
//
//   WebNetwork net;
//   Services s; s.network = &net;
//
// It speaks ws:// and wss:// (the browser's TLS). What it cannot do: reach a ws:// server from an
// https:// page (the browser refuses mixed content),
// or tell why a connection failed (the browser hides it: the reason is "cannot reach").
#pragma once

#include "platform/core/net.h"

namespace rd {

class WebNetwork : public Network {
 public:
  std::unique_ptr<MessageLink> open(const std::string& url) override;
};

}  // namespace rd
