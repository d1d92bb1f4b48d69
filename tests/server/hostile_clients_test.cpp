// ringduel-server against clients that do not play by the rules, over real loopback sockets: crowds
// that never speak, pages from other sites, frames of the wrong kind or size.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "tests/server/server_process.h"
#include "tests/server/ws_client.h"

namespace rd::testing {
namespace {

using namespace rd::online;

// A TCP connection from a loopback address that sends nothing at all.
int silentSocket(const std::string& from, uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{}, server{};
  local.sin_family = server.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
  server.sin_port = htons(port);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0)
    throw std::runtime_error("silent socket from " + from);
  return fd;
}

// Whether the server has closed the socket within the time (a read meets the end).
bool closedWithin(int fd, double seconds) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, int(seconds * 1000)) <= 0) return false;
  char c;
  return read(fd, &c, 1) <= 0;
}

std::string address(int i) {
  return "127.0." + std::to_string(1 + i / 200) + "." + std::to_string(1 + i % 200);
}

TEST(HostileClients, AThousandSilentConnectionsDoNotKeepTwoPlayersFromTheirMatch) {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;  // the test's own descriptors: a thousand and some
  setrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur < 1200)
    GTEST_SKIP() << "this machine allows " << files.rlim_cur << " open files; the test needs 1200";

  ServerProcess server;
  std::vector<int> raw;  // half never send a byte, half open the WebSocket and then say nothing
  std::vector<std::unique_ptr<WsClient>> mute;
  for (int i = 0; i < 500; ++i) raw.push_back(silentSocket(address(i % 125), server.port()));
  for (int i = 0; i < 500; ++i) {
    WsClientOptions o;
    o.fromAddress = address(125 + i % 125);
    mute.push_back(std::make_unique<WsClient>(server.port(), o));
  }

  WsClient a(server.port()), b(server.port());
  a.send(helloFor("Ann"));
  b.send(helloFor("Bob"));
  ASSERT_TRUE(a.expect<Welcome>() && b.expect<Welcome>());
  a.send(Queue{});
  b.send(Queue{});
  std::optional<Matched> ma = a.expect<Matched>(), mb = b.expect<Matched>();
  ASSERT_TRUE(ma && mb);
  EXPECT_EQ(ma->match, mb->match);

  // The silent ones are let go once their handshake or hello time is up.
  EXPECT_TRUE(closedWithin(raw.front(), 10));
  EXPECT_TRUE(closedWithin(raw.back(), 2));
  EXPECT_FALSE(mute.back()->next(10));
  EXPECT_EQ(mute.back()->closeReason(), "no hello in time");
  for (int fd : raw) close(fd);
}

// The cap per address holds before the handshake too: half-open connections past it are cut at once.
TEST(HostileClients, HalfOpenConnectionsPastTheCapAreCutAtOnce) {
  ServerProcess server("--max-per-address 4");
  std::vector<int> fds;
  for (int i = 0; i < 6; ++i) fds.push_back(silentSocket("127.0.9.1", server.port()));
  EXPECT_TRUE(closedWithin(fds[5], 2));
  EXPECT_TRUE(closedWithin(fds[4], 2));
  EXPECT_FALSE(closedWithin(fds[3], 0.5)) << "within the cap it waits for its handshake";
  WsClientOptions other;
  other.fromAddress = "127.0.9.2";
  WsClient player(server.port(), other);
  player.send(helloFor("Ann"));
  EXPECT_TRUE(player.expect<Welcome>());
  for (int fd : fds) close(fd);
}

