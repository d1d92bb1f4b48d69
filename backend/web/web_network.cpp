/*
 * Turns the browser's WebSocket callbacks into a link the game can poll. The callbacks get the
 * link as their user pointer: arriving texts wait in inbox_ until receive takes them, and texts
 * sent while connecting wait in outbox_ until the link opens. Closing from either side, or
 * failing, goes through finish, which keeps the first reason given.
 */
#include "backend/web/web_network.h"

#include <emscripten/websocket.h>

#include <deque>

namespace rd {

namespace {

class WebLink : public MessageLink {
 public:
  explicit WebLink(const std::string& url) {
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = url.c_str();
    attributes.createOnMainThread = EM_TRUE;
    socket_ = emscripten_websocket_new(&attributes);
    // A failed creation still yields a usable object: the link is already Closed with its reason,
    // and socket_ at 0 tells the destructor there is nothing to close or delete.
    if (socket_ <= 0) {
      socket_ = 0;
      finish("cannot open a WebSocket to " + url);
      return;
    }
    emscripten_websocket_set_onopen_callback(socket_, this, onOpen);
    emscripten_websocket_set_onmessage_callback(socket_, this, onMessage);
    emscripten_websocket_set_onerror_callback(socket_, this, onError);
    emscripten_websocket_set_onclose_callback(socket_, this, onClose);
  }

  ~WebLink() override {
    if (!socket_) return;
    if (state_ != LinkState::Closed) emscripten_websocket_close(socket_, 1000, "");
    // No callback may reach this link once it is gone.
    emscripten_websocket_delete(socket_);
  }

  LinkState state() const override { return state_; }

  // Once the link is Closed the text is dropped without a report.
  void send(std::string text) override {
    if (state_ == LinkState::Connecting) outbox_.push_back(std::move(text));
    if (state_ == LinkState::Open) emscripten_websocket_send_utf8_text(socket_, text.c_str());
  }

  // Works after the link has closed too: finish leaves inbox_ alone, so what arrived before the
  // end can still be taken.
  std::optional<std::string> receive() override {
    if (inbox_.empty()) return std::nullopt;
    std::string text = std::move(inbox_.front());
    inbox_.pop_front();
    return text;
  }

  std::string closeReason() const override { return reason_; }

  void close() override {
    if (state_ == LinkState::Closed) return;
    // The browser's close event comes later and finds the link already Closed, so "closed by the
    // game" stays the reason.
    emscripten_websocket_close(socket_, 1000, "");
    finish("closed by the game");
  }

 private:
  static EM_BOOL onOpen(int, const EmscriptenWebSocketOpenEvent*, void* self) {
    auto* link = static_cast<WebLink*>(self);
    link->state_ = LinkState::Open;
    for (const std::string& text : link->outbox_)
      emscripten_websocket_send_utf8_text(link->socket_, text.c_str());
    link->outbox_.clear();
    return EM_TRUE;
  }
  // "hi" arrives with numBytes 3 and is queued as 2 characters; an empty text has numBytes 1 and
  // is queued as an empty string.
  static EM_BOOL onMessage(int, const EmscriptenWebSocketMessageEvent* e, void* self) {
    // Text frames only: the protocol has no binary ones. The text arrives with its terminating zero.
    if (e->isText && e->numBytes > 0)
      static_cast<WebLink*>(self)->inbox_.emplace_back(reinterpret_cast<const char*>(e->data),
                                                       e->numBytes - 1);
    return EM_TRUE;
  }
  // The browser follows an error with a close event; as finish ignores the second call, the reason
  // set here is the one kept.
  static EM_BOOL onError(int, const EmscriptenWebSocketErrorEvent*, void* self) {
    auto* link = static_cast<WebLink*>(self);
    link->finish(link->state_ == LinkState::Connecting ? "cannot reach the server" : "link lost");
    return EM_TRUE;
  }
  static EM_BOOL onClose(int, const EmscriptenWebSocketCloseEvent* e, void* self) {
    std::string why =
        e->reason[0] ? std::string("closed by the server: ") + e->reason : "closed by the server";
    static_cast<WebLink*>(self)->finish(why);
    return EM_TRUE;
  }

  void finish(const std::string& reason) {
    if (state_ == LinkState::Closed) return;
    state_ = LinkState::Closed;
    reason_ = reason;
    outbox_.clear();
  }

  EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
  LinkState state_ = LinkState::Connecting;
  std::deque<std::string> outbox_;  // said before the link opened
  std::deque<std::string> inbox_;
  std::string reason_;
};

}  // namespace

std::unique_ptr<MessageLink> WebNetwork::open(const std::string& url) {
  if (!parseWsAddress(url)) return closedLink("'" + url + "' is not a ws:// or wss:// address");
  return std::make_unique<WebLink>(url);
}

}  // namespace rd
