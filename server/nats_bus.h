// NatsBus — the cluster's bus (bus.h) over a NATS server, through the libnats C client. Messages
// arrive on libnats's own thread; each is handed to `post`, which runs it on the node's thread.
//
//   NatsBus bus("nats://127.0.0.1:4222", [&io](std::function<void()> f) { asio::post(io, f); });
//
// The link reconnects by itself when the NATS server comes back; meanwhile what is published is lost.
// Errors: the constructor throws std::runtime_error when it cannot connect (with libnats's reason).
// Not here: what the servers say to each other (cluster_node.h).
#pragma once

#include <memory>

#include "server/bus.h"

namespace rd::server {

class NatsBus : public Bus {
 public:
  NatsBus(const std::string& url, std::function<void(std::function<void()>)> post);
  ~NatsBus() override;
  NatsBus(const NatsBus&) = delete;
  NatsBus& operator=(const NatsBus&) = delete;

  void subscribe(const std::string& subject, std::function<void(const BusMessage&)> on) override;
  void publish(const std::string& subject, const std::string& data) override;
  std::optional<std::string> request(const std::string& subject, const std::string& data,
                                     double timeoutSeconds) override;

 private:
  struct Impl;  // libnats stays in the .cpp
  std::unique_ptr<Impl> impl_;
};

}  // namespace rd::server
