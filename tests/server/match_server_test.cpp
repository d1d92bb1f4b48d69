// The match server's core on a fake transport and a hand-moved clock: matching, judging, leaving and
// coming back, and clients that break the rules.
//
// Index of this file:
//   [SECTION] Rules and players
//   [SECTION] Duels judged
//   [SECTION] Broken rules, drops and resumes
//   [SECTION] Clients closed, limits
#include "server/match_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "game/duel/NeedleSwing.h"
#include "game/duel/PlayerDisplay.h"
#include "tests/server/fake_transport.h"

namespace rd::server {
namespace {

using namespace rd::online;

// [SECTION] Rules and players
DuelRules testRules() {
  DuelRules r;
  r.lowest = -2;
  r.highest = 2;
  r.startSpeed = 1;
  r.speedRate = 0.25f;
  r.minGreen = 75;
  r.maxGreen = 105;
  return r;
}

// What an honest client keeps of its bar: where the needle stands and how fast it swings.
struct Bar {
  float from = 0;
  // An elapsed time (seconds) at which a tap reads inside the band, or outside it.
  double elapsedFor(bool hit, float speed) const {
    DuelRules r = testRules();
    for (double t = 0.3; t < 3; t += 0.01)
      if (PlayerDisplay::inGreenBand(needleAngle(float(t), speed, from), r.minGreen, r.maxGreen) == hit)
        return t;
    ADD_FAILURE() << "no such time";
    return 0;
  }
};

class MatchServerTest : public ::testing::Test {
 protected:
  FakeTransport net;
  double now = 100;
  std::vector<std::string> logLines;
  ServerSettings settings;
  std::unique_ptr<MatchServer> server;
  ConnectionId nextId = 1;
  MatchServer::Hooks ratingHooks;  // ratingOf and rate, when a test rates

  void SetUp() override { start(); }
  void start() {
    MatchServer::Hooks hooks = ratingHooks;
    hooks.clock = [this] { return now; };
    hooks.log = [this](const std::string& line) { logLines.push_back(line); };
    hooks.rules = [](int level) {
      return level == 99 ? std::nullopt : std::optional<DuelRules>(testRules());
    };
    server = std::make_unique<MatchServer>(net, settings, hooks);
  }

