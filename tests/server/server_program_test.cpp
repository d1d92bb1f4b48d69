// ringduel-server as a user runs it: a real process on a loopback port, spoken to over WebSockets.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

#include "tests/server/honest_bar.h"
#include "tests/server/server_process.h"
#include "tests/server/ws_client.h"

namespace rd::testing {
namespace {

using namespace rd::online;

// Two players through hello and queue to their match, side 0 first.
struct Pair {
  std::unique_ptr<WsClient> side[2];
  // What side i itself was told, so the nick in it is the opponent's: matched[0].nick names side
  // 1.
  Matched matched[2];
};
// Either client may be given side 0, so the pair is reordered by what the server said, not by who
// queued first. A failed match throws, because gtest's ASSERT macros only work in functions
// returning void.
Pair matchedPair(uint16_t port, int level = 1) {
  std::unique_ptr<WsClient> a = std::make_unique<WsClient>(port), b = std::make_unique<WsClient>(port);
  a->send(helloFor("Ann", level));
  b->send(helloFor("Bob", level));
  // Each Welcome has to be taken here: expect() without skipOthers gives nullopt on any other
  // message, so one left unread would spoil the wait for Matched below.
  EXPECT_TRUE(a->expect<Welcome>() && b->expect<Welcome>());
  a->send(Queue{});
  b->send(Queue{});
  std::optional<Matched> ma = a->expect<Matched>(), mb = b->expect<Matched>();
  if (!ma || !mb) throw std::runtime_error("not matched");
  Pair p;
  bool aFirst = ma->side == 0;
  // The conditional yields the chosen pointer itself, not a copy, so only that one is emptied and
  // the next line can still move the other.
  p.side[0] = std::move(aFirst ? a : b);
  p.side[1] = std::move(aFirst ? b : a);
  p.matched[0] = aFirst ? *ma : *mb;
  p.matched[1] = aFirst ? *mb : *ma;
  return p;
}

TEST(ServerProgram, RefusesAnotherProtocolVersionWithAReasonAndCloses) {
  ServerProcess server;
  WsClient old(server.port());
  Hello future = helloFor("Fay");
  // Only the version differs from an ordinary hello, so nothing else can account for the refusal.
  future.v = 2;
  old.send(future);
  std::optional<Refused> refused = old.expect<Refused>();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->reason, "protocol 2 is not spoken here (this server speaks 1)");
  // next() also gives nullopt on a timeout; closed() below tells a real close from mere silence.
  EXPECT_FALSE(old.next());
  EXPECT_TRUE(old.closed());
}

TEST(ServerProgram, MatchesTwoQueuedPlayersAndTellsEachTheOther) {
  ServerProcess server;
  WsClient a(server.port()), b(server.port());
  a.send(helloFor("Ann", 4, 4));              // the fourth level is a duel (the third a runner)
  b.send(helloFor("  Bob\x01\x7f  ", 4, 7));  // the server cleans nicknames as the game does
  ASSERT_TRUE(a.expect<Welcome>());
  ASSERT_TRUE(b.expect<Welcome>());
  a.send(Queue{});
  b.send(Queue{});
  std::optional<Matched> ma = a.expect<Matched>(), mb = b.expect<Matched>();
  ASSERT_TRUE(ma && mb);
  EXPECT_EQ(ma->match, mb->match);
  EXPECT_EQ(ma->seed, mb->seed);
  EXPECT_EQ(ma->level, 4);
  // Either player may be side 0; with sides 0 and 1 the sum is 1 whichever way they fall.
  EXPECT_EQ(ma->side + mb->side, 1);
  EXPECT_EQ(ma->nick, "Bob");
  EXPECT_EQ(ma->flag, 7);
  EXPECT_EQ(mb->nick, "Ann");
  EXPECT_EQ(mb->flag, 4);
  EXPECT_NE(ma->token, mb->token);
}

TEST(ServerProgram, ADuelIsPlayedToItsFinishAndBothSidesSeeTheSameMovesInOneOrder) {
  ServerProcess server;
  Pair p = matchedPair(server.port());
  HonestBar bar0, bar1;
  // Side 0 hits three times and runs the glass off its end (the track is -2..2); side 1 misses once
  // and hits once between.
  std::vector<std::string> seen[2];
  std::string ratingLine[2];  // each side's own, beside the order both share
  // A failed ASSERT leaves only this lambda, not the test; the comparisons of seen below then run
  // on a shorter list.
  auto collect = [&](size_t count) {
    for (int s = 0; s < 2; ++s)
      for (size_t i = 0; i < count; ++i) {
        std::optional<Message> m = p.side[s]->next();
        ASSERT_TRUE(m);
        // Moves the rating text out before encoding, since it differs per side and would make the
        // two Finish messages unequal.
        if (auto* f = std::get_if<Finish>(&*m)) ratingLine[s] = std::exchange(f->message, "");
        seen[s].push_back(encode(*m));
      }
  };
  // In these calls the third argument follows the glass as the thrower sees it: at position 1,
  // side 0 would pass 1 and side 1 passes -1.
  bar0.throwOnce(*p.side[0], 0, 0, true);
  // Both sides must have seen this throw's results before the other player throws, as two
  // connections give no order between them. Side 0's last three throws share one connection and
  // need no such wait.
  collect(2);  // throw, glass 1
  bar1.throwOnce(*p.side[1], 0, -1, false);
  collect(1);  // throw
  bar1.throwOnce(*p.side[1], 1, -1, true);
  collect(2);  // throw, glass 0
  bar0.throwOnce(*p.side[0], 1, 0, true);
  bar0.throwOnce(*p.side[0], 2, 1, true);
  bar0.throwOnce(*p.side[0], 3, 2, true);
  collect(7);  // three throws and glasses, and the finish
  EXPECT_EQ(seen[0], seen[1]);
  // The glass goes 0, 1, 0, 1, 2, 3, and 3 lies past the end at 2. The second field of Throw
  // counts each side's own throws from 0, misses included.
  std::vector<std::string> want = {
      encode(Throw{0, 0, true}), encode(Glass{1}),          encode(Throw{1, 0, false}),
      encode(Throw{1, 1, true}), encode(Glass{0}),          encode(Throw{0, 1, true}),
      encode(Glass{1}),          encode(Throw{0, 2, true}), encode(Glass{2}),
      encode(Throw{0, 3, true}), encode(Glass{3}),          encode(Finish{0, FinishReason::Glass, {}})};
  EXPECT_EQ(seen[0], want);
  // Both start from 1500, which holds because each ServerProcess begins with empty ratings in
  // memory.
  EXPECT_EQ(ratingLine[0], "rating 1516 (+16)");  // two newcomers: the winner takes half of K
  EXPECT_EQ(ratingLine[1], "rating 1484 (-16)");
  std::string line = server.readLine(2);
  const std::string& first = p.matched[1].nick;  // side 0, as side 1 was told
  EXPECT_NE(line.find(first + " vs " + p.matched[0].nick + ": " + first + " won (glass)"), std::string::npos)
      << line;
}

TEST(ServerProgram, AKilledClientResumesInsideTheGraceAndLosesPastIt) {
  // The grace must leave time to reconnect below, yet run out well within the 5 seconds that the
  // last wait for Finish allows.
  ServerProcess server("--grace 1.5");
  Pair p = matchedPair(server.port());
  HonestBar bar0;
  bar0.throwOnce(*p.side[0], 0, 0, true);
  // Skips the Throw that comes first; waiting for the Glass ensures the position is 1 before the
  // connection drops.
  ASSERT_TRUE(p.side[1]->expect<Glass>(5, true));
  p.side[1]->cut();
  ASSERT_TRUE(p.side[0]->expect<Away>(5, true));

  WsClient again(server.port());
  // helloFor derives the id from the nickname, so the same name also brings back the same id.
  again.send(helloFor(p.matched[0].nick));  // side 1 again: side 0 was told its nickname
  ASSERT_TRUE(again.expect<Welcome>());
  again.send(Resume{p.matched[1].match, p.matched[1].token});
  std::optional<Matched> m = again.expect<Matched>();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->side, 1);
  // The position is sent again right after Matched, so a resumed client learns where the glass
  // stands: still 1 from the hit before the cut.
  EXPECT_EQ(again.expect<Glass>()->position, 1);
  EXPECT_TRUE(p.side[0]->expect<Back>(5, true));

