// The only file of the server that sees Beast and Asio, which take long to compile.
//
// Index of this file:
//   [SECTION] Limits and small helpers
//   [SECTION] The server's state (Impl), which is the core's Transport
//   [SECTION] One connection (Session): handshake, reads, the write queue, the close
//   [SECTION] Accepting, ticking and stopping
//   [SECTION] WsServer
#include "server/ws_server.h"

#include <sys/resource.h>

// Before Asio: Boost 1.74's awaitable.hpp uses std::exchange without including it.
#include <utility>
// Then the rest, sorted.
#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <unordered_map>

#include "server/latency_histogram.h"

namespace rd::server {
namespace {

// [SECTION] Limits and small helpers

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr auto kHandshakeTimeout = std::chrono::seconds(5);
constexpr auto kTickEvery = std::chrono::milliseconds(50);
constexpr auto kStopDeadline = std::chrono::seconds(3);
constexpr int kTicksPerPing = 40;  // a round trip measured every 2 s
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

// Sessions this process can hold: its open-files limit, less some for everything else it opens.
size_t openFilesLeft() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return 1 << 20;
  return files.rlim_cur > 64 ? size_t(files.rlim_cur - 32) : size_t(files.rlim_cur / 2);
}
constexpr size_t kMaxRequestBytes = 8192;  // the HTTP upgrade request, headers included
constexpr size_t kMaxCloseReason = 123;    // what a WebSocket close frame can carry

// "http://host:port" -> "host"; "" when it does not look like an origin.
std::string originHost(std::string_view origin) {
  size_t scheme = origin.find("://");
  if (scheme == std::string_view::npos) return {};
  std::string_view rest = origin.substr(scheme + 3);
  if (!rest.empty() && rest.front() == '[') return std::string(rest.substr(0, rest.find(']') + 1));
  return std::string(rest.substr(0, rest.find(':')));
}

// "host:port" -> "host".
std::string hostOnly(std::string_view host) {
  if (!host.empty() && host.front() == '[') return std::string(host.substr(0, host.find(']') + 1));
  return std::string(host.substr(0, host.find(':')));
}

}  // namespace

// [SECTION] The server's state (Impl), which is the core's Transport

struct WsServer::Impl : Transport {
  struct Session;

  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  asio::signal_set signals{io, SIGINT, SIGTERM};
  asio::steady_timer ticker{io};
  asio::steady_timer deadline{io};
  asio::steady_timer acceptPause{io};
  ListenSettings listen;
  std::function<void(const std::string&)> log;
  std::unique_ptr<Endpoint> core;
  std::unordered_map<ConnectionId, std::shared_ptr<Session>> sessions;
  ConnectionId nextId = 1;
  int ticks = 0;
  // Connections still in their handshake, by address: the core's cap only sees them once open.
  std::unordered_map<std::string, int> handshaking;
  int maxPerAddress;
  size_t maxSessions = openFilesLeft();
  bool stopping = false;
  LatencyHistogram handling;  // the core's time per frame

  Impl(const ListenSettings& l, const ServerSettings& s, const EndpointMaker& make,
       std::function<void(const std::string&)> logTo)
      : listen(l), log(std::move(logTo)), maxPerAddress(s.maxPerAddress) {
    core = make({*this, secondsNow, [this](std::function<void()> work) { asio::post(io, std::move(work)); }});
  }

  static double secondsNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }

  void send(ConnectionId c, std::string frame) override;
  void close(ConnectionId c, std::string reason) override;
  bool originAllowed(const http::request<http::string_body>& req) const;
  void accept();
  void admit(tcp::socket socket);
  void tick();
  void beginStop();
  void finished(ConnectionId c);
  void handshakeDone(std::string& from);
};

// [SECTION] One connection (Session): handshake, reads, the write queue, the close