// Out of room for connections (the open-files limit), the server cuts newcomers rather than running
// out of descriptors, and serves again once the silent ones are gone.
TEST(HostileClients, AServerOutOfRoomCutsNewcomersAndRecovers) {
  ServerProcess server("", "ulimit -n 96;");  // room for 64 connections
  std::vector<int> fds;
  for (int i = 0; i < 70; ++i) fds.push_back(silentSocket(address(300 + i / 10), server.port()));
  EXPECT_TRUE(closedWithin(fds.back(), 2));
  EXPECT_FALSE(closedWithin(fds.front(), 0.2));
  EXPECT_TRUE(closedWithin(fds.front(), 10)) << "cut at its handshake's timeout";
  // The others time out at about the same moment: a player arriving before the last of them is
  // gone would still find the server full.
  for (int fd : fds) EXPECT_TRUE(closedWithin(fd, 2));
  WsClient player(server.port());
  player.send(helloFor("Ann"));
  EXPECT_TRUE(player.expect<Welcome>());
  for (int fd : fds) close(fd);
}

TEST(HostileClients, PagesOfOtherSitesAreRefusedAtTheHandshake) {
  struct Case {
    std::string serverArgs, origin;
    bool allowed;
  } cases[] = {
      {"", "", true},                                // not a browser
      {"", "http://127.0.0.1:8000", true},           // a page from the same host
      {"", "http://evil.example", false},            // another site
      {"", "http://127.0.0.1.evil.example", false},  // a look-alike
      {"--allow-origin http://game.example", "http://game.example", true},
      {"--allow-origin http://game.example", "http://127.0.0.1:8000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serverArgs + " / " + c.origin);
    ServerProcess server(c.serverArgs);
    bool opened = true;
    try {
      WsClientOptions o;
      o.origin = c.origin;
      WsClient page(server.port(), o);
      page.send(helloFor("Ann"));
      opened = page.expect<Welcome>().has_value();
    } catch (const std::runtime_error&) {
      opened = false;
    }
    EXPECT_EQ(opened, c.allowed);
  }
}

// Behind a proxy every player arrives from loopback: the cap counts the address the proxy names, and
// believes it only from loopback.
TEST(HostileClients, TheCapPerAddressCountsWhomAProxyForwards) {
  ServerProcess server("--behind-proxy --max-per-address 2");
  auto opens = [&](const std::string& from, const std::string& forwarded) {
    WsClientOptions o;
    o.fromAddress = from;
    o.forwardedFor = forwarded;
    auto c = std::make_unique<WsClient>(server.port(), o);
    c->send(helloFor("Ann"));
    bool welcomed = c->expect<Welcome>().has_value();
    return std::pair{std::move(c), welcomed};
  };
  std::vector<std::unique_ptr<WsClient>> keep;
  for (const char* player : {"203.0.113.1", "203.0.113.2", "203.0.113.3"}) {
    auto [c, ok] = opens("127.0.0.1", std::string("127.0.0.9, ") + player);
    EXPECT_TRUE(ok) << player;
    keep.push_back(std::move(c));
  }
  keep.push_back(opens("127.0.0.1", "203.0.113.1").first);
  auto [third, ok] = opens("127.0.0.1", "203.0.113.1");
  EXPECT_FALSE(ok);
  EXPECT_EQ(third->closeReason(), "too many connections from this address");
}

TEST(HostileClients, WrongFramesCloseTheConnectionWithAReason) {
  ServerProcess server;
  struct Case {
    std::function<void(WsClient&)> send;
    std::string reason;
  } cases[] = {
      {[](WsClient& c) { c.sendBinary("\x01\x02"); }, "text frames only"},
      {[](WsClient& c) { c.sendText(std::string(kMaxFrameBytes + 1, ' ')); }, ""},  // the socket's own limit
      {[](WsClient& c) { c.sendText("{\"type\":\"queue\"}"); }, "hello first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    WsClient client(server.port());
    c.send(client);
    EXPECT_FALSE(client.next());
    EXPECT_TRUE(client.closed());
    if (!c.reason.empty()) {
      EXPECT_EQ(client.closeReason(), c.reason);
    }
  }
  WsClient fine(server.port());  // and the server serves on
  fine.send(helloFor("Ann"));
  EXPECT_TRUE(fine.expect<Welcome>());
}

}  // namespace
}  // namespace rd::testing
