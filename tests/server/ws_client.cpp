#include "tests/server/ws_client.h"

// Before Asio: Boost 1.74's awaitable.hpp uses std::exchange without including it.
#include <utility>
// Then the rest, sorted.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace rd::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// One thread for every client of the test process: it keeps each one reading, so pings are
// answered at once, as a browser answers them, whatever the test's own thread is doing.
struct Loop {
  asio::io_context io{1};
  asio::executor_work_guard<asio::io_context::executor_type> keep = asio::make_work_guard(io);
  std::thread thread{[this] { io.run(); }};
  ~Loop() {
    keep.reset();
    io.stop();
    thread.join();
  }
};

asio::io_context& loop() {
  static Loop shared;
  return shared.io;
}

std::chrono::nanoseconds span(double seconds) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

}  // namespace

// Everything on the stream runs on the loop's thread; the test's thread waits for results.
struct WsClient::Impl : std::enable_shared_from_this<WsClient::Impl> {
  websocket::stream<tcp::socket> ws{loop()};
  beast::flat_buffer buffer;
  std::mutex lock;
  std::condition_variable arrived;
  std::deque<std::string> frames;  // read, not yet taken by next()
  bool closed = false;             // the read met the close or an error

  // Runs one asynchronous operation on the loop and waits for it, closing the socket (which ends
  // it) after the timeout.
  template <class Start>
  beast::error_code await(Start start, double timeoutSeconds) {
    auto done = std::make_shared<std::promise<beast::error_code>>();
    std::future<beast::error_code> result = done->get_future();
    asio::post(loop(), [self = shared_from_this(), start, done]() mutable {
      start([done](beast::error_code ec, auto&&...) { done->set_value(ec); });
    });
    if (result.wait_for(span(timeoutSeconds)) == std::future_status::ready) return result.get();
    cut();
    result.wait();
    return asio::error::timed_out;
  }

  // Writes one frame, as text or as binary, and waits for it to go out.
  void write(const std::string& bytes, bool text) {
    await(
        [this, &bytes, text](auto handler) {
          ws.text(text);
          ws.async_write(asio::buffer(bytes), handler);
        },
        5);
  }

  void readOn() {
    ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, size_t) {
      std::lock_guard<std::mutex> hold(self->lock);
      if (ec) {
        self->closed = true;
      } else {
        self->frames.push_back(beast::buffers_to_string(self->buffer.data()));
        self->buffer.consume(self->buffer.size());
        self->readOn();
      }
      self->arrived.notify_all();
    });
  }

  void cut() {
    std::promise<void> done;
    asio::post(loop(), [&] {
      beast::error_code ignored;
      ws.next_layer().close(ignored);
      done.set_value();
    });
    done.get_future().wait();
  }
};

WsClient::WsClient(uint16_t port, const WsClientOptions& options) : impl_(std::make_shared<Impl>()) {
  Impl& c = *impl_;
  beast::error_code ec = c.await(
      [&c, options, port](auto handler) {
        tcp::socket& socket = c.ws.next_layer();
        beast::error_code e;
        socket.open(tcp::v4(), e);
        if (!e) socket.bind({asio::ip::make_address(options.fromAddress), 0}, e);
        if (e) return handler(e);
        socket.async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), handler);
      },
      5);
  if (ec) throw std::runtime_error("connect: " + ec.message());
  c.ws.set_option(websocket::stream_base::decorator([options](websocket::request_type& req) {
    if (!options.origin.empty()) req.set(beast::http::field::origin, options.origin);
    if (!options.forwardedFor.empty()) req.set("X-Forwarded-For", options.forwardedFor);
  }));
  std::string host = "127.0.0.1:" + std::to_string(port);
  ec = c.await([&c, host](auto handler) { c.ws.async_handshake(host, "/", handler); }, 5);
  if (ec) throw std::runtime_error("handshake: " + ec.message());
  asio::post(loop(), [self = impl_] { self->readOn(); });
}

WsClient::~WsClient() { impl_->cut(); }

void WsClient::send(const online::Message& m) { sendText(online::encode(m)); }

void WsClient::sendText(const std::string& text) { impl_->write(text, true); }

void WsClient::sendBinary(const std::string& bytes) { impl_->write(bytes, false); }

std::optional<online::Message> WsClient::next(double timeoutSeconds) {
  std::unique_lock<std::mutex> hold(impl_->lock);
  impl_->arrived.wait_for(hold, span(timeoutSeconds),
                          [&] { return !impl_->frames.empty() || impl_->closed; });
  if (impl_->frames.empty()) return std::nullopt;
  std::string frame = std::move(impl_->frames.front());
  impl_->frames.pop_front();
  return online::decodeFromServer(frame).message;
}

bool WsClient::closed() const {
  std::lock_guard<std::mutex> hold(impl_->lock);
  return impl_->closed && impl_->frames.empty();
}

std::string WsClient::closeReason() const {
  std::lock_guard<std::mutex> hold(impl_->lock);  // written before the read that met the close ended
  return std::string(impl_->ws.reason().reason.c_str());
}

void WsClient::cut() {
  impl_->cut();
  std::lock_guard<std::mutex> hold(impl_->lock);
  impl_->closed = true;
}

online::Hello helloFor(const std::string& nick, int level, int flag) {
  std::string id = "id-";
  for (char c : nick)
    if (std::isalnum(static_cast<unsigned char>(c))) id += c;
  return online::Hello{.id = id + "-0000", .nick = nick, .flag = flag, .level = level};
}

}  // namespace rd::testing
