// The only file that includes Beast: it compiles slowly, so nothing else should.
#include "backend/net/beast_network.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

namespace rd {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Set once in connect() and lifted after the handshake, so TCP connect and WebSocket handshake
// share these five seconds; the name lookup comes before it.
constexpr auto kConnectTimeout = std::chrono::seconds(5);
constexpr auto kIdleTimeout = std::chrono::seconds(10);
constexpr auto kCloseTimeout = std::chrono::seconds(1);
// Limits incoming messages only: a longer one ends the read with an error, and so the link.
constexpr size_t kMaxMessageBytes = size_t{64} * 1024;

// Everything below the public calls runs on the link's own thread (io_); the frame thread only
// posts work to it and reads the inbox and state under mutex_.
class BeastLink : public MessageLink {
 public:
  // The lookup is queued before the thread starts, because io_.run() returns as soon as it has no
  // work. From then on each handler starts the next operation, which keeps the thread alive until
  // the link ends.
  explicit BeastLink(WsAddress address) : address_(std::move(address)) {
    ws_.read_message_max(kMaxMessageBytes);
    resolver_.async_resolve(address_.host, address_.port,
                            [this](beast::error_code ec, const tcp::resolver::results_type& found) {
                              if (ec) return fail("cannot find " + address_.host, ec);
                              connect(found);
                            });
    thread_ = std::thread([this] { io_.run(); });
  }

  // The handlers capture this, so the thread must be joined before any member goes away.
  ~BeastLink() override {
    close();
    thread_.join();
  }

  LinkState state() const override {
    std::lock_guard lock(mutex_);
    return state_;
  }

  // Text sent while still connecting waits in outbox_ until handshake() calls writeNext(). Once
  // closing has begun, new text is dropped.
  void send(std::string text) override {
    asio::post(io_, [this, text = std::move(text)]() mutable {
      if (closing_ || stateNow() == LinkState::Closed) return;
      outbox_.push_back(std::move(text));
      writeNext();
    });
  }

  // Never waits, and doesn't look at the state: messages that arrived before the link closed can
  // still be taken afterwards, oldest first.
  std::optional<std::string> receive() override {
    std::lock_guard lock(mutex_);
    if (inbox_.empty()) return std::nullopt;
    std::string text = std::move(inbox_.front());
    inbox_.pop_front();
    return text;
  }

  std::string closeReason() const override {
    std::lock_guard lock(mutex_);
    return reason_;
  }

  void close() override {
    asio::post(io_, [this] {
      if (closing_) return;
      closing_ = true;
      // Without an open WebSocket there is no closing handshake to make: pending work is cancelled
      // and queued text is given up.
      if (stateNow() != LinkState::Open) {
        resolver_.cancel();
        beast::get_lowest_layer(ws_).close();
        return finish("closed by the game");
      }
      // A close frame after what is queued has gone; the stream's own timeout bounds the closing
      // handshake, so a silent server cannot hold the game up.
      if (!writing_) closeNow();
    });
  }

 private:
  void connect(const tcp::resolver::results_type& found) {
    beast::get_lowest_layer(ws_).expires_after(kConnectTimeout);
    beast::get_lowest_layer(ws_).async_connect(found, [this](beast::error_code ec, const tcp::endpoint&) {
      if (ec) return fail("cannot reach " + address_.host + ":" + address_.port, ec);
      handshake();
    });
  }

  void handshake() {
    ws_.async_handshake(address_.host + ":" + address_.port, address_.path, [this](beast::error_code ec) {
      if (ec) return fail("no WebSocket at " + address_.host + ":" + address_.port, ec);
      // The WebSocket stream keeps its own timeouts from here; the connect deadline left running
      // would cut a healthy link.
      beast::get_lowest_layer(ws_).expires_never();
      websocket::stream_base::timeout t =
          websocket::stream_base::timeout::suggested(beast::role_type::client);
      t.idle_timeout = kIdleTimeout;
      t.handshake_timeout = kCloseTimeout;  // from here on it bounds only the closing handshake
      // Pings go out when the server is quiet, so only a server that stops answering reaches the
      // idle timeout.
      t.keep_alive_pings = true;
      ws_.set_option(t);
      ws_.text(true);
      {
        std::lock_guard lock(mutex_);
        // A close() that ran just before this handler has already set Closed, which must not turn
        // back into Open.
        if (state_ == LinkState::Connecting) state_ = LinkState::Open;
      }
      if (closing_) return closeNow();
      read();
      writeNext();
    });
  }

