// Online duels end to end: the real ringduel-server on a free loopback port and headless games
// that reach it with --online, each bot playing in real time. Two bots duel each other and both
// logs tell the same glass moves and the same winner; a game that speaks another protocol version
// is refused and plays offline; a game killed mid-match loses it to the other after the grace, and
// one restarted inside the grace takes the match up again. Every run is bounded by --seconds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/session.h"
#include "backend/net/beast_network.h"
#include "game/duel/BarController.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/RemoteMatch.h"
#include "game/lobby/LobbyLink.h"
#include "game/online/OnlineDuel.h"
#include "tests/server/server_process.h"
#include "tests/server/ws_client.h"

namespace rd::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A headless game as a user runs it, its output in a file of the build folder line by line (so a
// test can watch it); killed at the end.
class Game {
 public:
  Game(const std::string& name, const std::string& args)
      : out_(std::string(RD_BINARY_DIR) + "/" + name + ".log") {
    std::remove(out_.c_str());  // a log of an earlier run must not answer for this one
    pid_ = fork();
    if (pid_ == 0) {
      std::string cmd = "exec stdbuf -oL " + std::string(RD_BINARY_DIR) + "/ringduel --headless " + args +
                        " > " + out_ + " 2>&1";
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Game() { kill(); }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Waits at most timeoutSeconds for the game to end by itself; false if it did not.
  bool finish(double timeoutSeconds) {
    for (auto until = Clock::now() + std::chrono::duration<double>(timeoutSeconds); Clock::now() < until;) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string output() const {
    std::stringstream s;
    s << std::ifstream(out_).rdbuf();
    return s.str();
  }
  // Waits at most timeoutSeconds until the output holds text.
  bool waitFor(const std::string& text, double timeoutSeconds) const {
    for (auto until = Clock::now() + std::chrono::duration<double>(timeoutSeconds); Clock::now() < until;) {
      if (output().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string out_;
  pid_t pid_ = -1;
};

std::string freshPrefs(const std::string& name) {
  std::string path = std::string(RD_BINARY_DIR) + "/" + name + "_prefs.json";
  std::remove(path.c_str());
  return path;
}

std::string botArgs(uint16_t port, const std::string& prefs, const std::string& bot, int seed) {
  return "--online ws://127.0.0.1:" + std::to_string(port) + " --bot " + bot +
         " --levels 1 --seconds 150 --seed " + std::to_string(seed) + " --prefs " + prefs;
}

// Every line of the output that starts with prefix, in order.
std::vector<std::string> linesStarting(const std::string& out, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

std::string summaryField(const std::string& out, const std::string& field) {
  std::smatch m;
  return std::regex_search(out, m, std::regex("\"" + field + "\":\"([^\"]*)\"")) ? m[1].str() : "";
}

int sideOf(const std::string& out) {
  std::smatch m;
  return std::regex_search(out, m, std::regex("Online: \\w+ (?:the match )?with .* as side (\\d)"))
             ? std::stoi(m[1])
             : -1;
}

// The template of the level played: "duel_1.json".
std::string templateOf(const std::string& out) {
  std::smatch m;
  return std::regex_search(out, m, std::regex("\"template\":\"([^\"]*)\"")) ? m[1].str() : "";
}

TEST(OnlineDuel, TwoBotsDuelThroughTheServerAndTellTheSameDuel) {
  ServerProcess server;
  // B has reached the second level: the two are matched on one level, which both play, and B's
  // progress is not lowered by it.
  const std::string prefsB = freshPrefs("online_pair_b");
  std::ofstream(prefsB) << R"({"Level": 1})";
  Game a("online_pair_a", botArgs(server.port(), freshPrefs("online_pair_a"), "perfect", 1));
  Game b("online_pair_b", botArgs(server.port(), prefsB, "0.5", 2));
  ASSERT_TRUE(a.finish(170) && b.finish(170)) << a.output() << b.output();
  const std::string outA = a.output(), outB = b.output();

  for (const std::string* out : {&outA, &outB}) {
    EXPECT_EQ(summaryField(*out, "opponent"), "person") << *out;
    EXPECT_EQ(summaryField(*out, "opponent_nick"), "RingBot");
  }
  std::vector<std::string> glassA = linesStarting(outA, "Online glass "),
                           glassB = linesStarting(outB, "Online glass ");
  EXPECT_FALSE(glassA.empty());
  EXPECT_EQ(glassA, glassB) << "both sides see every move of the glass, in one order";
  std::vector<std::string> finishA = linesStarting(outA, "Online finish"),
                           finishB = linesStarting(outB, "Online finish");
  ASSERT_EQ(finishA.size(), 1u) << outA;
  EXPECT_EQ(finishA, finishB);

  // The server's winner is the one each game shows as won.
  const int winner = finishA[0].find("winner 0") != std::string::npos ? 0 : 1;
  EXPECT_NE(finishA[0].find("(glass)"), std::string::npos) << finishA[0];
  EXPECT_EQ(summaryField(outA, "winner"), sideOf(outA) == winner ? "you" : "opponent");
  EXPECT_EQ(summaryField(outB, "winner"), sideOf(outB) == winner ? "you" : "opponent");
  EXPECT_NE(summaryField(outA, "winner"), summaryField(outB, "winner"));

  EXPECT_EQ(templateOf(outA), templateOf(outB)) << "one duel for both";
  std::stringstream storedB;
  storedB << std::ifstream(prefsB).rdbuf();
  EXPECT_TRUE(std::regex_search(storedB.str(), std::regex("\"Level\": ?[1-9]"))) << storedB.str();
}

TEST(OnlineDuel, KilledGameLosesAfterTheGraceAndOneRestartedInTimeResumes) {
  ServerProcess server("--grace 3");
  // None of the bots taps: the match stays undecided while one of them is away.
  const std::string prefsA = freshPrefs("online_kill_a"), prefsB = freshPrefs("online_kill_b");
  const std::string prefsC = freshPrefs("online_kill_c"), prefsD = freshPrefs("online_kill_d");
  {
    Game a("online_kill_a", botArgs(server.port(), prefsA, "none", 1));
    Game b("online_kill_b", botArgs(server.port(), prefsB, "none", 2));
    ASSERT_TRUE(a.waitFor("analytics: Start", 30)) << a.output();
    ASSERT_TRUE(b.waitFor("analytics: Start", 30)) << b.output();
    a.kill();
    ASSERT_TRUE(b.finish(60)) << b.output();
    const std::string out = b.output();
    EXPECT_NE(out.find("Online: the opponent is away"), std::string::npos) << out;
    EXPECT_NE(out.find("Online finish: winner " + std::to_string(sideOf(out)) + " (left)"), std::string::npos)
        << out;
    EXPECT_EQ(summaryField(out, "winner"), "you");
  }
  {
    Game c("online_resume_c", botArgs(server.port(), prefsC, "none", 3));
    Game d("online_resume_d", botArgs(server.port(), prefsD, "none", 4));
    ASSERT_TRUE(c.waitFor("analytics: Start", 30) && d.waitFor("analytics: Start", 30)) << c.output();
    c.kill();
    ASSERT_TRUE(d.waitFor("Online: the opponent is away", 10)) << d.output();
    Game again("online_resume_c2", botArgs(server.port(), prefsC, "none", 3));
    ASSERT_TRUE(again.waitFor("Online: resumed the match with RingBot", 20)) << again.output();
    EXPECT_TRUE(d.waitFor("Online: the opponent is back", 5)) << d.output();
  }
}

// A network whose links the test can break at will, as a network that drops does: the link reads
// as lost and its connection is gone.
class BreakableNetwork : public Network {
 public:
  class Link : public MessageLink {
   public:
    explicit Link(std::unique_ptr<MessageLink> real) : real_(std::move(real)) {}
    void breakNow() { real_.reset(); }
    LinkState state() const override { return real_ ? real_->state() : LinkState::Closed; }
    void send(std::string text) override {
      if (real_) real_->send(std::move(text));
    }
    std::optional<std::string> receive() override { return real_ ? real_->receive() : std::nullopt; }
    std::string closeReason() const override { return real_ ? real_->closeReason() : "link lost"; }
    void close() override {
      if (real_) real_->close();
    }

   private:
    std::unique_ptr<MessageLink> real_;
  };
  std::unique_ptr<MessageLink> open(const std::string& url) override {
    auto link = std::make_unique<Link>(real_.open(url));
    last = link.get();
    return link;
  }
  Link* last = nullptr;  // the newest link, owned by the game

 private:
  BeastNetwork real_;
};

// A headless game in process whose link the test breaks, against a player the test speaks for.
struct BrokenLinkGame {
  ServerProcess server{"--grace 20"};
  BreakableNetwork network;
  RecordingLog log;
  Runtime rt{Services{.log = &log,
                      .network = &network,
                      .serverAddress = "ws://127.0.0.1:" + std::to_string(server.port()),
                      .contentRoot = RD_CONTENT_DIR}};
  OnlineDuel* match = nullptr;
  int side = -1;  // the game's

  // Frames in real time until pred holds, at most seconds.
  template <class Pred>
  bool runUntil(Pred pred, double seconds) {
    for (auto until = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < until;) {
      if (pred()) return true;
      rt.frame(1 / 60.f);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pred();
  }
  bool logged(const std::string& text) const {
    for (const std::string& line : log.lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  bool barOpen() {
    LevelManager* levels = instanceOf<LevelManager>(rt).get();
    return levels && levels->_area && levels->_area->bar && levels->_area->bar->working;
  }
  // Matched with the other player, the duel running and the game's bar armed.
  void start(WsClient& other) {
    ASSERT_TRUE(rt.loadScene("scenes/game.json").empty());
    rt.frame(1 / 60.f);
    match = dynamic_cast<OnlineDuel*>(instanceOf<RemoteMatch>(rt).get());
    LobbyLink* lobby = rt.find("Canvas") ? rt.find("Canvas")->get<LobbyLink>() : nullptr;
    ASSERT_TRUE(match && lobby);
    lobby->Play();
    other.send(helloFor("Bob"));
    ASSERT_TRUE(other.expect<online::Welcome>());
    other.send(online::Queue{});
    ASSERT_TRUE(runUntil([&] { return logged("Online: matched"); }, 15));
    std::optional<online::Matched> m = other.expect<online::Matched>();
    ASSERT_TRUE(m);
    side = 1 - m->side;
    ASSERT_TRUE(runUntil([&] { return barOpen(); }, 20)) << "the bar arms once the countdown is over";
  }
};

// A link that breaks mid-match is opened again and the match resumed: the other side sees the game
// away and back, and the throw the bar was armed for is judged (the arming was made again).
TEST(OnlineDuel, ALinkThatBreaksMidMatchIsOpenedAgainAndTheMatchResumed) {
  BrokenLinkGame game;
  WsClient bob(game.server.port());
  game.start(bob);
  ASSERT_TRUE(game.network.last);
  game.network.last->breakNow();
  ASSERT_TRUE(game.runUntil([&] { return game.logged("Online: back in the match with Bob"); }, 15));
  EXPECT_TRUE(game.logged("Online: the link to the match broke"));
  EXPECT_TRUE(bob.expect<online::Away>(5, true));
  EXPECT_TRUE(bob.expect<online::Back>(5, true));
  EXPECT_TRUE(RemoteMatch::judging(game.rt)) << "still the server's duel";
  game.runUntil([] { return false; }, 1);  // the resume's repeats settle
  game.match->tapped(true);
  game.runUntil([] { return false; }, 0.5);
  std::optional<online::Throw> judged = bob.expect<online::Throw>(5, true);
  ASSERT_TRUE(judged) << "a tap with no arming would have closed the game's link";
  EXPECT_EQ(judged->side, game.side);
  EXPECT_EQ(judged->n, 0);
  EXPECT_FALSE(game.logged("lost the match server"));
}

// A tap made while the link was down never reached the server: once back, the throw is made again
// under its own number (another would be out of order and close the link).
TEST(OnlineDuel, ATapMadeWhileTheLinkWasDownIsThrownAgainUnderItsNumber) {
  BrokenLinkGame game;
  WsClient bob(game.server.port());
  game.start(bob);
  ASSERT_TRUE(game.network.last);
  game.network.last->breakNow();
  game.rt.frame(1 / 60.f);
  ASSERT_TRUE(game.logged("Online: the link to the match broke"));
  game.match->tapped(true);
  ASSERT_TRUE(game.runUntil([&] { return game.logged("Online: back in the match with Bob"); }, 15));
  game.runUntil([] { return false; }, 1);  // the resume's repeats settle
  EXPECT_TRUE(game.logged("Online: throw 0 never reached the server; it is thrown again"));
  game.match->barArmed();  // the bar's next opening
  game.runUntil([] { return false; }, 0.5);
  game.match->tapped(true);
  std::optional<online::Throw> judged = bob.expect<online::Throw>(5, true);
  ASSERT_TRUE(judged);
  EXPECT_EQ(judged->side, game.side);
  EXPECT_EQ(judged->n, 0);
  game.runUntil([] { return false; }, 0.5);
  EXPECT_EQ(std::count_if(
                game.log.lines.begin(), game.log.lines.end(),
                [](const std::string& l) { return l.find("link to the match broke") != std::string::npos; }),
            1);
}

// A match the server no longer holds when the game comes back (here the other side left it
// meanwhile) is not waited for: the game's own opponent plays on.
TEST(OnlineDuel, AMatchGoneWhenTheLinkComesBackIsPlayedOnAgainstTheGamesOwnOpponent) {
  BrokenLinkGame game;
  WsClient bob(game.server.port());
  game.start(bob);
  ASSERT_TRUE(game.network.last);
  game.network.last->breakNow();  // no frame of the game's runs until the match is over
  ASSERT_TRUE(bob.expect<online::Away>(5, true));
  bob.send(online::Leave{});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(game.runUntil([&] { return game.logged("lost the match server"); }, 15));
  EXPECT_FALSE(game.logged("back in the match"));
  EXPECT_EQ(RemoteMatch::judging(game.rt), nullptr);
  EXPECT_TRUE(GameManager::running(game.rt)) << "the duel plays on";
}

// A game in process, spoken to directly, for what no host option reaches: the protocol it speaks.
TEST(OnlineDuel, AGameOfAnotherProtocolVersionIsRefusedAndPlaysOffline) {
  ServerProcess server;
  BeastNetwork network;
  RecordingLog log;
  Runtime rt(Services{.log = &log,
                      .network = &network,
                      .serverAddress = "ws://127.0.0.1:" + std::to_string(server.port()),
                      .contentRoot = RD_CONTENT_DIR});
  ASSERT_TRUE(rt.loadScene("scenes/game.json").empty());
  rt.frame(1 / 60.f);
  auto* match = dynamic_cast<OnlineDuel*>(instanceOf<RemoteMatch>(rt).get());
  LobbyLink* lobby = rt.find("Canvas") ? rt.find("Canvas")->get<LobbyLink>() : nullptr;
  ASSERT_TRUE(match && lobby);
  match->version = online::kProtocolVersion + 1;
  lobby->Play();
  // Frames in real time for the answer, then game time until the countdown is over.
  for (int f = 0; f < 600 && !GameManager::running(rt); ++f) {
    rt.frame(1 / 60.f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::string refusal;
  for (const std::string& line : log.lines)
    if (line.find("refused by the server") != std::string::npos) refusal = line;
  EXPECT_NE(refusal.find("protocol 2"), std::string::npos) << refusal;
  EXPECT_TRUE(GameManager::running(rt)) << "the duel starts all the same";
  EXPECT_EQ(RemoteMatch::judging(rt), nullptr) << "against the game's own opponent";
}

}  // namespace
}  // namespace rd::testing