struct WsServer::Impl::Session : std::enable_shared_from_this<Session> {
  Impl& server;
  ConnectionId id;
  websocket::stream<beast::tcp_stream> ws;
  beast::flat_buffer buffer;
  http::request_parser<http::string_body> parser;
  struct Outgoing {
    std::string text;
    bool ping = false;  // a WebSocket ping whose payload is the time it left
  };
  std::deque<Outgoing> out;
  bool writing = false, closing = false, open = false, done = false;
  std::string closeReason;
  std::string handshakeFrom;  // while its handshake runs: the address it counts against

  Session(Impl& s, ConnectionId c, tcp::socket socket) : server(s), id(c), ws(std::move(socket)) {
    parser.header_limit(kMaxRequestBytes);
    parser.body_limit(0);
  }

  void start() {
    beast::get_lowest_layer(ws).expires_after(kHandshakeTimeout);
    http::async_read(beast::get_lowest_layer(ws), buffer, parser,
                     [self = shared_from_this()](beast::error_code ec, size_t) { self->onRequest(ec); });
  }

  void onRequest(beast::error_code ec) {
    if (ec) return finish();
    const auto& req = parser.get();
    if (!websocket::is_upgrade(req))
      return refuseHandshake(http::status::upgrade_required, "WebSocket only\n");
    if (!server.originAllowed(req)) return refuseHandshake(http::status::forbidden, "origin not allowed\n");
    beast::get_lowest_layer(ws).expires_never();
    websocket::stream_base::timeout t{};
    t.handshake_timeout = kHandshakeTimeout;
    t.idle_timeout = std::chrono::seconds(30);  // a peer that stops answering pings is gone
    t.keep_alive_pings = true;
    ws.set_option(t);
    ws.read_message_max(online::kMaxFrameBytes);
    ws.control_callback(
        [this](websocket::frame_type kind, beast::string_view payload) { onControl(kind, payload); });
    ws.async_accept(req, [self = shared_from_this()](beast::error_code e) { self->onAccepted(e); });
  }

