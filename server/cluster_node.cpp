// Index of this file:
//   [SECTION] Subjects and envelopes
//   [SECTION] The node and what the front feeds it
//   [SECTION] What the core sends
//   [SECTION] The lobby: who waits where, who is alive
//   [SECTION] Pairing across servers: claims
//   [SECTION] Relaying: a home and its players' hosts
//   [SECTION] A server gone
#include "server/cluster_node.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

namespace rd::server {
namespace {

// [SECTION] Subjects and envelopes

using json = nlohmann::json;
using namespace rd::online;

constexpr ConnectionId kGuestBit = ConnectionId(1) << 63;  // never set on a front's own connections
constexpr size_t kMostAdvertised = 500;                    // the longest waiting; the rest wait their turn

const std::string kLobby = "ringduel.lobby";
std::string claimSubject(const std::string& server) { return "ringduel.claim." + server; }
std::string toSubject(const std::string& server) { return "ringduel.to." + server; }
std::string fromSubject(const std::string& server) { return "ringduel.from." + server; }

// What a host and a home say about one connection: "<kind> <server> <connection>\n<payload>". The
// payload is a client's frame as it came, so it is not put in JSON (it need not even be UTF-8).
struct Envelope {
  std::string kind, server;
  ConnectionId c = 0;
  std::string payload;
};

std::string envelope(const std::string& kind, const std::string& server, ConnectionId c,
                     std::string_view payload = {}) {
  std::string out = kind + " " + server + " " + std::to_string(c) + "\n";
  out.append(payload);
  return out;
}

std::optional<Envelope> unwrap(const std::string& data) {
  size_t nl = data.find('\n');
  if (nl == std::string::npos) return std::nullopt;
  std::istringstream head(data.substr(0, nl));
  Envelope e;
  if (!(head >> e.kind >> e.server >> e.c)) return std::nullopt;
  e.payload = data.substr(nl + 1);
  return e;
}

std::optional<json> parsed(const std::string& data) {
  json j = json::parse(data, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

std::string serverId() {
  std::random_device entropy;
  char buf[17];
  std::snprintf(buf, sizeof buf, "%08x%08x", entropy(), entropy());
  return buf;
}

}  // namespace

// [SECTION] The node and what the front feeds it

ClusterNode::ClusterNode(const EndpointHost& host, std::unique_ptr<Bus> bus, const ServerSettings& settings,
                         MatchServer::Hooks hooks)
    : host_(host), bus_(std::move(bus)), settings_(settings), hooks_(std::move(hooks)), id_(serverId()) {
  hooks_.clock = host.clock;
  selfHeardAt_ = busUpSince_ = host.clock();  // nobody is judged before the bus has worked a while
  MatchServer::Hooks mine = hooks_;
  mine.began = [this](const MatchSides& m) {
    for (int side = 0; side < 2; ++side) {
      auto g = guests_.find(m.connections[size_t(side)]);
      if (g == guests_.end()) continue;
      json began = {
          {"match", m.match}, {"level", m.level}, {"side", side}, {"ids", m.ids}, {"nicks", m.nicks}};
      toHome(g->second, "began", began.dump(-1, ' ', false, json::error_handler_t::replace));
    }
    if (hooks_.began) hooks_.began(m);
  };
  mine.ended = [this](const MatchSides& m) {
    for (ConnectionId c : m.connections)
      if (guests_.count(c)) goingHome_.push_back(c);
    if (hooks_.ended) hooks_.ended(m);
  };
  if (hooks_.rate)  // named as the match's home names it when its host is lost: rated once of the two
    mine.rate = [this](const std::string& match, const std::array<std::string, 2>& ids, int winner) {
      return hooks_.rate(id_ + "/" + match, ids, winner);
    };
  mine.resumeElsewhere = [this](ConnectionId c, const std::string& id, const Resume& r) {
    auto a = away_.find({id, r.match});
    if (a == away_.end()) return false;
    resuming_.push_back({c, id, r});
    return true;
  };
  core_ = std::make_unique<MatchServer>(static_cast<Transport&>(*this), settings, std::move(mine));
  bus_->subscribe(kLobby, [this](const BusMessage& m) { onLobby(m); });
  bus_->subscribe(claimSubject(id_), [this](const BusMessage& m) { onClaim(m); });
  bus_->subscribe(toSubject(id_), [this](const BusMessage& m) { onToHome(m); });
  bus_->subscribe(fromSubject(id_), [this](const BusMessage& m) { onFromHome(m); });
}

ClusterNode::~ClusterNode() = default;

void ClusterNode::opened(ConnectionId c, const std::string& address) {
  core_->opened(c, address);
  settle();
}

void ClusterNode::received(ConnectionId c, std::string_view frame) {
  if (relayed(c, frame)) return;
  core_->received(c, frame);
  settle();
}

void ClusterNode::receivedDecoded(ConnectionId c, std::string_view frame, Decoded in) {
  if (relayed(c, frame)) return;
  core_->receivedDecoded(c, frame, std::move(in));
  settle();
}

// A lent player's frame goes to the host as text: it is decoded there, as any frame from the bus.
bool ClusterNode::relayed(ConnectionId c, std::string_view frame) {
  auto l = lent_.find(c);
  if (l == lent_.end()) return false;
  bus_->publish(fromSubject(l->second.host), envelope("frame", id_, c, frame));
  return true;
}

void ClusterNode::measuredRoundTrip(ConnectionId c, double seconds) {
  if (auto l = lent_.find(c); l != lent_.end())
    return bus_->publish(fromSubject(l->second.host), envelope("rtt", id_, c, std::to_string(seconds)));
  core_->measuredRoundTrip(c, seconds);
}

void ClusterNode::closed(ConnectionId c) {
  if (auto l = lent_.find(c); l != lent_.end()) {
    bus_->publish(fromSubject(l->second.host), envelope("closed", id_, c));
    if (auto a = away_.find({l->second.hello.id, l->second.match}); a != away_.end())
      a->second.forgetAt = host_.clock() + settings_.grace + kPeerTimeout;  // it may resume meanwhile
    lent_.erase(l);
    return;
  }
  core_->closed(c);
  settle();
}

void ClusterNode::tick() {
  core_->tick();
  settle();
  double now = host_.clock();
  // At once when someone joined the queue, so a partner elsewhere need not wait for the next round.
  if (now - advertisedAt_ >= kAdvertEvery || core_->queued() > queuedAtLastTick_) {
    advertise();
    advertisedAt_ = now;
  }
  queuedAtLastTick_ = core_->queued();
  forgetSilentPeers();
  std::erase_if(away_, [now](const auto& a) { return a.second.forgetAt < now; });
  pairAcross();
}

void ClusterNode::shutdown() {
  stopping_ = true;
  core_->shutdown();  // the guests are sent home (close, below), their homes take them back
  settle();
  // Players of this server in matches elsewhere: their hosts see them drop, as any client's.
  for (auto& [c, l] : lent_) host_.transport.close(c, "server stopping");
}

// Guests whose match ended go home once the core's call that ended it has returned.
// And a resume that names a match elsewhere is handed over then.
void ClusterNode::settle() {
  while (!goingHome_.empty() || !resuming_.empty()) {
    for (ConnectionId g : std::exchange(goingHome_, {})) sendHome(g);
    for (const Resuming& r : std::exchange(resuming_, {})) resumeAt(r);
  }
}

// [SECTION] What the core sends

void ClusterNode::send(ConnectionId c, std::string frame) {
  if (!(c & kGuestBit)) return host_.transport.send(c, std::move(frame));
  if (auto g = guests_.find(c); g != guests_.end()) toHome(g->second, "frame", frame);
}

void ClusterNode::close(ConnectionId c, std::string reason) {
  if (!(c & kGuestBit)) return host_.transport.close(c, std::move(reason));
  auto g = guests_.find(c);
  if (g == guests_.end()) return;
  if (stopping_) return goingHome_.push_back(c);  // this server stops, not the guest's own
  toHome(g->second, "close", reason);             // its home closes it and says "closed"
}

void ClusterNode::toHome(const Guest& g, const std::string& kind, const std::string& payload) {
  bus_->publish(toSubject(g.home), envelope(kind, id_, g.there, payload));
}

void ClusterNode::sendHome(ConnectionId guest) {
  auto g = guests_.find(guest);
  if (g == guests_.end()) return;
  toHome(g->second, "home", "");
  guestOf_.erase({g->second.home, g->second.there});
  guests_.erase(g);
  core_->closed(guest);
}

// [SECTION] The lobby: who waits where, who is alive

void ClusterNode::advertise() {
  double now = host_.clock();
  json waiting = json::array();
  for (const Matchmaker::Waiting& w : core_->waiting()) {
    if (waiting.size() >= kMostAdvertised) break;
    waiting.push_back({w.c, w.level, now - w.since, w.rating});
  }
  bus_->publish(kLobby, json{{"server", id_}, {"waiting", waiting}}.dump());
}

void ClusterNode::onLobby(const BusMessage& m) {
  std::optional<json> j = parsed(m.data);
  if (!j) return;
  try {
    std::string server = j->at("server").get<std::string>();
    double now = host_.clock();
    if (server == id_) return heardMyself(now);
    bool fresh = !peers_.count(server);
    Peer& p = peers_[server];
    p.heardAt = now;
    p.waiting.clear();
    for (const json& w : j->at("waiting"))
      p.waiting.push_back({w.at(0).get<ConnectionId>(), w.at(1).get<int>(), now - w.at(2).get<double>(),
                           w.at(3).get<double>()});
    if (fresh && hooks_.log) hooks_.log("cluster: server " + server + " joined");
  } catch (const std::exception&) {  // not a lobby message of ours: the sender stays unheard
  }
}

// The bus echoes this server's own lobby messages: each one back proves the bus carries ours. A
// gap of a few rounds means our link was down; the bus works again from the first one back.
void ClusterNode::heardMyself(double now) {
  if (hooks_.log && deaf_) hooks_.log("cluster: hearing the bus again");
  deaf_ = false;
  if (now - selfHeardAt_ > kEchoGap) busUpSince_ = now;
  selfHeardAt_ = now;
}

// A server is gone when it has been silent for kPeerTimeout while the bus worked without a break
// for all that time. A bus that carries nobody's messages (down, or this server cut off) judges
// nobody, and after one comes back every server has kPeerTimeout to be heard again: links come
// back one by one, each when its own retry finds the bus.
void ClusterNode::forgetSilentPeers() {
  double now = host_.clock();
  if (hooks_.log && !deaf_ && now - selfHeardAt_ > kPeerTimeout)
    hooks_.log("cluster: not hearing the bus; no server is judged gone meanwhile");
  deaf_ = now - selfHeardAt_ > kPeerTimeout;
  std::vector<std::string> gone;
  for (const auto& [server, p] : peers_)
    if (now - p.heardAt > kPeerTimeout && now - busUpSince_ > kPeerTimeout && now - selfHeardAt_ <= kEchoGap)
      gone.push_back(server);
  for (const std::string& server : gone) {
    peers_.erase(server);
    if (hooks_.log) hooks_.log("cluster: server " + server + " is gone");
    hostLost(server);
    homeLost(server);
  }
}

// [SECTION] Pairing across servers: claims

void ClusterNode::pairAcross() {
  struct Candidate {
    Matchmaker::Waiting w;
    std::string server;  // "" for this one's own
  };
  std::vector<Candidate> all;
  for (const Matchmaker::Waiting& w : core_->waiting()) all.push_back({w, ""});
  if (all.empty()) return;
  size_t mine = all.size();
  for (const auto& [server, p] : peers_)
    if (server > id_)  // claims go from the lower id to the higher only
      for (const Matchmaker::Waiting& w : p.waiting) all.push_back({w, server});
  if (all.size() == mine) return;
  std::stable_sort(all.begin(), all.end(),
                   [](const Candidate& a, const Candidate& b) { return a.w.since < b.w.since; });
  Matchmaker everyone(settings_.matching);
  for (size_t i = 0; i < all.size(); ++i) everyone.add(i, all[i].w.level, all[i].w.since, all[i].w.rating);
  double now = host_.clock();
  std::erase_if(failed_, [now](const auto& f) { return f.second < now; });
  for (const Matchmaker::Pair& p : everyone.pairs(now)) {
    const Candidate &first = all[p.first], &second = all[p.second];
    if (first.server.empty() == second.server.empty()) continue;  // ours pair at home; theirs, there
    const Candidate& theirs = first.server.empty() ? second : first;
    const Candidate& ours = first.server.empty() ? first : second;
    auto key = std::make_tuple(theirs.server, theirs.w.c, ours.w.c);
    if (failed_.count(key)) continue;
    if (!claim(theirs.server, theirs.w.c, ours.w.c, first.server.empty(), p.level))
      failed_[key] = now + kRetryAfter;  // e.g. one player queued on both: not every tick
  }
}

// Asks `server` for its queued player `there`, and on a yes starts the match here.
bool ClusterNode::claim(const std::string& server, ConnectionId there, ConnectionId local, bool localFirst,
                        int level) {
  if (auto p = peers_.find(server); p != peers_.end())  // asked for once: whatever the answer, it is stale
    std::erase_if(p->second.waiting, [there](const Matchmaker::Waiting& w) { return w.c == there; });
  std::optional<std::string> answer =
      bus_->request(claimSubject(server), json{{"from", id_}, {"c", there}}.dump(), kClaimTimeout);
  if (!answer) {  // a yes may still be on its way: whatever it lent, it takes back
    bus_->publish(toSubject(server), envelope("home", id_, there));
    return false;
  }
  std::optional<json> j = parsed(*answer);
  if (!j || !j->contains("hello")) return false;
  Decoded hello;
  std::string address;
  try {
    hello = decodeFromClient(j->at("hello").get<std::string>());
    address = j->at("address").get<std::string>();
  } catch (const std::exception&) {
  }
  if (!hello.ok() || !std::holds_alternative<Hello>(*hello.message)) return false;
  ConnectionId guest = kGuestBit | nextGuest_++;
  guests_[guest] = {server, there};
  guestOf_[{server, there}] = guest;
  core_->adopt(guest, address, std::get<Hello>(*hello.message), false);
  bool started = localFirst ? core_->pair(local, guest, level) : core_->pair(guest, local, level);
  if (!started) goingHome_.push_back(guest);
  settle();
  return started;
}

// A lower server asks for one of this server's queued players: given once, in this one step.
void ClusterNode::onClaim(const BusMessage& m) {
  std::optional<json> j = parsed(m.data);
  if (!j || m.replyTo.empty()) return;
  std::string from;
  ConnectionId c = 0;
  try {
    from = j->at("from").get<std::string>();
    c = j->at("c").get<ConnectionId>();
  } catch (const std::exception&) {
    return;
  }
  std::optional<MatchServer::Released> given;
  if (from < id_ && core_->isQueued(c)) given = core_->release(c);
  if (!given) return bus_->publish(m.replyTo, "{}");
  if (!peers_.count(from)) peers_[from].heardAt = host_.clock();  // its silence must be noticed too
  lent_[c] = Lent{from, given->address, given->hello, ""};
  bus_->publish(m.replyTo, json{{"hello", encode(given->hello)}, {"address", given->address}}.dump(
                               -1, ' ', false, json::error_handler_t::replace));
}

// [SECTION] Relaying: a home and its players' hosts

// At a home: what a host says about one of this server's players.
void ClusterNode::onToHome(const BusMessage& m) {
  std::optional<Envelope> e = unwrap(m.data);
  if (!e) return;
  auto l = lent_.find(e->c);
  bool fromItsHost = l != lent_.end() && l->second.host == e->server;
  if (e->kind == "unheld") {  // the host does not hold it: a frame sent while it was coming home
    if (fromItsHost) sendHomeLent(e->c);
    if (!lent_.count(e->c)) core_->received(e->c, e->payload);
    return settle();
  }
  if (!fromItsHost) return;
  if (e->kind == "frame") return host_.transport.send(e->c, e->payload);
  if (e->kind == "close") return host_.transport.close(e->c, e->payload);
  if (e->kind == "home") {
    sendHomeLent(e->c);
    return settle();
  }
  if (e->kind == "began") {
    std::optional<json> j = parsed(e->payload);
    if (!j) return;
    try {
      AwayMatch a;
      a.host = e->server;
      a.began = host_.clock();
      a.sides.match = j->at("match").get<std::string>();
      a.sides.level = j->at("level").get<int>();
      a.sides.ids = j->at("ids").get<std::array<std::string, 2>>();
      a.sides.nicks = j->at("nicks").get<std::array<std::string, 2>>();
      a.side = std::clamp(j->at("side").get<int>(), 0, 1);
      l->second.match = a.sides.match;
      away_[{l->second.hello.id, a.sides.match}] = std::move(a);
    } catch (const std::exception&) {
    }
  }
}

// At a host: what a home says about one of its players playing here.
void ClusterNode::onFromHome(const BusMessage& m) {
  std::optional<Envelope> e = unwrap(m.data);
  if (!e) return;
  auto g = guestOf_.find({e->server, e->c});
  if (e->kind == "resume" && g == guestOf_.end()) return takeResume(e->server, e->c, e->payload);
  if (g == guestOf_.end()) {
    if (e->kind == "frame") bus_->publish(toSubject(e->server), envelope("unheld", id_, e->c, e->payload));
    return;
  }
  ConnectionId guest = g->second;
  if (e->kind == "frame") core_->received(guest, e->payload);
  if (e->kind == "rtt") core_->measuredRoundTrip(guest, std::atof(e->payload.c_str()));
  if (e->kind == "closed") {
    guests_.erase(guest);
    guestOf_.erase(g);
    core_->closed(guest);
  }
  settle();
}

// At a host: a guest's home hands over a new connection with its resume.
void ClusterNode::takeResume(const std::string& home, ConnectionId there, const std::string& payload) {
  std::optional<json> j = parsed(payload);
  Decoded hello;
  std::string address;
  try {
    if (j) hello = decodeFromClient(j->at("hello").get<std::string>());
    if (j) address = j->at("address").get<std::string>();
  } catch (const std::exception&) {
  }
  if (!hello.ok() || !std::holds_alternative<Hello>(*hello.message)) return;
  const Hello& h = std::get<Hello>(*hello.message);
  ConnectionId guest = kGuestBit | nextGuest_++;
  guests_[guest] = {home, there};
  guestOf_[{home, there}] = guest;
  core_->adopt(guest, address, h, false);
  core_->received(guest, encode(Resume{j->value("match", ""), j->value("token", "")}));
  settle();
}

// A player lent to a host is this server's own again: in its lobby after a match (a late armed or
// tap let be), or back in its queue when no match began.
void ClusterNode::sendHomeLent(ConnectionId c) {
  auto l = lent_.find(c);
  if (l == lent_.end()) return;
  Lent back = std::move(l->second);
  lent_.erase(l);
  bool afterMatch = !back.match.empty();
  away_.erase({back.hello.id, back.match});
  core_->adopt(c, back.address, back.hello, afterMatch);
  if (!afterMatch) core_->received(c, encode(Queue{}));
}

// At a home: a player came back on a new connection to a match another server holds; the
// connection goes there with its resume, which that server's core judges as its own.
void ClusterNode::resumeAt(const Resuming& r) {
  auto a = away_.find({r.id, r.resume.match});
  std::optional<MatchServer::Released> given = core_->release(r.c);
  if (!given) return;
  if (a == away_.end()) return host_.transport.close(r.c, "no such match to resume");
  a->second.forgetAt = 1e300;
  ConnectionId c = r.c;
  lent_[c] = Lent{a->second.host, given->address, given->hello, r.resume.match};
  json ask = {{"hello", encode(given->hello)},
              {"address", given->address},
              {"match", r.resume.match},
              {"token", r.resume.token}};
  bus_->publish(fromSubject(a->second.host),
                envelope("resume", id_, c, ask.dump(-1, ' ', false, json::error_handler_t::replace)));
}

// [SECTION] A server gone

// This server's players whose matches it hosted: each wins "left" at once, rated here, once.
void ClusterNode::hostLost(const std::string& server) {
  std::vector<ConnectionId> theirs;
  for (const auto& [c, l] : lent_)
    if (l.host == server) theirs.push_back(c);
  for (ConnectionId c : theirs) {
    const Lent& l = lent_.at(c);
    if (auto a = away_.find({l.hello.id, l.match}); a != away_.end()) {
      const AwayMatch& m = a->second;
      std::string note;
      if (hooks_.rate) {
        try {
          note = ratingNote(hooks_.rate(m.host + "/" + m.sides.match, m.sides.ids, m.side), m.side);
        } catch (const std::exception& e) {
          if (hooks_.log) hooks_.log("match " + m.sides.match + " not rated: " + e.what());
        }
      }
      host_.transport.send(c, encode(Finish{m.side, FinishReason::Left, note}));
      if (hooks_.log) hooks_.log(matchLine(m.sides, m.side, FinishReason::Left, host_.clock() - m.began));
    }
    sendHomeLent(c);
  }
  // Its matches whose players from here are away: nobody is left there to resume them.
  std::erase_if(away_, [&server](const auto& a) { return a.second.host == server; });
  settle();
}

// Guests from that server: dropped, as a client that vanished (away, then "left" after the grace).
void ClusterNode::homeLost(const std::string& server) {
  std::vector<ConnectionId> gone;
  for (const auto& [g, guest] : guests_)
    if (guest.home == server) gone.push_back(g);
  for (ConnectionId g : gone) {
    guestOf_.erase({server, guests_.at(g).there});
    guests_.erase(g);
    core_->closed(g);
  }
  settle();
}

}  // namespace rd::server
