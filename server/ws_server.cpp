// The only file of the server that sees Beast and Asio, which take long to compile.
//
// Threads: each session lives on one of several I/O threads (a worker: its own io_context), where
// its handshake, reads, writes, pings and close run. The core (MatchServer) and what belongs with it
// (the sessions' table, the per-address handshake counts) sit behind one lock that a worker takes to
// call it, so the core is never called from two threads at once and no frame waits for a thread of
// the core's own to wake up. A worker feeds the core in batches: what its sessions report waits in
// its own list until the handlers ready on that thread have run, then joins the queue of batches
// for the core, which whoever holds the lock works through; a worker that finds the lock taken
// leaves its batch to the holder and goes back to its sockets instead of waiting. What the core
// sends goes, still under the lock, into the outbox of the session's
// worker, which that worker empties in order (at once when the core ran on it). A connection's
// frames thus reach the core, and the core's frames reach the connection, in the order they were
// read or sent. Accepting, ticking and the signals live on the first worker, the thread of run().
//
// Index of this file:
//   [SECTION] Limits and small helpers
//   [SECTION] The server's state (Impl), which is the core's Transport
//   [SECTION] One connection (Session): handshake, reads, pings, the write queue, the close
//   [SECTION] Between the threads: feeding the core, the workers' outboxes
//   [SECTION] Accepting, ticking and stopping
//   [SECTION] WsServer
#include "server/ws_server.h"

#include <sys/resource.h>

// Before Asio: Boost 1.74's awaitable.hpp uses std::exchange without including it.
#include <utility>
// Then the rest, sorted.
#include <algorithm>
#include <array>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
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
using Clock = std::chrono::steady_clock;

constexpr auto kHandshakeTimeout = std::chrono::seconds(5);
constexpr auto kTickEvery = std::chrono::milliseconds(50);
constexpr auto kStopDeadline = std::chrono::seconds(3);
constexpr auto kPingEvery = std::chrono::seconds(2);  // a round trip measured every 2 s
// Each worker pings one of these slices of its sessions at a time, one slice after the other through
// the period: the server's pings never leave in one burst that every round trip measured then would
// wait behind, and a worker needs one timer for them, not one per session.
constexpr int kPingSlices = 40;
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
constexpr int kMaxThreads = 16;
constexpr int kDefaultMaxThreads = 4;   // past this the core, one thread at a time, is the limit
constexpr size_t kFilesPerContext = 3;  // an io_context's epoll, wake-up and timer descriptors

// Sessions this process can hold: its open-files limit, less some for everything else it opens.
size_t openFilesLeft() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return 1 << 20;
  return files.rlim_cur > 64 ? size_t(files.rlim_cur - 32) : size_t(files.rlim_cur / 2);
}
constexpr size_t kMaxRequestBytes = 8192;  // the HTTP upgrade request, headers included
constexpr size_t kMaxCloseReason = 123;    // what a WebSocket close frame can carry

int threadsFor(int asked) {
  if (asked > 0) return std::min(asked, kMaxThreads);
  return std::clamp(int(std::thread::hardware_concurrency()), 1, kDefaultMaxThreads);
}

// Which ping slice a connection falls in: spread evenly, whichever worker each id went to.
size_t sliceOf(ConnectionId id) { return size_t(((id * 0x9E3779B97F4A7C15ull) >> 32) % kPingSlices); }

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

double secondsNow() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

}  // namespace

// [SECTION] The server's state (Impl), which is the core's Transport

struct WsServer::Impl : Transport {
  struct Session;
  // What a session reports to the core.
  struct Report {
    enum class Kind { Opened, Frame, RoundTrip, Finished } kind;
    ConnectionId c = 0;
    std::string text{};          // Opened: the client's address; Frame: the frame
    std::string from{};          // Opened, Finished: the address its handshake counted against
    online::Decoded frame{};     // Frame, decoded on its worker, outside the core's lock
    Clock::time_point readAt{};  // Frame
    double seconds = 0;          // RoundTrip
    bool wasOpen = false;        // Finished
  };
  // What the core sends a session.
  struct Delivery {
    std::shared_ptr<Session> to;
    std::string text;    // a frame, or the close's reason
    bool close = false;  // after the frames before it
  };
  struct Worker {
    asio::io_context io{1};
    // Its own thread's: reports not yet fed to the core, and whether a feed() is queued.
    std::vector<Report> reports;
    bool feedQueued = false;
    std::mutex outboxLock;  // filled under the core's lock, emptied on the worker's own thread
    std::vector<Delivery> outbox;
    bool drainQueued = false;
    // Its own thread's: the open sessions by ping slice, and the slice to ping next.
    std::array<std::vector<std::weak_ptr<Session>>, kPingSlices> pingSlices;
    size_t nextSlice = 0;
    asio::steady_timer pinger{io};
  };

