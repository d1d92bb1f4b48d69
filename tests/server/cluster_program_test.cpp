// Servers in a cluster, as a user runs them: nats-server and two ringduel-server processes on
// loopback, players on either, spoken to over WebSockets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/server/child_process.h"
#include "tests/server/honest_bar.h"
#include "tests/server/server_process.h"
#include "tests/server/ws_client.h"

namespace rd::testing {
namespace {

using namespace rd::online;

constexpr const char* kNatsServer = "/usr/sbin/nats-server";

// nats-server on 127.0.0.1, on the port given or one of its own choosing, killed when the test ends.
class NatsProcess {
 public:
  explicit NatsProcess(int port = -1)
      : process_(std::string("exec ") + kNatsServer + " -a 127.0.0.1 -p " + std::to_string(port),
                 STDERR_FILENO) {
    const std::string marker = "Listening for client connections on 127.0.0.1:";
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string seen;
    while (port_ == 0 && std::chrono::steady_clock::now() < until) {
      std::string line = process_.readLine(0.2);
      if (!line.empty()) seen += line + "\n";
      if (size_t at = line.find(marker); at != std::string::npos)
        port_ = std::atoi(line.c_str() + at + marker.size());
    }
    if (port_ == 0) throw std::runtime_error("nats-server did not start: " + seen);
  }
  int port() const { return port_; }
  std::string url() const { return "nats://127.0.0.1:" + std::to_string(port_); }

