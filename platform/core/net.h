// net.h — links to a match server: all the game sees of the network is whole text messages in
// and out.
//
// A host that may reach the network hands the runtime a Network (Services::network) and, when it
// was given one, the server's address (Services::serverAddress). The game opens a MessageLink to
// an address and trades messages on it without ever waiting: send() queues, receive() takes what
// has arrived, state() says where the link stands. The transport (a WebSocket on every host) runs
// beside the frame, on a thread of its own or in the browser's event loop, so a frame never waits
// on the network.
//
//   std::unique_ptr<MessageLink> link = rt.network()->open("ws://127.0.0.1:8090");
//   link->send(R"({"type":"queue"})");
//   while (std::optional<std::string> text = link->receive()) handle(*text);
//   if (link->state() == LinkState::Closed) log(link->closeReason());
//
// Not here: what the messages mean (game/online/protocol.h), reconnecting (open another link).
// Errors: an address that does not parse, a server that cannot be reached and a link that breaks
// all end as LinkState::Closed with a reason in words; nothing throws or blocks. Messages that
// arrived before the close can still be received.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace rd {

enum class LinkState { Connecting, Open, Closed };

class MessageLink {
 public:
  virtual ~MessageLink() = default;  // closes the link; queued messages may be dropped
  virtual LinkState state() const = 0;
  // Queued for sending once open; dropped once closed.
  virtual void send(std::string text) = 0;
  // The oldest message not yet taken, or nothing.
  virtual std::optional<std::string> receive() = 0;
  // Why the link closed ("" while it has not).
  virtual std::string closeReason() const = 0;
  // Starts closing; state() turns Closed once done.
  virtual void close() = 0;
};

class Network {
 public:
  virtual ~Network() = default;
  // A link to url ("ws://host:port/path", or wss:// where the transport speaks TLS); the caller
  // owns it. It starts Connecting, or Closed with the reason when the address cannot be used.
  virtual std::unique_ptr<MessageLink> open(const std::string& url) = 0;
};

// "ws://host:port/path" or "wss://..." in parts; nullopt for anything else (no other scheme is
// spoken, and nothing that could change the request line: spaces, control bytes).
struct WsAddress {
  bool secure = false;  // wss://: TLS, port 443 unless given
  std::string host, port = "80", path = "/";
};
std::optional<WsAddress> parseWsAddress(const std::string& url);

// A link that never opened, for a transport that cannot even start one; reason says why.
std::unique_ptr<MessageLink> closedLink(std::string reason);

}  // namespace rd
