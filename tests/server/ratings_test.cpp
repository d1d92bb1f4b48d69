// Ratings: the Elo rule, the SQLite store that keeps them, and that a server killed while matches
// finish leaves every rating it told a player.
#include "server/ratings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tests/server/server_process.h"
#include "tests/server/ws_client.h"

namespace rd::server {
namespace {

TEST(Elo, MovesByTheSurpriseOfTheResultAndKeepsTheSum) {
  struct Case {
    std::array<double, 2> before;
    int winner;
    double firstGains;
  } cases[] = {
      {{1500, 1500}, 0, 16},                               // even: half of K
      {{1500, 1500}, 1, -16},    {{1900, 1500}, 0, 2.91},  // the favourite wins: little to gain
      {{1900, 1500}, 1, -29.09},                           // the favourite loses: nearly all of K
      {{1500, 1900}, 0, 29.09},
  };
  for (const Case& c : cases) {
    std::array<double, 2> after = eloAfter(c.before, c.winner);
    EXPECT_NEAR(after[0] - c.before[0], c.firstGains, 0.01) << c.before[0] << " vs " << c.before[1];
    EXPECT_NEAR(after[0] + after[1], c.before[0] + c.before[1], 1e-9);
  }
}

// A fresh file per test, gone afterwards with its WAL.
struct TempFile {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("rd-ratings-" + std::to_string(getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
  TempFile() { clear(); }
  ~TempFile() { clear(); }
  void clear() {
    for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + end);
  }
};

TEST(RatingStore, RecordsAMatchNamedOnceOnlyAndARefusalChangesNothing) {
  TempFile file;
  RatingStore store(file.path);
  store.record({"ann-00001", "bob-00001"}, 0, "4f0c/m1");
  EXPECT_THROW(store.record({"ann-00001", "bob-00001"}, 1, "4f0c/m1"), std::runtime_error);
  EXPECT_EQ(store.rating("ann-00001"), 1516);
  EXPECT_EQ(store.rating("bob-00001"), 1484);
  RatingOutcome named = store.record({"ann-00001", "bob-00001"}, 1, "9a2e/m1");  // another host's m1
  RatingOutcome unnamed = store.record({"ann-00001", "bob-00001"}, 1);
  EXPECT_EQ(named.before[0], 1516);
  EXPECT_LT(unnamed.before[0], named.before[0]);
}

TEST(RatingStore, ChainsMatchesAndKeepsThemInAWalFileAcrossReopening) {
  TempFile file;
  {
    RatingStore store(file.path);
    EXPECT_EQ(store.rating("newcomer-1"), kStartRating);
    RatingOutcome first = store.record({"ann-00001", "bob-00001"}, 0);
    EXPECT_EQ(first.before, (std::array<double, 2>{1500, 1500}));
    RatingOutcome second = store.record({"bob-00001", "ann-00001"}, 0);  // Bob, now lower, wins back
    EXPECT_EQ(second.before, (std::array<double, 2>{1484, 1516}));
    EXPECT_GT(second.after[0] - second.before[0], 16);
  }
  RatingStore reopened(file.path);
  std::array<double, 2> expected = eloAfter({1484, 1516}, 0);
  EXPECT_DOUBLE_EQ(reopened.rating("bob-00001"), expected[0]);
  EXPECT_DOUBLE_EQ(reopened.rating("ann-00001"), expected[1]);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.path.c_str(), &db), SQLITE_OK);
  std::string mode;
  sqlite3_exec(
      db, "PRAGMA journal_mode",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) = values[0];
        return 0;
      },
      &mode, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(mode, "wal");
}

TEST(RatingStore, AFileThatIsNotADatabaseIsRefusedWithAReason) {
  TempFile file;
  std::FILE* f = std::fopen(file.path.c_str(), "w");
  std::fputs("these are not the ratings you are looking for, not even close to a header", f);
  std::fclose(f);
  try {
    RatingStore store(file.path);
    ADD_FAILURE() << "opened";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("not a database"), std::string::npos) << e.what();
  }
}

// Matches finish one after another on a real server, among a few players so that ratings chain,
// until the server is killed -9 in the middle of them. Every rating a finish reported must be in
// the file; only the one match under way at the kill may or may not have been written.
TEST(RatingStore, AServerKilledWhileMatchesFinishLosesNoReportedRating) {
  using namespace rd::online;
  TempFile file;
  auto server = std::make_unique<testing::ServerProcess>("--ratings " + file.path.string());
  const uint16_t port = server->port();
  constexpr int kPlayers = 6;
  auto idOf = [](int p) { return "rated-player-" + std::to_string(p); };

  std::mutex lock;
  std::map<std::string, long> reported;  // the last rating each player was told
  std::array<std::string, 2> underway;   // the match whose finish has not been heard yet
  std::atomic<int> finished{0};
  std::thread matches([&] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; i < 500 && std::chrono::steady_clock::now() < deadline; ++i) {
      int a = i % kPlayers, b = (a + 1 + (i / kPlayers) % (kPlayers - 1)) % kPlayers;
      {
        std::lock_guard<std::mutex> hold(lock);
        underway = {idOf(a), idOf(b)};
      }
      try {
        testing::WsClient ca(port), cb(port);
        Hello ha{kProtocolVersion, idOf(a), "A", 1, 1}, hb{kProtocolVersion, idOf(b), "B", 1, 1};
        ca.send(ha);
        cb.send(hb);
        if (!ca.expect<Welcome>() || !cb.expect<Welcome>()) return;
        ca.send(Queue{});
        cb.send(Queue{});
        if (!ca.expect<Matched>() || !cb.expect<Matched>()) return;
        ca.send(Leave{});
        std::optional<Finish> fa = ca.expect<Finish>(), fb = cb.expect<Finish>();
        if (!fa || !fb) return;
        std::lock_guard<std::mutex> hold(lock);
        for (auto [id, f] : {std::pair{idOf(a), *fa}, std::pair{idOf(b), *fb}}) {
          long r = 0;
          EXPECT_EQ(std::sscanf(f.message.c_str(), "rating %ld", &r), 1) << f.message;
          reported[id] = r;
        }
        underway = {};
        ++finished;
      } catch (const std::exception&) {
        return;  // the server is gone
      }
    }
  });
  for (int waited = 0; finished < 12 && waited < 400; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  server.reset();  // SIGKILL, while the loop goes on
  matches.join();
  ASSERT_GE(finished.load(), 12) << "too few matches finished to judge";

  RatingStore reopened(file.path);
  for (const auto& [id, rating] : reported) {
    if (id == underway[0] || id == underway[1]) continue;
    EXPECT_EQ(std::lround(reopened.rating(id)), rating) << id;
  }
  long total = 0;
  for (int p = 0; p < kPlayers; ++p) total += std::lround(reopened.rating(idOf(p)));
  EXPECT_NEAR(total, kPlayers * kStartRating, kPlayers) << "a match written by halves";
}

}  // namespace
}  // namespace rd::server
