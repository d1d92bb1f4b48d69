// WsClient — a small blocking WebSocket client for the server tests: it speaks the protocol
// (protocol.h) or raw text to a server on a loopback port and waits at most a bounded time for
// each answer. Like a browser it reads all the while in the background (one thread serves every
// client), so the server's pings are answered at once even while a test sleeps; what arrives waits
// for next(). Beast lives in its .cpp only.
//
//   WsClient a(port);
//   a.send(online::Hello{.id = "player-a1", .nick = "Ann"});
//   ASSERT_TRUE(a.expect<online::Welcome>());
//
// Errors: a connection that fails throws std::runtime_error; a read that times out or meets the
// close reads as nullopt, and closeReason() then says what the server gave as its reason.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/online/protocol.h"

namespace rd::testing {

struct WsClientOptions {
  std::string origin;                     // sent as the Origin header when not empty
  std::string fromAddress = "127.0.0.1";  // the loopback address to connect from
  std::string forwardedFor;               // sent as X-Forwarded-For when not empty, as a proxy would
};

class WsClient {
 public:
  explicit WsClient(uint16_t port, const WsClientOptions& options = {});
  ~WsClient();
  WsClient(const WsClient&) = delete;
  WsClient& operator=(const WsClient&) = delete;

  void send(const online::Message& m);
  void sendText(const std::string& text);
  void sendBinary(const std::string& bytes);
  // The next message from the server, or nullopt on a close, a timeout or a frame that does not decode.
  std::optional<online::Message> next(double timeoutSeconds = 5);
  // Reads until a T comes (skipping pongs and others only when skipOthers), or nullopt.
  template <class T>
  std::optional<T> expect(double timeoutSeconds = 5, bool skipOthers = false) {
    for (;;) {
      std::optional<online::Message> m = next(timeoutSeconds);
      if (!m) return std::nullopt;
      if (auto* t = std::get_if<T>(&*m)) return *t;
      if (!skipOthers) return std::nullopt;
    }
  }
  // True once the server has closed the connection and every frame before the close was taken.
  bool closed() const;
  std::string closeReason() const;
  // Drops the TCP connection without a close frame, as a killed client would.
  void cut();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;  // shared with its operations in flight
};

// A player's hello with an id made from the name.
online::Hello helloFor(const std::string& nick, int level = 1, int flag = 1);

}  // namespace rd::testing
