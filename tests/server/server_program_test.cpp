// ringduel-server as a user runs it: a real process on a loopback port, spoken to over WebSockets.
#include <gtest/gtest.h>

#include "tests/server/server_process.h"
#include "tests/server/ws_client.h"

namespace rd::testing {
namespace {

using namespace rd::online;

TEST(ServerProgram, RefusesAnotherProtocolVersionWithAReasonAndCloses) {
  ServerProcess server;
  WsClient old(server.port());
  Hello future = helloFor("Fay");
  future.v = 2;
  old.send(future);
  std::optional<Refused> refused = old.expect<Refused>();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->reason, "protocol 2 is not spoken here (this server speaks 1)");
  EXPECT_FALSE(old.next());
  EXPECT_TRUE(old.closed());
}

TEST(ServerProgram, MatchesTwoQueuedPlayersAndTellsEachTheOther) {
  ServerProcess server;
  WsClient a(server.port()), b(server.port());
  a.send(helloFor("Ann", 3, 4));
  b.send(helloFor("  Bob\x01\x7f  ", 3, 7));  // the server cleans nicknames as the game does
  ASSERT_TRUE(a.expect<Welcome>());
  ASSERT_TRUE(b.expect<Welcome>());
  a.send(Queue{});
  b.send(Queue{});
  std::optional<Matched> ma = a.expect<Matched>(), mb = b.expect<Matched>();
  ASSERT_TRUE(ma && mb);
  EXPECT_EQ(ma->match, mb->match);
  EXPECT_EQ(ma->seed, mb->seed);
  EXPECT_EQ(ma->level, 3);
  EXPECT_EQ(ma->side + mb->side, 1);
  EXPECT_EQ(ma->nick, "Bob");
  EXPECT_EQ(ma->flag, 7);
  EXPECT_EQ(mb->nick, "Ann");
  EXPECT_EQ(mb->flag, 4);
  EXPECT_NE(ma->token, mb->token);
}

TEST(ServerProgram, SigtermEndsMatchesWithShutdownAndExitsCleanly) {
  ServerProcess server;
  WsClient a(server.port()), b(server.port());
  for (WsClient* c : {&a, &b}) {
    c->send(helloFor(c == &a ? "Ann" : "Bob"));
    ASSERT_TRUE(c->expect<Welcome>());
    c->send(Queue{});
  }
  ASSERT_TRUE(a.expect<Matched>());
  ASSERT_TRUE(b.expect<Matched>());
  server.signal(SIGTERM);
  for (WsClient* c : {&a, &b}) {
    std::optional<Finish> f = c->expect<Finish>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->reason, FinishReason::Shutdown);
    EXPECT_EQ(f->winner, -1);
    EXPECT_FALSE(c->next());
    EXPECT_TRUE(c->closed());
  }
  EXPECT_EQ(server.wait(), 0);
  std::string line = server.readLine(2);
  EXPECT_NE(line.find("match m1"), std::string::npos) << line;
  EXPECT_NE(line.find("(shutdown)"), std::string::npos) << line;
}

}  // namespace
}  // namespace rd::testing