  void refuseHandshake(http::status status, const char* why) {
    auto res = std::make_shared<http::response<http::string_body>>(status, 11);
    res->set(http::field::content_type, "text/plain");
    res->body() = why;
    res->prepare_payload();
    http::async_write(
        beast::get_lowest_layer(ws), *res, [self = shared_from_this(), res](beast::error_code, size_t) {
          beast::error_code ignored;
          beast::get_lowest_layer(self->ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
          self->finish();
        });
  }

  void onAccepted(beast::error_code ec) {
    if (ec) return finish();
    server.handshakeDone(handshakeFrom);
    open = true;
    server.core->opened(id, clientAddress());
    read();
  }

  std::string clientAddress() const {
    beast::error_code e;
    tcp::endpoint peer = beast::get_lowest_layer(ws).socket().remote_endpoint(e);
    if (e) return "?";
    auto forwarded = parser.get().find("X-Forwarded-For");
    if (server.listen.behindProxy && peer.address().is_loopback() && forwarded != parser.get().end()) {
      std::string_view list(forwarded->value().data(), forwarded->value().size());
      std::string_view last =
          list.substr(list.rfind(',') == std::string_view::npos ? 0 : list.rfind(',') + 1);
      while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
      if (!last.empty()) return std::string(last.substr(0, 64));  // a key for counting, nothing more
    }
    return peer.address().to_string();
  }

  // One read is always pending, also while closing: the peer's answer to our close ends it.
  void read() {
    ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, size_t) { self->onRead(ec); });
  }

  void onRead(beast::error_code ec) {
    if (ec) return finish();
    std::string frame = beast::buffers_to_string(buffer.data());
    buffer.consume(buffer.size());
    if (closing) return read();  // what comes after our close is dropped
    if (ws.got_text()) {
      auto began = std::chrono::steady_clock::now();
      server.core->received(id, frame);  // may close this session
      server.handling.add(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    } else
      server.close(id, "text frames only");
    read();
  }

  // Our pings carry the time they left; the pong that echoes one gives the round trip.
  void ping() {
    if (!open || closing || done) return;
    out.push_back({std::to_string(secondsNow()), true});
    write();
  }

  void onControl(websocket::frame_type kind, beast::string_view payload) {
    if (kind != websocket::frame_type::pong) return;
    std::string text(payload.data(), payload.size());
    char* end = nullptr;
    double sent = std::strtod(text.c_str(), &end);
    if (end != text.c_str()) server.core->measuredRoundTrip(id, secondsNow() - sent);
  }

  void queue(std::string frame) {
    if (closing || done) return;
    out.push_back({std::move(frame)});
    write();
  }

  void write() {
    if (writing || done) return;
    if (out.empty()) {
      if (closing) sendClose();
      return;
    }
    writing = true;
    auto then = [self = shared_from_this()](beast::error_code ec, size_t = 0) {
      self->writing = false;
      self->out.pop_front();
      if (ec) return self->finish();
      self->write();
    };
    if (out.front().ping) return ws.async_ping(websocket::ping_data(out.front().text.c_str()), then);
    ws.text(true);
    ws.async_write(asio::buffer(out.front().text), then);
  }

  void close(const std::string& reason) {
    if (closing || done) return;
    closing = true;
    closeReason = reason.substr(0, kMaxCloseReason);
    write();
  }

  void sendClose() {
    if (!open) return finish();
    writing = true;  // nothing else may be written after the close frame
    websocket::close_reason why(websocket::close_code::policy_error, closeReason);
    if (closeReason == "server stopping") why.code = websocket::close_code::going_away;
    ws.async_close(why, [self = shared_from_this()](beast::error_code ec) {
      if (ec) self->finish();  // else the pending read sees the peer's close and finishes
    });
  }

  void finish() {
    if (done) return;
    done = true;
    server.handshakeDone(handshakeFrom);
    beast::error_code ignored;
    beast::get_lowest_layer(ws).socket().close(ignored);
    server.finished(id);
  }
};

void WsServer::Impl::send(ConnectionId c, std::string frame) {
  if (auto it = sessions.find(c); it != sessions.end()) it->second->queue(std::move(frame));
}

void WsServer::Impl::close(ConnectionId c, std::string reason) {
  if (auto it = sessions.find(c); it != sessions.end()) it->second->close(reason);
}

bool WsServer::Impl::originAllowed(const http::request<http::string_body>& req) const {
  auto origin = req.find(http::field::origin);
  if (origin == req.end()) return true;
  std::string_view value(origin->value().data(), origin->value().size());
  if (!listen.allowedOrigins.empty()) {
    return std::find(listen.allowedOrigins.begin(), listen.allowedOrigins.end(), value) !=
           listen.allowedOrigins.end();
  }
  auto host = req.find(http::field::host);
  if (host == req.end()) return false;
  std::string page = originHost(value);
  return !page.empty() && page == hostOnly({host->value().data(), host->value().size()});
}

// [SECTION] Accepting, ticking and stopping

void WsServer::Impl::accept() {
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (stopping) return;
    if (ec) {
      // Out of descriptors (or another passing error): accepting again at once would spin.
      acceptPause.expires_after(kAcceptPause);
      acceptPause.async_wait([this](beast::error_code e) {
        if (!e && !stopping) accept();
      });
      return;
    }
    admit(std::move(socket));
    accept();
  });
}

void WsServer::Impl::admit(tcp::socket socket) {
  beast::error_code e;
  tcp::endpoint peer = socket.remote_endpoint(e);
  if (e) return;
  // Behind a proxy everyone arrives from loopback; the core counts them by the forwarded address.
  bool proxied = listen.behindProxy && peer.address().is_loopback();
  std::string from = proxied ? std::string() : peer.address().to_string();
  bool crowded = !from.empty() && handshaking[from] >= maxPerAddress;
  if (crowded || sessions.size() >= maxSessions) {
    socket.close(e);  // not even a session
    return;
  }
  // Frames are small and each one waits on the other side: no holding them back to fill a packet.
  socket.set_option(tcp::no_delay(true), e);
  auto s = std::make_shared<Session>(*this, nextId++, std::move(socket));
  if (!from.empty()) ++handshaking[from];
  s->handshakeFrom = from;
  sessions[s->id] = s;
  s->start();
}

