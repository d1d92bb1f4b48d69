// Cluster nodes on a bus in memory and a hand-moved clock: the races the real bus makes rare, each
// played in the one order that shows it.
#include "server/cluster_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <stdexcept>
#include <vector>

#include "tests/server/fake_transport.h"

namespace rd::server {
namespace {

using namespace rd::online;

// Every node's bus: messages wait in one line until deliver(), in the order they were published,
// and reach every listener of their subject, the publisher's own too (as NATS echoes them).
// A request is answered at once by the one listener it names, or not at all.
struct Hub {
  struct Listener {
    int node;
    std::string subject;
    std::function<void(const BusMessage&)> on;
  };
  std::vector<Listener> listeners;
  std::deque<std::pair<int, BusMessage>> line;  // (publisher, message)
  std::map<int, bool> cut;                      // a node whose link is down: it neither hears nor is heard
  bool down = false;                            // the whole bus: what is published is lost
  bool holding = false;                         // the whole bus: what is published waits
  std::string answer;

  void deliver() {
    for (int n = 0; n < 10000 && !line.empty() && !holding; ++n) {
      auto [from, m] = line.front();
      line.pop_front();
      for (size_t i = 0; i < listeners.size(); ++i)  // by index: a handler may subscribe
        if (listeners[i].subject == m.subject && !cut[listeners[i].node] && !cut[from] && !down)
          listeners[i].on(m);
    }
  }
};

struct MemoryBus : Bus {
  Hub& hub;
  int node;
  MemoryBus(Hub& h, int n) : hub(h), node(n) {}
  void subscribe(const std::string& subject, std::function<void(const BusMessage&)> on) override {
    hub.listeners.push_back({node, subject, std::move(on)});
  }
  void publish(const std::string& subject, const std::string& data) override {
    if (subject == "reply")
      hub.answer = data;
    else
      hub.line.push_back({node, {subject, data, ""}});
  }
  std::optional<std::string> request(const std::string& subject, const std::string& data, double) override {
    hub.answer.clear();
    for (size_t i = 0; i < hub.listeners.size(); ++i) {
      const Hub::Listener& l = hub.listeners[i];
      if (l.subject == subject && !hub.cut[l.node] && !hub.cut[node] && !hub.down)
        l.on({subject, data, "reply"});
    }
    if (hub.answer.empty()) return std::nullopt;
    return hub.answer;
  }
};

class ClusterNodeTest : public ::testing::Test {
 protected:
  struct Server {
    FakeTransport net;
    std::unique_ptr<ClusterNode> node;
    std::vector<std::string> log;
  };
  Hub hub;
  double now = 100;
  std::vector<std::unique_ptr<Server>> servers;  // sorted by id once made: [0] is the lowest
  DuelRules rules = *RuleBook(RD_CONTENT_DIR).forLevel(0);

  void make(int count) {
    for (int i = 0; i < count; ++i) {
      auto s = std::make_unique<Server>();
      MatchServer::Hooks hooks;
      hooks.rules = [this](int) { return std::optional<DuelRules>(rules); };
      hooks.log = [s = s.get()](const std::string& line) { s->log.push_back(line); };
      hooks.rate = [this](const std::string& key, const std::array<std::string, 2>&, int winner) {
        ratedAs.push_back(key);  // a store that records each name once, as ratings.h's does
        if (std::count(ratedAs.begin(), ratedAs.end(), key) > 1) throw std::runtime_error("already rated");
        return RatingOutcome{{1500, 1500}, eloAfter({1500, 1500}, winner)};
      };
      EndpointHost host{s->net, [this] { return now; }, [](const std::function<void()>& f) { f(); }};
      s->node =
          std::make_unique<ClusterNode>(host, std::make_unique<MemoryBus>(hub, i), ServerSettings{}, hooks);
      servers.push_back(std::move(s));
    }
    // Node i's bus is hub node i: keep that pairing while sorting by id.
    for (int i = 0; i < count; ++i) busOf[servers[size_t(i)]->node.get()] = i;
    std::sort(servers.begin(), servers.end(),
              [](const auto& a, const auto& b) { return a->node->id() < b->node->id(); });
    pass(1);
  }
  std::map<const ClusterNode*, int> busOf;
  std::vector<std::string> ratedAs;  // every name a match was rated under, in order