 private:
  ChildProcess process_;
  int port_ = 0;
};

bool serverSpeaksNats() {
  std::string cmd = std::string(RD_BINARY_DIR) + "/ringduel-server --help";
  FILE* help = popen(cmd.c_str(), "r");
  std::string text;
  char buf[256];
  while (help && fgets(buf, sizeof buf, help)) text += buf;
  if (help) pclose(help);
  return text.find("--nats URL           join") != std::string::npos;
}

// A ringduel-server in the cluster, and its id there.
struct Member {
  std::unique_ptr<ServerProcess> process;
  std::string id;
};
Member member(const NatsProcess& nats, const std::string& args = "") {
  Member m{std::make_unique<ServerProcess>("--nats " + nats.url() + " " + args), ""};
  std::string line = m.process->readLine(5);
  const std::string prefix = "cluster: this server is ";
  if (line.rfind(prefix, 0) != 0) throw std::runtime_error("not in the cluster: " + line);
  m.id = line.substr(prefix.size());
  return m;
}

struct Player {
  std::unique_ptr<WsClient> client;
  Matched matched;
  HonestBar bar;
};

// Two players, the first on portA and the second on portB, queued and matched with each other.
std::array<Player, 2> matched(uint16_t portA, const std::string& nickA, uint16_t portB,
                              const std::string& nickB) {
  std::array<Player, 2> p;
  p[0].client = std::make_unique<WsClient>(portA);
  p[1].client = std::make_unique<WsClient>(portB);
  p[0].client->send(helloFor(nickA));
  p[1].client->send(helloFor(nickB));
  for (Player& each : p) {
    if (!each.client->expect<Welcome>()) throw std::runtime_error("no welcome");
    each.client->send(Queue{});
  }
  for (Player& each : p) {
    std::optional<Matched> m = each.client->expect<Matched>(5, true);
    if (!m) throw std::runtime_error("not matched");
    each.matched = *m;
  }
  if (p[0].matched.match != p[1].matched.match || p[0].matched.side + p[1].matched.side != 1)
    throw std::runtime_error("matched apart");
  return p;
}

Player& sideZero(std::array<Player, 2>& p) { return p[0].matched.side == 0 ? p[0] : p[1]; }

// Every line the server prints within `seconds` from now.
std::vector<std::string> linesWithin(ServerProcess& server, double seconds) {
  std::vector<std::string> lines;
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    double left = std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
    std::string line = server.readLine(std::max(left, 0.01));
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

size_t countContaining(const std::vector<std::string>& lines, const std::string& part) {
  return size_t(std::count_if(lines.begin(), lines.end(),
                              [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

class ClusterProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kNatsServer, X_OK) != 0) GTEST_SKIP() << "nats-server is not installed (scripts/install-deps)";
    if (!serverSpeaksNats()) GTEST_SKIP() << "ringduel-server was built without libnats (no --nats)";
  }
};

TEST_F(ClusterProgram, PlayersOnTwoServersDuelToTheFinishJudgedOnceByOne) {
  NatsProcess nats;
  Member a = member(nats), b = member(nats);
  std::array<Player, 2> p = matched(a.process->port(), "Ann", b.process->port(), "Bob");
  EXPECT_EQ(p[0].matched.seed, p[1].matched.seed);
  EXPECT_EQ(p[0].matched.nick, "Bob");
  EXPECT_EQ(p[1].matched.nick, "Ann");
  if (p[0].matched.side == 1) std::swap(p[0], p[1]);  // side 0 first from here on
  // Side 0 hits three times and runs the glass off its end; both see every move in one order.
  for (int n = 0; n < 3; ++n) p[0].bar.throwOnce(*p[0].client, n, n, true);
  std::vector<std::string> want;
  for (int n = 0; n < 3; ++n) {
    want.push_back(encode(Throw{0, n, true}));
    want.push_back(encode(Glass{n + 1}));
  }
  want.push_back(encode(Finish{0, FinishReason::Glass, {}}));
  std::array<std::string, 2> rating;
  for (int s = 0; s < 2; ++s) {
    std::vector<std::string> seen;
    while (seen.size() < want.size()) {
      std::optional<Message> m = p[s].client->next();
      ASSERT_TRUE(m) << "side " << s << " after " << seen.size();
      if (std::holds_alternative<Pong>(*m)) continue;
      if (auto* f = std::get_if<Finish>(&*m)) rating[s] = std::exchange(f->message, "");
      seen.push_back(encode(*m));
    }
    EXPECT_EQ(seen, want) << "side " << s;
  }
  EXPECT_EQ(rating[0], "rating 1516 (+16)");
  EXPECT_EQ(rating[1], "rating 1484 (-16)");
  // One server judged it and logged it; the other only relayed.
  std::vector<std::string> logs[2] = {linesWithin(*a.process, 0.5), linesWithin(*b.process, 0.2)};
  EXPECT_EQ(countContaining(logs[0], "won (glass)") + countContaining(logs[1], "won (glass)"), 1u);
  const std::string& winner = p[1].matched.nick;
  EXPECT_EQ(countContaining(a.id < b.id ? logs[0] : logs[1], winner + " won (glass)"), 1u);

  // Back in their own servers' lobbies, they meet again.
  for (Player& each : p) each.client->send(Queue{});
  for (Player& each : p) EXPECT_TRUE(each.client->expect<Matched>(5, true));
}

TEST_F(ClusterProgram, AGuestCutOffResumesThroughTheirServerAndPlaysOn) {
  NatsProcess nats;
  Member first = member(nats, "--grace 5"), second = member(nats, "--grace 5");
  Member& low = first.id < second.id ? first : second;
  Member& high = first.id < second.id ? second : first;
  std::array<Player, 2> p = matched(low.process->port(), "Ann", high.process->port(), "Bob");
  Player &host = p[0], &guest = p[1];  // the lower server judges: Bob is its guest
  guest.client->cut();
  ASSERT_TRUE(host.client->expect<Away>(5, true));

  WsClient again(high.process->port());
  again.send(helloFor("Bob"));
  ASSERT_TRUE(again.expect<Welcome>());
  again.send(Resume{guest.matched.match, guest.matched.token});
  std::optional<Matched> m = again.expect<Matched>();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->side, guest.matched.side);
  EXPECT_TRUE(again.expect<Glass>());
  EXPECT_TRUE(host.client->expect<Back>(5, true));
  guest.bar.throwOnce(again, 0, 0, true);
  for (WsClient* c : {host.client.get(), &again}) {
    std::optional<Throw> t = c->expect<Throw>(5, true);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->side, guest.matched.side);
    EXPECT_TRUE(t->hit);
  }
}

TEST_F(ClusterProgram, ABusRestartedUnderAMatchAcrossServersLetsItPlayOn) {
  auto nats = std::make_unique<NatsProcess>();
  int port = nats->port();
  Member first = member(*nats), second = member(*nats);
  std::array<Player, 2> p = matched(first.process->port(), "Ann", second.process->port(), "Bob");
  nats.reset();  // killed: every link is down
  std::this_thread::sleep_for(std::chrono::seconds(3));
  nats = std::make_unique<NatsProcess>(port);
  std::this_thread::sleep_for(std::chrono::seconds(3));  // past the time a silent server is judged gone
  Player& zero = sideZero(p);
  zero.bar.throwOnce(*zero.client, 0, 0, true);
  for (Player& each : p) {
    std::optional<Message> m;
    do m = each.client->next(5);
    while (m && std::holds_alternative<Pong>(*m));
    ASSERT_TRUE(m);
    ASSERT_TRUE(std::holds_alternative<Throw>(*m)) << encode(*m);  // no one away, no finish
    EXPECT_TRUE(std::get<Throw>(*m).hit);
  }
  for (Member* m : {&first, &second})
    for (const std::string& l : linesWithin(*m->process, 0.2))
      EXPECT_EQ(l.find("is gone"), std::string::npos) << l;
}

TEST_F(ClusterProgram, ABusOutOfReachStopsTheServerWithAReasonThatShowsNoPassword) {
  std::string cmd = std::string(RD_BINARY_DIR) +
                    "/ringduel-server --port 0 --ratings :memory: --nats nats://ann:hunter2@127.0.0.1:1 2>&1";
  FILE* run = popen(cmd.c_str(), "r");
  ASSERT_TRUE(run);
  std::string text;
  char buf[256];
  while (fgets(buf, sizeof buf, run)) text += buf;
  int status = pclose(run);
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_NE(text.find("cannot reach NATS at nats://127.0.0.1:1"), std::string::npos) << text;
  EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
}

// Three matches: one on each server, one across the two. One server is killed (-9).
struct KillCase {
  const char* name;
  bool killTheHost;  // the server that holds the cross match (the lower id), or the other
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class ClusterKill : public ClusterProgram, public ::testing::WithParamInterface<KillCase> {};

TEST_P(ClusterKill, EndsOnlyItsOwnPlayersMatchesAndTheOtherSideWinsLeftOnce) {
  NatsProcess nats;
  Member first = member(nats, "--grace 1"), second = member(nats, "--grace 1");
  Member& low = first.id < second.id ? first : second;
  Member& high = first.id < second.id ? second : first;
  uint16_t lo = low.process->port(), hi = high.process->port();
  std::array<Player, 2> atLow = matched(lo, "Lou", lo, "Lea");
  std::array<Player, 2> atHigh = matched(hi, "Hal", hi, "Hyp");
  std::array<Player, 2> across = matched(lo, "Ann", hi, "Bob");

  bool host = GetParam().killTheHost;
  Member& victim = host ? low : high;
  Member& survivor = host ? high : low;
  std::array<Player, 2>& dead = host ? atLow : atHigh;
  std::array<Player, 2>& alive = host ? atHigh : atLow;
  Player& stays = host ? across[1] : across[0];  // Ann is on the low server, Bob on the high one
  victim.process->signal(SIGKILL);
  ASSERT_NE(victim.process->wait(5), -1);

  // The killed server's own players lose their connections (their games play on offline).
  for (Player& each : dead) {
    while (each.client->next(5)) {
    }
    EXPECT_TRUE(each.client->closed());
  }
  // The cross match: the survivor's player wins "left", rated once, logged once.
  std::optional<Finish> f = stays.client->expect<Finish>(8, true);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->winner, stays.matched.side);
  EXPECT_EQ(f->reason, FinishReason::Left);
  EXPECT_EQ(f->message, "rating 1516 (+16)");
  std::vector<std::string> lines = linesWithin(*survivor.process, 1.5);
  EXPECT_EQ(countContaining(lines, "won (left)"), 1u);
  EXPECT_EQ(countContaining(lines, "is gone"), 1u);

  // The survivor's own match goes on: a throw is judged and both its players hear it.
  sideZero(alive).bar.throwOnce(*sideZero(alive).client, 0, 0, true);
  for (Player& each : alive) {
    std::optional<Throw> t = each.client->expect<Throw>(5, true);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->side, 0);
    EXPECT_TRUE(t->hit);
    EXPECT_FALSE(each.client->closed());
  }
  // And the survivor's player from the cross match plays again at home.
  stays.client->send(Queue{});
  WsClient other(survivor.process->port());
  other.send(helloFor("Cy"));
  ASSERT_TRUE(other.expect<Welcome>());
  other.send(Queue{});
  EXPECT_TRUE(stays.client->expect<Matched>(5, true));
}

INSTANTIATE_TEST_SUITE_P(Servers, ClusterKill,
                         ::testing::Values(KillCase{"TheHost", true}, KillCase{"TheGuestsHome", false}),
                         [](const ::testing::TestParamInfo<KillCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
}  // namespace rd::testing