  again.cut();
  ASSERT_TRUE(p.side[0]->expect<Away>(5, true));
  // Nobody resumes this time, so the Finish comes only once the grace has run out.
  std::optional<Finish> f = p.side[0]->expect<Finish>(5, true);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->winner, 0);
  EXPECT_EQ(f->reason, FinishReason::Left);
}

TEST(ServerProgram, SigtermEndsMatchesWithShutdownAndExitsCleanly) {
  ServerProcess server;
  WsClient a(server.port()), b(server.port());
  for (WsClient* c : {&a, &b}) {
    c->send(helloFor(c == &a ? "Ann" : "Bob"));
    ASSERT_TRUE(c->expect<Welcome>());
    c->send(Queue{});
  }
  // Both must be in the match before the signal, or there would be no match for the shutdown to
  // end.
  ASSERT_TRUE(a.expect<Matched>());
  ASSERT_TRUE(b.expect<Matched>());
  server.signal(SIGTERM);
  for (WsClient* c : {&a, &b}) {
    std::optional<Finish> f = c->expect<Finish>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->reason, FinishReason::Shutdown);
    // No side wins a match ended by shutdown, and -1 stands for that.
    EXPECT_EQ(f->winner, -1);
    EXPECT_FALSE(c->next());
    EXPECT_TRUE(c->closed());
  }
  EXPECT_EQ(server.wait(), 0);
  // The constructor already took the "listening on" line, so this is the next one printed; the
  // match's line and the final one must follow in that order.
  EXPECT_EQ(server.readLine(2), "stopping on SIGTERM");
  std::string line = server.readLine(2);
  // The first match of a fresh process is m1.
  EXPECT_NE(line.find("match m1"), std::string::npos) << line;
  EXPECT_NE(line.find("(shutdown)"), std::string::npos) << line;
  EXPECT_EQ(server.readLine(2), "ringduel-server stopped");
}

}  // namespace
}  // namespace rd::testing
