// bus — what a cluster's node (cluster_node.h) needs from the message bus its servers share:
// publish to a subject, hear a subject, ask and wait for one answer. NATS carries it in the
// program (nats_bus.h); tests put a bus of their own in its place.
//
//   bus.subscribe("ringduel.lobby", [](const BusMessage& m) { ... });   // runs on the node's thread
//   bus.publish("ringduel.lobby", text);
//   std::optional<std::string> answer = bus.request("ringduel.claim.ab12", text, 0.3);
//
// Order: messages one server publishes on one subject reach each listener in the order sent.
// Echo: a server hears its own messages on the subjects it listens to (as NATS does unless told
// otherwise); the node takes them as proof that the bus carries what it says.
// Errors: publishing never throws (a lost bus loses the message; the peers' silence shows it).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace rd::server {

struct BusMessage {
  std::string subject, data;
  std::string replyTo;  // "" unless the sender waits for an answer (Bus::request)
};

class Bus {
 public:
  virtual ~Bus() = default;
  // Every later message on the subject comes to `on`, on the thread that runs the node.
  virtual void subscribe(const std::string& subject, std::function<void(const BusMessage&)> on) = 0;
  virtual void publish(const std::string& subject, const std::string& data) = 0;
  // Publishes and waits, blocking the caller, for the first answer: nullopt when none came in time.
  virtual std::optional<std::string> request(const std::string& subject, const std::string& data,
                                             double timeoutSeconds) = 0;
};

}  // namespace rd::server