void WsServer::Impl::tick() {
  ticker.expires_after(kTickEvery);
  ticker.async_wait([this](beast::error_code ec) {
    if (ec || stopping) return;
    core->tick();
    if (++ticks % kTicksPerPing == 0)
      for (auto& [id, s] : sessions) s->ping();
    tick();
  });
}

void WsServer::Impl::beginStop() {
  if (stopping) return;
  stopping = true;
  beast::error_code ignored;
  acceptor.close(ignored);
  ticker.cancel();
  signals.cancel();
  core->shutdown();
  for (auto& [id, s] : sessions)
    if (!s->open) s->finish();  // still in the handshake: nothing to tell
  if (sessions.empty()) return io.stop();
  deadline.expires_after(kStopDeadline);
  deadline.async_wait([this](beast::error_code ec) {
    if (!ec) io.stop();
  });
}

void WsServer::Impl::handshakeDone(std::string& from) {
  if (from.empty()) return;
  if (auto it = handshaking.find(from); it != handshaking.end() && --it->second <= 0) handshaking.erase(it);
  from.clear();
}

void WsServer::Impl::finished(ConnectionId c) {
  auto it = sessions.find(c);
  if (it == sessions.end()) return;
  bool wasOpen = it->second->open;
  // Erased after the handler that called this returns: the session keeps itself alive until then.
  asio::post(io, [this, c, wasOpen] {
    sessions.erase(c);
    if (wasOpen) core->closed(c);
    if (stopping && sessions.empty()) io.stop();
  });
}

// [SECTION] WsServer

WsServer::WsServer(const ListenSettings& listen, const ServerSettings& settings,
                   const MatchServer::Hooks& hooks)
    : WsServer(
          listen, settings,
          [settings, hooks](const EndpointHost& host) {
            MatchServer::Hooks withClock = hooks;
            withClock.clock = host.clock;
            return std::make_unique<MatchServer>(host.transport, settings, std::move(withClock));
          },
          hooks.log) {}

WsServer::WsServer(const ListenSettings& listen, const ServerSettings& settings, const EndpointMaker& make,
                   std::function<void(const std::string&)> log)
    : impl_(std::make_unique<Impl>(listen, settings, make, std::move(log))) {
  beast::error_code ec;
  tcp::endpoint at(asio::ip::make_address(listen.bind, ec), listen.port);
  if (ec) throw std::runtime_error("--bind " + listen.bind + " is not an address");
  impl_->acceptor.open(at.protocol(), ec);
  if (!ec) impl_->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) impl_->acceptor.bind(at, ec);
  if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec)
    throw std::runtime_error("cannot listen on " + listen.bind + ":" + std::to_string(listen.port) + ": " +
                             ec.message());
}

WsServer::~WsServer() = default;

uint16_t WsServer::port() const { return impl_->acceptor.local_endpoint().port(); }

void WsServer::run() {
  impl_->signals.async_wait([this](beast::error_code ec, int number) {
    if (ec) return;
    if (impl_->log) impl_->log(std::string("stopping on ") + (number == SIGTERM ? "SIGTERM" : "SIGINT"));
    impl_->beginStop();
  });
  impl_->accept();
  impl_->tick();
  impl_->io.run();
}

std::string WsServer::handlingSummary() const { return impl_->handling.summary(); }

void WsServer::stop() {
  asio::post(impl_->io, [this] { impl_->beginStop(); });
}

}  // namespace rd::server
