#include "tests/server/ws_client.h"

// Before Asio: Boost 1.74's awaitable.hpp uses std::exchange without including it.
#include <utility>
// Then the rest, sorted.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace rd::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct WsClient::Impl {
  asio::io_context io;
  websocket::stream<tcp::socket> ws{io};
  beast::flat_buffer buffer;
  bool closed = false;

  // Runs one asynchronous operation to its end, cancelling it after the timeout.
  template <class Start>
  beast::error_code run(Start start, double timeoutSeconds) {
    beast::error_code result;
    bool done = false;
    start([&](beast::error_code ec, auto&&...) {
      result = ec;
      done = true;
    });
    io.restart();
    io.run_for(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(timeoutSeconds)));
    if (!done) {
      beast::error_code ignored;
      ws.next_layer().cancel(ignored);
      io.restart();
      io.run();
      return asio::error::timed_out;
    }
    return result;
  }
};

WsClient::WsClient(uint16_t port, const WsClientOptions& options) : impl_(std::make_unique<Impl>()) {
  tcp::socket& socket = impl_->ws.next_layer();
  beast::error_code ec;
  socket.open(tcp::v4(), ec);
  if (!ec) socket.bind({asio::ip::make_address(options.fromAddress), 0}, ec);
  if (!ec) {
    tcp::endpoint server(asio::ip::make_address("127.0.0.1"), port);
    ec = impl_->run([&](auto handler) { socket.async_connect(server, handler); }, 5);
  }
  if (ec) throw std::runtime_error("connect: " + ec.message());
  impl_->ws.set_option(websocket::stream_base::decorator([options](websocket::request_type& req) {
    if (!options.origin.empty()) req.set(beast::http::field::origin, options.origin);
    if (!options.forwardedFor.empty()) req.set("X-Forwarded-For", options.forwardedFor);
  }));
  std::string host = "127.0.0.1:" + std::to_string(port);
  ec = impl_->run([&](auto handler) { impl_->ws.async_handshake(host, "/", handler); }, 5);
  if (ec) throw std::runtime_error("handshake: " + ec.message());
}

WsClient::~WsClient() = default;

void WsClient::send(const online::Message& m) { sendText(online::encode(m)); }

void WsClient::sendText(const std::string& text) {
  impl_->ws.text(true);
  impl_->run([&](auto handler) { impl_->ws.async_write(asio::buffer(text), handler); }, 5);
}

void WsClient::sendBinary(const std::string& bytes) {
  impl_->ws.binary(true);
  impl_->run([&](auto handler) { impl_->ws.async_write(asio::buffer(bytes), handler); }, 5);
}

std::optional<online::Message> WsClient::next(double timeoutSeconds) {
  if (impl_->closed) return std::nullopt;
  beast::error_code ec =
      impl_->run([&](auto handler) { impl_->ws.async_read(impl_->buffer, handler); }, timeoutSeconds);
  if (ec) {
    if (ec != asio::error::timed_out) impl_->closed = true;
    return std::nullopt;
  }
  std::string frame = beast::buffers_to_string(impl_->buffer.data());
  impl_->buffer.consume(impl_->buffer.size());
  online::Decoded d = online::decodeFromServer(frame);
  return d.message;
}

bool WsClient::closed() const { return impl_->closed; }

std::string WsClient::closeReason() const { return std::string(impl_->ws.reason().reason.c_str()); }

void WsClient::cut() {
  beast::error_code ignored;
  impl_->ws.next_layer().close(ignored);
  impl_->closed = true;
}

online::Hello helloFor(const std::string& nick, int level, int flag) {
  std::string id = "id-";
  for (char c : nick)
    if (std::isalnum(static_cast<unsigned char>(c))) id += c;
  return online::Hello{.id = id + "-0000", .nick = nick, .flag = flag, .level = level};
}

}  // namespace rd::testing