  // Declared first so that they go last: pending handlers hold sessions whose sockets are theirs.
  std::vector<std::unique_ptr<Worker>> workers;
  static thread_local Worker* current;  // the worker whose thread this is
  // On the first worker's thread.
  tcp::acceptor acceptor;
  asio::signal_set signals;
  asio::steady_timer ticker, deadline, acceptPause;
  size_t nextWorker = 0;
  const ListenSettings listen;
  std::function<void(const std::string&)> log;
  // Batches of reports in the order the workers handed them in, for whoever holds coreLock.
  std::mutex batchesLock;
  std::vector<std::vector<Report>> batches;
  // Behind coreLock: the core and everything after it.
  std::mutex coreLock;
  std::unique_ptr<Endpoint> core;
  std::unordered_map<ConnectionId, std::shared_ptr<Session>> sessions;
  ConnectionId nextId = 1;
  // Connections still in their handshake, by address: the core's cap only sees them once open.
  std::unordered_map<std::string, int> handshaking;
  int maxPerAddress;
  size_t maxSessions;
  bool stopping = false;
  LatencyHistogram handling;  // per frame: from its read to the core done with it
  LatencyHistogram working;   // per frame: the core's own work on it

  Impl(const ListenSettings& l, const ServerSettings& s, const EndpointMaker& make,
       std::function<void(const std::string&)> logTo)
      : workers(makeWorkers(threadsFor(l.threads))),
        acceptor(workers.front()->io),
        signals(workers.front()->io, SIGINT, SIGTERM, SIGUSR1),
        ticker(workers.front()->io),
        deadline(workers.front()->io),
        acceptPause(workers.front()->io),
        listen(l),
        log(std::move(logTo)),
        maxPerAddress(s.maxPerAddress) {
    // What the endpoint posts runs in a turn of its own, under the lock, on the first worker.
    core = make({*this, secondsNow, [this](std::function<void()> work) {
                   asio::post(workers.front()->io, [this, work = std::move(work)] { withCore(work); });
                 }});
    size_t left = openFilesLeft(), theirs = kFilesPerContext * workers.size();
    maxSessions = left > theirs ? left - theirs : 0;
  }

  static std::vector<std::unique_ptr<Worker>> makeWorkers(int count) {
    std::vector<std::unique_ptr<Worker>> made;
    made.reserve(size_t(count));
    for (int i = 0; i < count; ++i) made.push_back(std::make_unique<Worker>());
    return made;
  }

  // Transport, called by the core under its lock.
  void send(ConnectionId c, std::string frame) override;
  void close(ConnectionId c, std::string reason) override;
  void deliver(const std::shared_ptr<Session>& to, std::string text, bool close);
  void drain(Worker& w);
  // Runs f with the core's lock held (and the batches waiting), then hands this worker's sessions
  // what the core sent them.
  template <class F>
  void withCore(F&& f) {
    {
      std::lock_guard<std::mutex> hold(coreLock);
      f();
      applyBatches();
    }
    afterCore();
  }
  // From a session's worker: kept until the handlers ready there have run, then fed in one go.
  void report(Worker& w, Report r);
  void feed(Worker& w);
  void tryCore();
  void applyBatches();
  void afterCore();
  void apply(Report& r);

  bool originAllowed(const http::request<http::string_body>& req) const;
  void accept();
  void admit(tcp::socket socket, Worker& w);
  void tick();
  void pingNextSlice(Worker& w);
  void awaitSignal();
  void beginStop();
  void stopWorkers() {
    for (auto& w : workers) w->io.stop();
  }
  void handshakeDone(const std::string& from);
};

// [SECTION] One connection (Session): handshake, reads, pings, the write queue, the close

// Everything here runs on its worker's thread; it reaches the core only through Impl::report.
struct WsServer::Impl::Session : std::enable_shared_from_this<Session> {
  Impl& server;
  Worker& worker;  // whose thread it lives on
  const ConnectionId id;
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

  Session(Impl& s, Worker& w, ConnectionId c, tcp::socket socket)
      : server(s), worker(w), id(c), ws(std::move(socket)) {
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
    open = true;
    server.report(worker, {.kind = Report::Kind::Opened,
                           .c = id,
                           .text = clientAddress(),
                           .from = std::exchange(handshakeFrom, {})});
    worker.pingSlices[sliceOf(id)].push_back(weak_from_this());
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
    auto readAt = Clock::now();
    asio::const_buffer data = buffer.data();
    std::string_view text(static_cast<const char*>(data.data()), data.size());
    if (closing) {
      // what comes after our close is dropped
    } else if (ws.got_text()) {
      server.report(worker, {.kind = Report::Kind::Frame,
                             .c = id,
                             .text = std::string(text),
                             .frame = online::decodeFromClient(text),
                             .readAt = readAt});
    } else {
      close("text frames only");
    }
    buffer.consume(buffer.size());
    read();
  }