  void read() {
    ws_.async_read(buffer_, [this](beast::error_code ec, size_t) {
      if (ec) return fail(ec == websocket::error::closed ? "closed by the server" : "link lost", ec);
      std::string text = beast::buffers_to_string(buffer_.data());
      // The buffer is emptied so that the next message doesn't begin with this one's bytes.
      buffer_.consume(buffer_.size());
      {
        std::lock_guard lock(mutex_);
        inbox_.push_back(std::move(text));
      }
      read();
    });
  }

  // Beast allows one write at a time, so writing_ holds others back. The text stays at the front
  // of outbox_ until its write completes, since asio::buffer only points at it; push_back on a
  // deque leaves it in place.
  void writeNext() {
    if (writing_ || outbox_.empty() || stateNow() != LinkState::Open) return;
    writing_ = true;
    ws_.async_write(asio::buffer(outbox_.front()), [this](beast::error_code ec, size_t) {
      writing_ = false;
      outbox_.pop_front();
      if (ec) return fail("link lost", ec);
      // While closing, the queue is drained first; the write that empties it starts the close.
      if (closing_ && outbox_.empty()) return closeNow();
      writeNext();
    });
  }

  void closeNow() {
    ws_.async_close(websocket::close_code::normal, [this](beast::error_code) {
      beast::get_lowest_layer(ws_).close();
      finish("closed by the game");
    });
  }

  // Builds the reason from what and the error: "link lost" at end of stream gives "link lost (End
  // of file)", while a server closing with the reason "full" gives "closed by the server: full".
  void fail(const std::string& what, beast::error_code ec) {
    if (closing_) return finish("closed by the game");
    std::string reason = what;
    if (ec == websocket::error::closed && !ws_.reason().reason.empty())
      reason += ": " + std::string(ws_.reason().reason.data(), ws_.reason().reason.size());
    else if (ec && ec != websocket::error::closed)
      reason += " (" + ec.message() + ")";
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    finish(reason);
  }

  // The first reason wins: closing the socket makes pending operations fail too, and their later
  // calls change nothing.
  void finish(const std::string& reason) {
    std::lock_guard lock(mutex_);
    if (state_ == LinkState::Closed) return;
    state_ = LinkState::Closed;
    reason_ = reason;
  }

  // Takes mutex_, which isn't recursive, so it must not be called with the lock held.
  LinkState stateNow() const {
    std::lock_guard lock(mutex_);
    return state_;
  }

  WsAddress address_;
  asio::io_context io_;
  tcp::resolver resolver_{io_};
  websocket::stream<beast::tcp_stream> ws_{io_};
  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;  // the link's thread only
  bool writing_ = false;            // the link's thread only
  bool closing_ = false;            // the link's thread only
  std::thread thread_;

  mutable std::mutex mutex_;  // guards what the frame thread reads
  std::deque<std::string> inbox_;
  LinkState state_ = LinkState::Connecting;
  std::string reason_;
};

}  // namespace

// Returns without waiting for the connection. Both checks come before BeastLink is made, so a
// refused address starts no thread.
std::unique_ptr<MessageLink> BeastNetwork::open(const std::string& url) {
  std::optional<WsAddress> address = parseWsAddress(url);
  if (!address) return closedLink("'" + url + "' is not a ws://host:port address");
  if (address->secure) return closedLink("wss:// needs TLS, which this build does not speak: use ws://");
  return std::make_unique<BeastLink>(std::move(*address));
}

}  // namespace rd
