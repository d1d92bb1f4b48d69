#include "server/nats_bus.h"

#include <nats/nats.h>

#include <limits>
#include <stdexcept>
#include <vector>

namespace rd::server {

struct NatsBus::Impl {
  struct Listener {
    Impl* bus;
    std::function<void(const BusMessage&)> on;
    natsSubscription* subscription = nullptr;
  };
  natsConnection* connection = nullptr;
  std::function<void(std::function<void()>)> post;
  std::vector<std::unique_ptr<Listener>> listeners;

  // On libnats's thread: copy the message out and hand it to the node's thread.
  static void arrived(natsConnection*, natsSubscription*, natsMsg* msg, void* closure) {
    auto* listener = static_cast<Listener*>(closure);
    BusMessage m;
    m.subject = natsMsg_GetSubject(msg);
    m.data.assign(natsMsg_GetData(msg), size_t(natsMsg_GetDataLength(msg)));
    if (const char* reply = natsMsg_GetReply(msg)) m.replyTo = reply;
    natsMsg_Destroy(msg);
    listener->bus->post([listener, m = std::move(m)] { listener->on(m); });
  }
};

namespace {

// "nats://user:secret@host:4222" -> "nats://host:4222": what an error may show of an address.
std::string withoutCredentials(const std::string& url) {
  size_t scheme = url.find("://"), at = url.rfind('@');
  if (at == std::string::npos) return url;
  return (scheme == std::string::npos || scheme > at ? "" : url.substr(0, scheme + 3)) + url.substr(at + 1);
}

}  // namespace

NatsBus::NatsBus(const std::string& url, std::function<void(std::function<void()>)> post)
    : impl_(std::make_unique<Impl>()) {
  impl_->post = std::move(post);
  // After the bus comes back every server's link should find it soon and about together (the node
  // gives the others kPeerTimeout to be heard again), and it keeps trying for as long as it runs.
  natsOptions* options = nullptr;
  natsStatus s = natsOptions_Create(&options);
  if (s == NATS_OK) s = natsOptions_SetURL(options, url.c_str());
  if (s == NATS_OK) s = natsOptions_SetReconnectWait(options, 250);
  if (s == NATS_OK) s = natsOptions_SetMaxReconnect(options, std::numeric_limits<int>::max());
  if (s == NATS_OK) s = natsConnection_Connect(&impl_->connection, options);
  natsOptions_Destroy(options);
  if (s != NATS_OK)
    throw std::runtime_error("cannot reach NATS at " + withoutCredentials(url) + ": " +
                             natsStatus_GetText(s));
}

NatsBus::~NatsBus() {
  // Closing first stops the deliveries; what was posted but not yet run never runs (the node's
  // thread has stopped before the node goes).
  natsConnection_Close(impl_->connection);
  for (auto& l : impl_->listeners) natsSubscription_Destroy(l->subscription);
  natsConnection_Destroy(impl_->connection);
}

void NatsBus::subscribe(const std::string& subject, std::function<void(const BusMessage&)> on) {
  auto l = std::make_unique<Impl::Listener>();
  l->bus = impl_.get();
  l->on = std::move(on);
  natsStatus s =
      natsConnection_Subscribe(&l->subscription, impl_->connection, subject.c_str(), Impl::arrived, l.get());
  if (s != NATS_OK) throw std::runtime_error("cannot hear " + subject + ": " + natsStatus_GetText(s));
  impl_->listeners.push_back(std::move(l));
}

void NatsBus::publish(const std::string& subject, const std::string& data) {
  natsConnection_Publish(impl_->connection, subject.c_str(), data.data(), int(data.size()));
}

std::optional<std::string> NatsBus::request(const std::string& subject, const std::string& data,
                                            double timeoutSeconds) {
  natsMsg* reply = nullptr;
  natsStatus s = natsConnection_Request(&reply, impl_->connection, subject.c_str(), data.data(),
                                        int(data.size()), int64_t(timeoutSeconds * 1000));
  if (s != NATS_OK) return std::nullopt;
  std::string answer(natsMsg_GetData(reply), size_t(natsMsg_GetDataLength(reply)));
  natsMsg_Destroy(reply);
  return answer;
}

}  // namespace rd::server
