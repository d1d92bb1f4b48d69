/*
 * Splits a WebSocket address into its parts and supplies a link that is closed from the start, so
 * a failed open reaches the caller through the ordinary MessageLink interface.
 */
#include "platform/core/net.h"

namespace rd {

namespace {

class ClosedLink : public MessageLink {
 public:
  explicit ClosedLink(std::string reason) : reason_(std::move(reason)) {}
  LinkState state() const override { return LinkState::Closed; }
  void send(std::string) override {}
  std::optional<std::string> receive() override { return std::nullopt; }
  std::string closeReason() const override { return reason_; }
  void close() override {}

 private:
  std::string reason_;
};

}  // namespace

std::unique_ptr<MessageLink> closedLink(std::string reason) {
  return std::make_unique<ClosedLink>(std::move(reason));
}

std::optional<WsAddress> parseWsAddress(const std::string& url) {
  WsAddress a;
  a.secure = url.compare(0, 6, "wss://") == 0;
  if (a.secure) a.port = "443";
  if (!a.secure && url.compare(0, 5, "ws://") != 0) return std::nullopt;
  std::string rest = url.substr(a.secure ? 6 : 5);
  size_t slash = rest.find('/');
  if (slash != std::string::npos) {
    a.path = rest.substr(slash);
    rest.resize(slash);
  }
  size_t colon = rest.rfind(':');
  // A bracketed IPv6 address keeps its colons: "[::1]:8090".
  if (colon != std::string::npos && rest.find(']', colon) == std::string::npos) {
    a.port = rest.substr(colon + 1);
    rest.resize(colon);
  }
  // The host is stored without brackets: "[::1]" becomes "::1".
  if (rest.size() > 2 && rest.front() == '[' && rest.back() == ']') rest = rest.substr(1, rest.size() - 2);
  a.host = rest;
  if (a.host.empty() || a.port.empty() || a.port.size() > 5) return std::nullopt;
  for (char c : a.port)
    if (c < '0' || c > '9') return std::nullopt;
  // stoi cannot throw here: the checks above leave one to five digits, at most 99999.
  if (std::stoi(a.port) < 1 || std::stoi(a.port) > 65535) return std::nullopt;
  for (char c : a.host + a.path)
    if (c <= ' ' || c == 0x7F) return std::nullopt;  // no spaces or control bytes in a request line
  return a;
}

}  // namespace rd