  ConnectionId connect(const std::string& address = "127.0.0.1") {
    ConnectionId c = nextId++;
    server->opened(c, address);
    return c;
  }
  void say(ConnectionId c, const Message& m) { server->received(c, encode(m)); }
  ConnectionId player(const std::string& nick, int level = 3) {
    ConnectionId c = connect();
    say(c, Hello{kProtocolVersion, "id-" + nick + "-00000", nick, 2, level});
    say(c, Queue{});
    return c;
  }
  template <class T>
  std::vector<T> all(ConnectionId c) {
    std::vector<T> out;
    for (const Message& m : net.sent[c])
      if (auto* t = std::get_if<T>(&m)) out.push_back(*t);
    return out;
  }
  template <class T>
  std::optional<T> last(ConnectionId c) {
    std::vector<T> v = all<T>(c);
    return v.empty() ? std::nullopt : std::optional<T>(v.back());
  }
  // A matched pair: first is side 0.
  std::pair<ConnectionId, ConnectionId> matchedPair(const std::string& first = "Ann",
                                                    const std::string& second = "Bob") {
    ConnectionId a = player(first), b = player(second);
    server->tick();
    EXPECT_TRUE(last<Matched>(a) && last<Matched>(b));
    EXPECT_EQ(last<Matched>(a)->match, last<Matched>(b)->match);
    return last<Matched>(a)->side == 0 ? std::pair{a, b} : std::pair{b, a};
  }
  // One honest throw: armed, the wait, the tap with the elapsed time the client measured.
  void throwOnce(ConnectionId c, int n, Bar& bar, float speed, bool hit) {
    double t = bar.elapsedFor(hit, speed);
    say(c, Armed{n});
    now += t;
    say(c, Tap{n, true, t * 1000});
    bar.from += float(t) * speed;
  }
};

// [SECTION] Duels judged
TEST_F(MatchServerTest, ADuelIsJudgedToItsFinishAndBothSidesSeeOneOrder) {
  auto [s0, s1] = matchedPair();
  Bar bar0, bar1;
  throwOnce(s0, 0, bar0, 1.0f, true);   // glass 1
  throwOnce(s1, 0, bar1, 0.75f, true);  // glass 0; side 1 was behind: the swing is at 0.75
  throwOnce(s1, 1, bar1, 1.0f, false);  // a miss leaves the glass
  throwOnce(s0, 1, bar0, 1.0f, true);   // 1
  throwOnce(s0, 2, bar0, 1.25f, true);  // 2: one slot ahead, the swing is faster by the rate
  throwOnce(s0, 3, bar0, 1.5f, true);   // 3: off the end

  std::vector<int> moves;
  for (const Glass& g : all<Glass>(s0)) moves.push_back(g.position);
  EXPECT_EQ(moves, (std::vector<int>{1, 0, 1, 2, 3}));
  EXPECT_EQ(encode(Finish{0, FinishReason::Glass, {}}), encode(*last<Finish>(s0)));
  // Everything after matched reaches both sides alike and in the same order.
  std::vector<std::string> seen0, seen1;
  for (const Message& m : net.sent[s0])
    if (!std::holds_alternative<Matched>(m)) seen0.push_back(encode(m));
  for (const Message& m : net.sent[s1])
    if (!std::holds_alternative<Matched>(m)) seen1.push_back(encode(m));
  EXPECT_EQ(seen0, seen1);
  EXPECT_EQ(server->matchCount(), 0u);
  ASSERT_EQ(logLines.size(), 1u);
  EXPECT_NE(logLines[0].find("won (glass)"), std::string::npos) << logLines[0];
}

// A client can claim what it likes; the server's own clock and the needle decide.
TEST_F(MatchServerTest, ForgedHitsAndForgedTimesAreJudgedMisses) {
  struct Case {
    const char* what;
    bool claimHit;
    double claimedOffset;  // the claimed elapsed time minus the one that reads in the band
    double arrivesAfter;   // seconds from armed to the tap's arrival, minus the same
    bool hit;
  } cases[] = {
      {"an honest hit", true, 0, 0, true},
      {"a hit claimed at a time that misses", true, -0.3, -0.3, false},
      {"a claimed miss", false, 0, 0, false},
      {"a good time claimed for a tap that came far too early", true, 0, -0.3, false},
      {"a good time claimed for a tap that came far too late", true, 0, 0.6, false},
      {"a claim within the slack", true, 0, 0.03, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    net = FakeTransport();
    start();
    auto [s0, s1] = matchedPair();
    Bar bar;
    double good = bar.elapsedFor(true, 1.0f);
    say(s0, Armed{0});
    now += good + c.arrivesAfter;
    say(s0, Tap{0, c.claimHit, (good + c.claimedOffset) * 1000});
    std::optional<Throw> verdict = last<Throw>(s1);
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->side, 0);
    EXPECT_EQ(verdict->hit, c.hit);
    EXPECT_EQ(all<Glass>(s1).size(), c.hit ? 1u : 0u);
  }
}

// A bar armed just after the other side's hit, within one round trip, armed before that move
// reached the client: its swing runs at the speed of the glass as it stood before.
TEST_F(MatchServerTest, ABarArmedAsTheGlassMovedSwingsAsTheClientSawIt) {
  auto [s0, s1] = matchedPair();
  server->measuredRoundTrip(s1, 0.2);
  Bar bar0, bar1;
  throwOnce(s0, 0, bar0, 1.0f, true);  // glass 1: side 1 now behind, which would swing at 0.75
  now += 0.1;
  throwOnce(s1, 0, bar1, 1.0f, true);  // armed 0.1 s after the move: it swung at the speed for 0
  EXPECT_TRUE(last<Throw>(s0)->hit);
  EXPECT_EQ(last<Glass>(s0)->position, 0);
  now += 1;
  throwOnce(s1, 1, bar1, 1.0f, true);  // long after: the glass at 0 as both have seen it
  EXPECT_TRUE(last<Throw>(s0)->hit);
  EXPECT_EQ(last<Glass>(s0)->position, -1);
}

// Under jitter the server's clock cannot tell whether a move near the arming had reached the
// client; the glass the client says it heard decides the swing, if the glass stood there lately.
TEST_F(MatchServerTest, ABarArmedNearAMoveSwingsAtTheGlassTheClientHeardIfItStoodThere) {
  struct Case {
    const char* what;
    double armedAfter;  // seconds from side 0's hit (glass 0 -> 1) to side 1's armed
    std::optional<int> heard;
    float speed;  // the swing the server must judge side 1's tap by
  } cases[] = {
      {"the move had not arrived, later than a round trip", 0.3, 0, 1.0f},
      {"the move had arrived, sooner than a round trip", 0.05, 1, 0.75f},
      {"no word: one round trip back", 0.3, std::nullopt, 0.75f},
      {"a glass that stood there too long ago", 2.0, 0, 0.75f},
      {"a glass that never stood there", 0.3, -1, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    net = FakeTransport();
    start();
    auto [s0, s1] = matchedPair();
    server->measuredRoundTrip(s1, 0.2);
    Bar bar0, bar1;
    throwOnce(s0, 0, bar0, 1.0f, true);
    now += c.armedAfter;
    double t = bar1.elapsedFor(true, c.speed);
    say(s1, Armed{0, c.heard});
    now += t;
    say(s1, Tap{0, true, t * 1000});
    ASSERT_TRUE(last<Throw>(s0));
    EXPECT_TRUE(last<Throw>(s0)->hit) << "a tap in the band of the swing it saw";
  }
}

// A tap held up on its way (a partition) is judged by the server's clock; the player's bar stopped
// at the tap's own time, and the next swing resumes there on both ends.
TEST_F(MatchServerTest, AfterATapHeldUpOnTheWayTheNextSwingResumesWhereTheClientsStopped) {
  auto [s0, s1] = matchedPair();
  Bar bar;
  double t = bar.elapsedFor(true, 1.0f);
  say(s0, Armed{0});
  now += t + 5;
  say(s0, Tap{0, true, t * 1000});
  ASSERT_TRUE(last<Throw>(s1));
  EXPECT_FALSE(last<Throw>(s1)->hit) << "5 s late by the server's clock";
  bar.from += float(t);
  throwOnce(s0, 1, bar, 1.0f, true);
  EXPECT_TRUE(last<Throw>(s1)->hit) << "the swing the player saw";
}

// [SECTION] Broken rules, drops and resumes
// A frame that breaks the rules closes only the connection that sent it; in a match that is a drop
// like any other, and a match beside it goes on untouched.
TEST_F(MatchServerTest, ABrokenRuleClosesThatConnectionAloneWithAReason) {
  struct Case {
    const char* what;
    std::vector<std::string> frames;  // sent by side 0 after the match began
    std::string reason;
  } cases[] = {
      {"not JSON", {"{{{"}, "not a JSON object"},
      {"a server's message", {encode(Glass{3})}, "glass is not sent this way"},
      {"a tap before its armed", {encode(Tap{0, true, 500})}, "tap out of order"},
      {"a throw number skipped", {encode(Armed{1})}, "armed out of order"},
      {"armed twice", {encode(Armed{0}), encode(Armed{0})}, "armed out of order"},
      {"a second hello", {encode(Hello{1, "abcdefgh", "X", 0, 1})}, "hello twice"},
      {"queueing while playing", {encode(Queue{})}, "queue out of order"},
      {"a frame too large", {std::string(kMaxFrameBytes + 1, ' ')}, "frame too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    net = FakeTransport();
    start();
    auto [s0, s1] = matchedPair();
    auto [t0, t1] = matchedPair("Cat", "Dan");
    size_t heard0 = net.sent[t0].size(), heard1 = net.sent[t1].size();
    for (const std::string& f : c.frames) server->received(s0, f);
    EXPECT_EQ(net.closedWith[s0], c.reason);
    EXPECT_EQ(net.closedWith.size(), 1u);
    server->closed(s0);
    EXPECT_EQ(last<Away>(s1)->grace, 10);
    EXPECT_TRUE(net.sent[t0].size() == heard0 && net.sent[t1].size() == heard1)
        << "the other match heard nothing";
    Bar bar;
    throwOnce(t0, 0, bar, 1.0f, true);
    EXPECT_EQ(last<Glass>(t1)->position, 1);
  }
}

TEST_F(MatchServerTest, ADroppedPlayerResumesInsideTheGraceAndLosesPastIt) {
  auto [s0, s1] = matchedPair();
  Matched m1 = *last<Matched>(s1);
  Bar bar0;
  throwOnce(s0, 0, bar0, 1.0f, true);
  server->closed(s1);
  EXPECT_EQ(last<Away>(s0)->grace, 10);

  now += 9;
  server->tick();
  ConnectionId back = connect();
  say(back, Hello{kProtocolVersion, m1.nick == "Ann" ? "id-Bob-00000" : "id-Ann-00000", "x", 0, 3});
  say(back, Resume{m1.match, m1.token});
  ASSERT_FALSE(net.closedWith.count(back)) << net.closedWith[back];
  EXPECT_EQ(last<Matched>(back)->token, m1.token);
  EXPECT_EQ(last<Matched>(back)->side, 1);
  EXPECT_EQ(last<Glass>(back)->position, 1);
  EXPECT_TRUE(last<Back>(s0));
  Bar bar1;
  throwOnce(back, 0, bar1, 0.75f, true);  // it goes on where it stood: throw 0 of side 1, one behind
  EXPECT_EQ(last<Glass>(s0)->position, 0);

  server->closed(back);
  now += 10.5;
  server->tick();
  std::optional<Finish> f = last<Finish>(s0);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->winner, 0);
  EXPECT_EQ(f->reason, FinishReason::Left);
  EXPECT_EQ(server->matchCount(), 0u);
}

TEST_F(MatchServerTest, AResumeNeedsTheMatchTheTokenAndThePlayer) {
  auto [s0, s1] = matchedPair();
  Matched m0 = *last<Matched>(s0), m1 = *last<Matched>(s1);
  std::string id0 = "id-" + m1.nick + "-00000";  // side 1 is told side 0's nickname
  server->closed(s0);
  struct Case {
    const char* what;
    std::string id;
    Resume resume;
  } cases[] = {
      {"another side's token", id0, {m0.match, m1.token}},
      {"a made-up token", id0, {m0.match, "0123456789abcdef0123456789abcdef"}},
      {"another match", id0, {"m77", m0.token}},
      {"another player's id", "id-Eve-00000", {m0.match, m0.token}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConnectionId x = connect();
    say(x, Hello{kProtocolVersion, c.id, "x", 0, 3});
    say(x, c.resume);
    EXPECT_EQ(net.closedWith[x], "no such match to resume");
    server->closed(x);
  }
  EXPECT_EQ(server->matchCount(), 1u);
  EXPECT_FALSE(last<Back>(s1));
}

// [SECTION] Clients closed, limits
TEST_F(MatchServerTest, SilentGreedyAndCrowdingClientsAreClosed) {
  settings.maxPerAddress = 3;
  settings.rateBurst = 5;
  start();
  ConnectionId silent = connect("127.0.10.1");
  ConnectionId idle = connect("127.0.10.2");
  say(idle, Hello{kProtocolVersion, "idle-client", "Idle", 0, 1});
  ConnectionId greedy = connect("127.0.10.3");
  say(greedy, Hello{kProtocolVersion, "greedy-client", "Greedy", 0, 1});
  for (int i = 0; i < 10; ++i) say(greedy, Ping{double(i)});
  EXPECT_EQ(net.closedWith[greedy], "too many messages");
  EXPECT_EQ(all<Pong>(greedy).size(), 4u);  // the burst, less the hello

  std::vector<ConnectionId> crowd;
  for (int i = 0; i < 4; ++i) crowd.push_back(connect("127.0.10.9"));
  EXPECT_EQ(net.closedWith[crowd[3]], "too many connections from this address");
  EXPECT_FALSE(net.closedWith.count(crowd[2]));

  now += settings.helloTimeout + 0.1;
  server->tick();
  EXPECT_EQ(net.closedWith[silent], "no hello in time");
  EXPECT_FALSE(net.closedWith.count(idle));
  now += settings.idleTimeout;
  server->tick();
  EXPECT_EQ(net.closedWith[idle], "idle");
}

// A side that goes silent in a match cannot stall the other: it is dropped, and past the grace it
// has lost. Pings keep the other one in.
TEST_F(MatchServerTest, ASilentSideInAMatchIsDroppedAndLoses) {
  auto [s0, s1] = matchedPair();
  for (int i = 0; i < 4; ++i) {
    now += 20;
    say(s0, Ping{double(i)});
    server->tick();
  }
  EXPECT_EQ(net.closedWith[s1], "idle");
  EXPECT_FALSE(net.closedWith.count(s0));
  server->closed(s1);
  now += settings.grace + 1;
  server->tick();
  EXPECT_EQ(encode(*last<Finish>(s0)), encode(Finish{0, FinishReason::Left, {}}));
}

// The finish and a client's last messages can cross on the wire; those are let be for a while, and
// only past it are they out of order.
TEST_F(MatchServerTest, MessagesThatCrossTheFinishAreLetBeForAWhile) {
  auto [s0, s1] = matchedPair();
  say(s1, Armed{0});
  say(s0, Leave{});
  EXPECT_EQ(last<Finish>(s1)->reason, FinishReason::Left);
  say(s1, Tap{0, true, 500});
  say(s1, Leave{});
  EXPECT_TRUE(net.closedWith.empty());
  say(s1, Queue{});
  EXPECT_EQ(server->queued(), 1u);
  say(s0, Leave{});  // leaves the lobby it is in: nothing
  now += settings.finishCrossing + 1;
  say(s0, Armed{0});
  EXPECT_EQ(net.closedWith[s0], "armed out of order");
}

TEST_F(MatchServerTest, APlayerQueuedTwiceKeepsOnlyTheNewerPlace) {
  ConnectionId tab1 = player("Ann");
  ConnectionId tab2 = player("Ann");
  EXPECT_EQ(net.closedWith[tab1], "queued again on another connection");
  server->tick();
  EXPECT_EQ(server->matchCount(), 0u) << "one player does not meet itself";
  server->closed(tab1);
  ConnectionId bob = player("Bob");
  server->tick();
  EXPECT_EQ(last<Matched>(bob)->nick, "Ann");
  EXPECT_TRUE(last<Matched>(tab2));
}

TEST_F(MatchServerTest, ALevelWithoutADuelIsNotQueued) {
  ConnectionId c = player("Runner", 99);
  EXPECT_EQ(net.closedWith[c], "level 99 has no duel");
  EXPECT_EQ(server->queued(), 0u);
}

TEST_F(MatchServerTest, AWonMatchIsRatedByClientIdAndEachSideHearsItsChange) {
  std::vector<std::pair<std::array<std::string, 2>, int>> rated;
  ratingHooks.rate = [&](const std::string&, const std::array<std::string, 2>& ids, int winner) {
    rated.push_back({ids, winner});
    if (ids[0] == "id-Cy-00000") throw std::runtime_error("disk full");
    return RatingOutcome{{1500, 1600}, eloAfter({1500, 1600}, winner)};
  };
  start();
  auto [s0, s1] = matchedPair();
  say(s1, Leave{});
  ASSERT_EQ(rated.size(), 1u);
  EXPECT_EQ(rated[0].first[1], "id-Bob-00000");  // the id its game keeps, not the nickname
  EXPECT_EQ(rated[0].second, 0);
  EXPECT_EQ(last<Finish>(s0)->message, "rating 1520 (+20)");
  EXPECT_EQ(last<Finish>(s1)->message, "rating 1580 (-20)");

  auto [c0, c1] = matchedPair("Cy", "Di");
  say(c0, Leave{});  // the store fails: the finish still comes, unrated, and the log says why
  EXPECT_EQ(encode(*last<Finish>(c1)), encode(Finish{1, FinishReason::Left, {}}));
  EXPECT_NE(logLines.end(), std::find(logLines.begin(), logLines.end(), "match m2 not rated: disk full"));

  auto [d0, d1] = matchedPair("Ed", "Flo");
  server->shutdown();  // nobody won: nothing to rate
  EXPECT_EQ(rated.size(), 2u);
  EXPECT_EQ(last<Finish>(d0)->message, "");
}

TEST_F(MatchServerTest, AMatchPastItsLimitGoesToTheLeader) {
  auto [s0, s1] = matchedPair();
  Bar bar1;
  throwOnce(s1, 0, bar1, 1.0f, true);
  now += settings.matchLimit;
  server->tick();
  EXPECT_EQ(encode(*last<Finish>(s0)), encode(Finish{1, FinishReason::Timeout, {}}));
}

}  // namespace
}  // namespace rd::server