  // Our pings carry the time they left; the pong that echoes one gives the round trip.
  void ping() {
    out.push_back({std::to_string(secondsNow()), true});
    write();
  }

  void onControl(websocket::frame_type kind, beast::string_view payload) {
    if (kind != websocket::frame_type::pong) return;
    std::string text(payload.data(), payload.size());
    char* end = nullptr;
    double sent = std::strtod(text.c_str(), &end);
    if (end != text.c_str())
      server.report(worker, {.kind = Report::Kind::RoundTrip, .c = id, .seconds = secondsNow() - sent});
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
    beast::error_code ignored;
    beast::get_lowest_layer(ws).socket().close(ignored);
    server.report(
        worker,
        {.kind = Report::Kind::Finished, .c = id, .from = std::exchange(handshakeFrom, {}), .wasOpen = open});
  }
};

// [SECTION] Between the threads: feeding the core, the workers' outboxes

thread_local WsServer::Impl::Worker* WsServer::Impl::current = nullptr;

void WsServer::Impl::send(ConnectionId c, std::string frame) {
  if (auto it = sessions.find(c); it != sessions.end()) deliver(it->second, std::move(frame), false);
}

void WsServer::Impl::close(ConnectionId c, std::string reason) {
  if (auto it = sessions.find(c); it != sessions.end()) deliver(it->second, std::move(reason), true);
}

// Under the core's lock, so that an outbox holds what the core sent in the order it sent it. The
// worker the core runs on empties its own once it lets go of the lock; another is woken for it.
void WsServer::Impl::deliver(const std::shared_ptr<Session>& to, std::string text, bool close) {
  Worker& w = to->worker;
  std::lock_guard<std::mutex> hold(w.outboxLock);
  w.outbox.push_back({to, std::move(text), close});
  if (&w == current || std::exchange(w.drainQueued, true)) return;
  asio::post(w.io, [this, &w] { drain(w); });
}

void WsServer::Impl::drain(Worker& w) {
  std::vector<Delivery> batch;
  {
    std::lock_guard<std::mutex> hold(w.outboxLock);
    batch.swap(w.outbox);
    w.drainQueued = false;
  }
  for (Delivery& d : batch) d.close ? d.to->close(d.text) : d.to->queue(std::move(d.text));
}

void WsServer::Impl::report(Worker& w, Report r) {
  w.reports.push_back(std::move(r));
  if (std::exchange(w.feedQueued, true)) return;
  asio::post(w.io, [this, &w] { feed(w); });
}

void WsServer::Impl::feed(Worker& w) {
  w.feedQueued = false;
  {
    std::lock_guard<std::mutex> hold(batchesLock);
    batches.push_back(std::exchange(w.reports, {}));
  }
  tryCore();
}

// Works through the batches if the lock is free; if not, its holder will.
void WsServer::Impl::tryCore() {
  {
    std::unique_lock<std::mutex> hold(coreLock, std::try_to_lock);
    if (!hold.owns_lock()) return drain(*current);
    applyBatches();
  }
  afterCore();
}

// Under the core's lock: what is waiting now, once, so that a busy holder gets back to its own
// sockets; what comes meanwhile is for the next holder.
void WsServer::Impl::applyBatches() {
  std::vector<std::vector<Report>> taken;
  {
    std::lock_guard<std::mutex> hold(batchesLock);
    taken.swap(batches);
  }
  for (auto& batch : taken)
    for (Report& r : batch) apply(r);
}

// A batch handed in after the holder last looked, while it still held the lock, is left to no one:
// this worker comes back for it once its own ready handlers have run.
void WsServer::Impl::afterCore() {
  bool left;
  {
    std::lock_guard<std::mutex> hold(batchesLock);
    left = !batches.empty();
  }
  if (left) asio::post(current->io, [this] { tryCore(); });
  drain(*current);
}

void WsServer::Impl::apply(Report& r) {
  switch (r.kind) {
    case Report::Kind::Opened:
      handshakeDone(r.from);
      core->opened(r.c, r.text);
      if (stopping) core->shutdown();  // opened as the server began to stop: told like the others
      return;
    case Report::Kind::Frame: {
      auto began = Clock::now();
      core->receivedDecoded(r.c, r.text, std::move(r.frame));  // may close this session
      auto done = Clock::now();
      handling.add(std::chrono::duration<double>(done - r.readAt).count());
      working.add(std::chrono::duration<double>(done - began).count());
      return;
    }
    case Report::Kind::RoundTrip:
      core->measuredRoundTrip(r.c, r.seconds);
      return;
    case Report::Kind::Finished:
      handshakeDone(r.from);
      sessions.erase(r.c);
      if (r.wasOpen) core->closed(r.c);
      if (stopping && sessions.empty()) stopWorkers();
      return;
  }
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

// Each connection is accepted straight onto the next worker in turn.
void WsServer::Impl::accept() {
  Worker& w = *workers[nextWorker];
  acceptor.async_accept(w.io, [this, &w](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted) return;  // the acceptor closed: stopping
    if (ec) {
      // Out of descriptors (or another passing error): accepting again at once would spin.
      acceptPause.expires_after(kAcceptPause);
      acceptPause.async_wait([this](beast::error_code e) {
        if (!e) accept();
      });
      return;
    }
    nextWorker = (nextWorker + 1) % workers.size();
    withCore([&] { admit(std::move(socket), w); });
    accept();
  });
}

