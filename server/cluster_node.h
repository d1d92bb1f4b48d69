// ClusterNode — one match server among several that share a message bus (bus.h; NATS in the
// program): players connected to different servers find each other and duel. It sits between the
// WebSocket front and the server's own core (MatchServer): the front feeds it as it would feed the
// core, and it is the core's transport. The core never sees the bus.
//
//   WsServer server(listen, settings, [&](const EndpointHost& host) {
//     return std::make_unique<ClusterNode>(host, std::make_unique<NatsBus>(url, host.post), settings, hooks);
//   }, log);
//
// How it works. Every server keeps its own players' connections and pairs its own queue as alone.
// - The lobby: a few times a second, and at once when its queue grows, each server publishes who
//   still waits there (level, seconds waited, rating) on "ringduel.lobby"; that is also how the
//   others know it is alive.
// - Pairing across servers: each server runs the usual matchmaking rules over its own waiting
//   players together with those of the servers whose id is greater than its own, and for a pair of
//   one of its players and one of theirs asks that server for the player ("ringduel.claim.<id>",
//   one request waited for). The asked server gives the player away only if it is still queued
//   there, in one step of its own thread, so a player is never given twice; a refusal only means
//   waiting a little longer. Claims go one way only, from the lower id to the higher, so no two
//   servers ever wait for each other. Why not one server elected to pair everyone: an election
//   needs leases and a hand-over when the pairer dies, while this needs neither and survives any
//   server's death by itself.
// - The match lives on the claiming server (the host), whose core judges it once, as any match:
//   the claimed player stays connected to their own server (the home), which relays their frames
//   to the host and the host's frames back, per connection ("ringduel.to.<id>",
//   "ringduel.from.<id>"). When the match ends the player goes home: back in their own server's
//   lobby, where they queue next. So a hosted match has at most one player from elsewhere.
// - A server that falls silent for kPeerTimeout seconds is gone, if this one's own lobby messages
//   kept coming back all that time; if they stopped, the bus is at fault and nobody is judged until
//   it has worked for kPeerTimeout again (links come back one by one). A host that loses a guest's
//   home treats the guest as dropped (the other player sees "away", then wins "left" after the
//   grace, as when a client drops). A home that loses the host of one of its players' matches ends
//   that match itself: the player wins "left" at once, the rating is recorded there, once, and the
//   player is back in the home's lobby. Matches between players of the other servers go on.
// - A guest whose connection drops resumes at home as anywhere: their server remembers which host
//   holds the match (for the grace) and hands the new connection over with the resume.
// Ratings are whatever the hooks keep (the servers of one machine share one SQLite file). Each
// match is rated under one name across the cluster, "<host id>/<match id>", whichever server ends
// it: a store that records a name once (ratings.h) rates it once even when a host thought lost
// (cut off from the bus) ends it too.
// Not here: the bus itself (nats_bus.h).
// Errors: what a peer says that does not parse is dropped; frames relayed are held to the core's
// rules like any client's.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "server/bus.h"
#include "server/match_server.h"
#include "server/transport.h"

namespace rd::server {

class ClusterNode : public Endpoint, Transport {
 public:
  static constexpr double kAdvertEvery = 0.2;  // seconds between lobby messages
  static constexpr double kPeerTimeout = 2;    // silent this long, the bus working: that server is gone
  static constexpr double kEchoGap = 3 * kAdvertEvery;  // our own messages missing this long: link down
  static constexpr double kClaimTimeout = 0.3;          // seconds a claim is waited for
  static constexpr double kRetryAfter = 5;              // seconds before a failed pairing is tried again

  ClusterNode(const EndpointHost& host, std::unique_ptr<Bus> bus, const ServerSettings& settings,
              MatchServer::Hooks hooks);
  ~ClusterNode() override;

  const std::string& id() const { return id_; }
  const MatchServer& core() const { return *core_; }

  // Endpoint: what the front feeds.
  void opened(ConnectionId c, const std::string& address) override;
  void received(ConnectionId c, std::string_view frame) override;
  void receivedDecoded(ConnectionId c, std::string_view frame, online::Decoded in) override;
  void measuredRoundTrip(ConnectionId c, double seconds) override;
  void closed(ConnectionId c) override;
  void tick() override;
  void shutdown() override;

 private:
  // Transport: what the core sends.
  void send(ConnectionId c, std::string frame) override;
  void close(ConnectionId c, std::string reason) override;

  struct Peer {
    double heardAt = 0;
    std::vector<Matchmaker::Waiting> waiting;  // c: the player's connection there
  };
  struct Guest {  // a player of another server, in a match here
    std::string home;
    ConnectionId there;
  };
  struct Lent {  // one of this server's players' connections, given to a match on another
    std::string host;
    std::string address;
    online::Hello hello;
    std::string match;  // "" until the host says it began
  };
  using AwayKey = std::pair<std::string, std::string>;  // (client id, match)
  struct AwayMatch {  // a match of one of this server's players, held by another
    std::string host;
    MatchSides sides;
    int side = 0;
    double began = 0;
    double forgetAt = 1e300;  // while the player is away: past the host's grace, it is over
  };

  bool relayed(ConnectionId c, std::string_view frame);
  void onLobby(const BusMessage& m);
  void onClaim(const BusMessage& m);
  void onToHome(const BusMessage& m);
  void onFromHome(const BusMessage& m);
  void advertise();
  void heardMyself(double now);
  void forgetSilentPeers();
  void pairAcross();
  bool claim(const std::string& peer, ConnectionId there, ConnectionId local, bool localFirst, int level);
  void hostLost(const std::string& peer);
  void homeLost(const std::string& peer);
  void sendHome(ConnectionId guest);
  void sendHomeLent(ConnectionId c);
  struct Resuming {
    ConnectionId c;
    std::string id;  // the client's
    online::Resume resume;
  };
  void resumeAt(const Resuming& r);
  void takeResume(const std::string& home, ConnectionId there, const std::string& payload);
  void settle();
  void toHome(const Guest& g, const std::string& what, const std::string& value);

  EndpointHost host_;
  std::unique_ptr<Bus> bus_;
  ServerSettings settings_;
  MatchServer::Hooks hooks_;
  std::unique_ptr<MatchServer> core_;
  std::string id_;
  std::map<std::string, Peer> peers_;
  std::unordered_map<ConnectionId, Guest> guests_;                        // by the id the core knows them by
  std::map<std::pair<std::string, ConnectionId>, ConnectionId> guestOf_;  // (home, there) -> guest
  std::unordered_map<ConnectionId, Lent> lent_;
  std::map<AwayKey, AwayMatch> away_;
  std::vector<Resuming> resuming_;  // handed over once the core's call returns
  std::map<std::tuple<std::string, ConnectionId, ConnectionId>, double> failed_;  // (server, there, ours)
  std::vector<ConnectionId> goingHome_;  // sent home once the core's call returns
  uint64_t nextGuest_ = 1;
  double advertisedAt_ = -1e9;
  size_t queuedAtLastTick_ = 0;
  double selfHeardAt_ = 0;  // the bus echoes our own lobby messages: proof it carries ours
  double busUpSince_ = 0;   // when our messages began coming back without a gap
  bool deaf_ = false;       // none for kPeerTimeout: said once in the log
  bool stopping_ = false;
};

}  // namespace rd::server