  // seconds of ticks, 20 a second, the bus delivering between.
  void pass(double seconds) {
    for (double t = 0; t < seconds; t += 0.05) {
      now += 0.05;
      for (auto& s : servers) s->node->tick();
      hub.deliver();
    }
  }
  void queue(Server& s, ConnectionId c, const std::string& id) {
    s.node->opened(c, "127.0.0.1");
    s.node->received(c, encode(Hello{kProtocolVersion, id, id, 1, 1}));
    s.node->received(c, encode(Queue{}));
  }
  std::optional<Matched> matchedOf(Server& s, ConnectionId c) {
    for (const Message& m : s.net.sent[c])
      if (auto* x = std::get_if<Matched>(&m)) return *x;
    return std::nullopt;
  }
  void cut(Server& s) { hub.cut[busOf[s.node.get()]] = true; }
  // host's player on connection 1 and home's on 7, matched with each other and judged on host (the
  // lower id claims): what home's player was told.
  std::optional<Matched> matchAcross(Server& host, Server& home) {
    queue(host, 1, "host-player");
    pass(0.3);
    queue(home, 7, "home-player");
    pass(0.5);
    return matchedOf(home, 7);
  }
};

TEST_F(ClusterNodeTest, APlayerWantedByTwoServersIsGivenToOneOnly) {
  make(3);
  Server &low = *servers[0], &mid = *servers[1], &high = *servers[2];
  queue(high, 1, "wanted-player");
  pass(0.3);  // everyone has heard that it waits
  queue(low, 1, "low-player");
  queue(mid, 1, "mid-player");
  // Both lower servers see the player waiting on the highest; only one may have them.
  pass(0.5);
  EXPECT_EQ(high.net.count<Matched>(1), 1);
  EXPECT_EQ(low.node->core().matchCount() + mid.node->core().matchCount(), 1u);
  // The one left waiting is matched with nobody yet, and is still queued.
  int waiting = !matchedOf(low, 1) + !matchedOf(mid, 1);
  EXPECT_EQ(waiting, 1);
}

TEST_F(ClusterNodeTest, OnePlayerQueuedOnTwoServersNeverMeetsThemself) {
  make(2);
  Server &low = *servers[0], &high = *servers[1];
  queue(low, 1, "same-player");
  queue(high, 1, "same-player");
  pass(2);
  EXPECT_FALSE(matchedOf(low, 1));
  EXPECT_FALSE(matchedOf(high, 1));
  queue(high, 2, "other-player");  // someone else comes: one of the two tabs plays them
  pass(1);
  EXPECT_TRUE(matchedOf(high, 2));
  EXPECT_NE(bool(matchedOf(low, 1)), bool(matchedOf(high, 1)));
}

// The host ends a match and sends its guest home while the guest's next frame is on its way to the
// host: the frame comes back and counts at home, after the player is there.
TEST_F(ClusterNodeTest, AFrameThatCrossesTheWayHomeCountsAtHome) {
  make(2);
  Server &host = *servers[0], &home = *servers[1];
  ASSERT_TRUE(matchAcross(host, home));
  host.node->received(1, encode(Leave{}));  // the host's own player leaves: the guest wins
  home.node->received(7, encode(Queue{}));  // sent before the guest heard of it
  hub.deliver();
  ASSERT_EQ(home.net.count<Finish>(7), 1);
  EXPECT_EQ(std::get<Finish>(home.net.sent[7].back()).reason, FinishReason::Left);
  EXPECT_TRUE(home.node->core().isQueued(7));
  EXPECT_EQ(home.net.closedWith.count(7), 0u);
}

// A guest's connection drops; they come back at home on a new one, which the host judges: a wrong
// token is refused there, the right one resumes.
TEST_F(ClusterNodeTest, AGuestWhoDropsResumesThroughTheirOwnServer) {
  make(2);
  Server &host = *servers[0], &home = *servers[1];
  std::optional<Matched> was = matchAcross(host, home);
  ASSERT_TRUE(was);
  home.node->closed(7);
  hub.deliver();
  ASSERT_EQ(host.net.count<Away>(1), 1);

  auto comeBack = [&](ConnectionId c, const std::string& token) {
    home.node->opened(c, "127.0.0.1");
    home.node->received(c, encode(Hello{kProtocolVersion, "home-player", "home-player", 1, 1}));
    home.node->received(c, encode(Resume{was->match, token}));
    hub.deliver();
    hub.deliver();
  };
  comeBack(8, "not-the-token");
  EXPECT_EQ(home.net.closedWith[8], "no such match to resume");
  home.node->closed(8);
  hub.deliver();
  comeBack(9, was->token);
  std::optional<Matched> again = matchedOf(home, 9);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->side, was->side);
  EXPECT_EQ(host.net.count<Back>(1), 1);
  // It plays on from there: leaving gives the match to the host's player.
  home.node->received(9, encode(Leave{}));
  hub.deliver();
  ASSERT_EQ(host.net.count<Finish>(1), 1);
  EXPECT_EQ(std::get<Finish>(host.net.sent[1].back()).winner, 1 - was->side);
}

// A host stopping cleanly ends its matches "shutdown"; its guests go home and may queue there.
TEST_F(ClusterNodeTest, AStoppingHostSendsItsGuestsHome) {
  make(2);
  Server &host = *servers[0], &home = *servers[1];
  ASSERT_TRUE(matchAcross(host, home));
  host.node->shutdown();
  hub.deliver();
  ASSERT_EQ(home.net.count<Finish>(7), 1);
  EXPECT_EQ(std::get<Finish>(home.net.sent[7].back()).reason, FinishReason::Shutdown);
  EXPECT_EQ(home.net.closedWith.count(7), 0u);
  home.node->received(7, encode(Queue{}));
  EXPECT_TRUE(home.node->core().isQueued(7));
}

// After an outage the servers' links come back one by one, each when its own retry finds the bus;
// what one held while down comes all at once. A link back a second after another's is no death.
TEST_F(ClusterNodeTest, ABusBackForOneServerBeforeAnotherJudgesNobodyGone) {
  make(2);
  Server &host = *servers[0], &home = *servers[1];
  ASSERT_TRUE(matchAcross(host, home));
  for (Server* later : {&host, &home}) {
    SCOPED_TRACE(later == &host ? "the host's link back later" : "the home's link back later");
    hub.holding = true;
    pass(3 * ClusterNode::kPeerTimeout);
    hub.line.clear();  // what the later link held it never sent
    hub.holding = false;
    cut(*later);
    pass(1);
    hub.cut.clear();
    pass(2);
  }
  for (Server* s : {&host, &home}) {
    EXPECT_EQ(s->net.count<Finish>(s == &host ? 1 : 7), 0);
    for (const std::string& l : s->log) EXPECT_EQ(l.find("is gone"), std::string::npos) << l;
  }
}

TEST_F(ClusterNodeTest, ABusThatFallsSilentJudgesNobodyGoneButASilentServerIs) {
  make(2);
  Server &host = *servers[0], &home = *servers[1];
  ASSERT_TRUE(matchAcross(host, home));
  hub.down = true;
  pass(3 * ClusterNode::kPeerTimeout);
  hub.down = false;
  pass(1);
  for (Server* s : {&host, &home}) {
    EXPECT_EQ(s->net.count<Finish>(s == &host ? 1 : 7), 0);
    EXPECT_EQ(std::count_if(s->log.begin(), s->log.end(),
                            [](const std::string& l) { return l.find("is gone") != std::string::npos; }),
              0);
  }
  cut(host);  // now the host alone falls silent: its guest's home ends the match
  pass(ClusterNode::kPeerTimeout + 0.5);
  ASSERT_EQ(home.net.count<Finish>(7), 1);
  EXPECT_EQ(std::get<Finish>(home.net.sent[7].back()).winner, matchedOf(home, 7)->side);
  EXPECT_EQ(std::get<Finish>(home.net.sent[7].back()).message, "rating 1516 (+16)");
  EXPECT_EQ(host.net.count<Finish>(1), 0);  // the host heard nothing either: it judges nobody
  // Cut off, the host still has its own player, who now leaves: it ends the match too, under the
  // same name, and the store refuses the second rating.
  host.node->received(1, encode(Leave{}));
  ASSERT_EQ(host.net.count<Finish>(1), 1);
  EXPECT_EQ(std::get<Finish>(host.net.sent[1].back()).message, "");
  ASSERT_EQ(ratedAs.size(), 2u);
  EXPECT_EQ(ratedAs[0], ratedAs[1]);
  EXPECT_EQ(ratedAs[0], host.node->id() + "/" + matchedOf(home, 7)->match);
}

}  // namespace
}  // namespace rd::server