void WsServer::Impl::admit(tcp::socket socket, Worker& w) {
  if (stopping) return;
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
  auto s = std::make_shared<Session>(*this, w, nextId++, std::move(socket));
  if (!from.empty()) ++handshaking[from];
  s->handshakeFrom = from;
  sessions[s->id] = s;
  asio::post(w.io, [s] { s->start(); });
}

// On the worker's own thread; a session that closed meanwhile leaves its slice here.
void WsServer::Impl::pingNextSlice(Worker& w) {
  w.pinger.expires_after(std::chrono::duration_cast<Clock::duration>(kPingEvery) / kPingSlices);
  w.pinger.async_wait([this, &w](beast::error_code ec) {
    if (ec) return;
    auto& slice = w.pingSlices[w.nextSlice];
    w.nextSlice = (w.nextSlice + 1) % kPingSlices;
    for (size_t i = 0; i < slice.size();) {
      std::shared_ptr<Session> s = slice[i].lock();
      if (!s || s->closing || s->done) {
        slice[i] = std::move(slice.back());
        slice.pop_back();
        continue;
      }
      s->ping();
      ++i;
    }
    pingNextSlice(w);
  });
}

void WsServer::Impl::tick() {
  ticker.expires_after(kTickEvery);
  ticker.async_wait([this](beast::error_code ec) {
    if (ec) return;
    withCore([this] { core->tick(); });
    tick();
  });
}

// SIGUSR1 starts the handling figures afresh: a load run counts them, as its round trips, once
// everyone has connected, without the handshakes' rush.
void WsServer::Impl::awaitSignal() {
  signals.async_wait([this](beast::error_code ec, int number) {
    if (ec) return;
    if (number == SIGUSR1) {
      withCore([this] { handling = working = LatencyHistogram(); });
      return awaitSignal();
    }
    if (log) log(std::string("stopping on ") + (number == SIGTERM ? "SIGTERM" : "SIGINT"));
    withCore([this] { beginStop(); });
  });
}

// On the first worker, under the core's lock.
void WsServer::Impl::beginStop() {
  if (stopping) return;
  stopping = true;
  beast::error_code ignored;
  acceptor.close(ignored);
  acceptPause.cancel();
  ticker.cancel();
  signals.cancel();
  core->shutdown();
  for (auto& [id, s] : sessions)  // still in the handshake: nothing to tell
    asio::post(s->worker.io, [s = s] {
      if (!s->open) s->finish();
    });
  if (sessions.empty()) return stopWorkers();
  deadline.expires_after(kStopDeadline);
  deadline.async_wait([this](beast::error_code ec) {
    if (!ec) stopWorkers();
  });
}

void WsServer::Impl::handshakeDone(const std::string& from) {
  if (from.empty()) return;
  if (auto it = handshaking.find(from); it != handshaking.end() && --it->second <= 0) handshaking.erase(it);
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
  Impl& s = *impl_;
  s.awaitSignal();
  s.accept();
  s.tick();
  // Until the stop, a worker with no session yet must not run out of work and return.
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keep;
  for (auto& w : s.workers) keep.push_back(asio::make_work_guard(w->io));
  for (auto& w : s.workers) s.pingNextSlice(*w);
  auto work = [](Impl::Worker& w) {
    Impl::current = &w;
    w.io.run();
  };
  std::vector<std::thread> others;
  for (size_t i = 1; i < s.workers.size(); ++i) others.emplace_back(work, std::ref(*s.workers[i]));
  work(*s.workers.front());
  for (std::thread& t : others) t.join();
  Impl::current = nullptr;
}

std::string WsServer::handlingSummary() const {
  char own[96];
  std::snprintf(own, sizeof own, "; the core's own work p99 %.3f ms, p99.9 %.3f ms",
                impl_->working.percentile(0.99) * 1e3, impl_->working.percentile(0.999) * 1e3);
  return impl_->handling.summary() + own;
}

void WsServer::stop() {
  Impl& s = *impl_;
  asio::post(s.workers.front()->io, [&s] { s.withCore([&s] { s.beginStop(); }); });
}

}  // namespace rd::server
