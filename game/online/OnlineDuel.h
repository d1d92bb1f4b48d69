// OnlineDuel — the game's side of a duel against a person through the match server: it finds an
// opponent when the lobby asks (RemoteMatch::Find), then judges the duel as the server says, until
// the finish or until the server is lost. It lives on the lobby HUD, which survives scene loads.
//
// Finding: with online play on (SettingsPanel::onlineOn) and a duel level up, Find opens a link to
// the server, says hello (the stored client id "OnlineId", the player's nickname, flag and level)
// and queues. The lobby's dots run while it looks; no person within findSeconds, a refusal (another
// protocol version) or no server, and the duel is against the game's own opponent, as offline.
// Matched on another level than the player's, that level is spawned for the match; once decided,
// a lower one gives the player's own level back (retry plays it, next moves on from it).
//
// Judging (the RemoteMatch seams in the duel): the player's arming and taps go to the server as
// armed and tap; each throw lands as the server's verdict says; the opponent throws when the
// server reports a throw of the other side; the glass moves as the server's glass messages say, in
// their order, each once its thrower has got to it; a finish the glass did not bring ("left",
// "timeout") decides the duel at once. The opponent's away and back show on the lobby's text.
//
// Coming back: a link that breaks mid-match (a network that drops or stalls) is opened again and the
// match resumed, as the server keeps it for its grace; meanwhile the duel waits on the server as
// for a slow verdict. A tap the server never heard is thrown again under its number, from where the
// swing stood before it. No way back within rejoinSeconds, or the server no longer holds the match,
// and the server is lost.
// Losing the server (the link closes, a shutdown) ends the judging: the duel plays on against the
// game's own opponent from where it stands, and the level's progress is stored as offline.
//
// Log lines, for the headless host and its tests: "Online: ..." at each step, "Online glass N" for
// every glass move the server sends (N as the server counts it, side 0's lead) and
// "Online finish: winner W (reason)".
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/flow/RemoteMatch.h"
#include "game/online/protocol.h"
#include "platform/core/net.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class UiText;

class OnlineDuel : public RemoteMatch {
 public:
  float findSeconds = 10;                  // no person found in this long: the game's own opponent
  float rejoinSeconds = 10;                // a broken link not resumed in this long: the server is lost
  int version = online::kProtocolVersion;  // the protocol this client says it speaks
  Ref<UiText> noteText;                    // shows the opponent's absence; the lobby's wait text

  // Not content: the last finished duel was against a person (its finish came from the server),
  // and whom; the headless host's summary reads them.
  bool lastAgainstPerson = false;
  std::string lastOpponentNick;

  static constexpr const char* kClientIdKey = "OnlineId";
  // The match in play and its resume token, kept until it ends: a game that stops in the middle
  // (killed, crashed) takes it up at its next TAP TO PLAY if the server still holds it.
  static constexpr const char* kMatchKey = "OnlineMatch";
  static constexpr const char* kTokenKey = "OnlineToken";
  static constexpr float kPingSeconds = 2;
  static constexpr float kLateGlassSeconds = 3;    // a move whose thrower never got there shows anyway
  static constexpr float kRejoinPauseSeconds = 1;  // between two tries to come back
  static constexpr int kMaxRejoins = 3;            // in one match: a link that keeps breaking is lost
  // A resume's repeats (the glass, the last verdicts) come right behind its answer, but over a
  // jittery path they can straggle over a few frames: the duel takes up its throws after this.
  static constexpr float kResumeSettleSeconds = 0.5f;

  void onCreate() override;
  void onFrame() override;

  bool Find() override;
  bool looking() const override;
  void dressOpponent() override;
  std::string finishNote() const override { return finishNote_; }

  bool judges() const override {
    return phase_ == Phase::Playing || phase_ == Phase::Rejoining || phase_ == Phase::Finishing;
  }
  void barArmed() override;
  void tapped(bool claimHit) override;
  std::optional<bool> verdict() const override;
  std::optional<bool> takeOpponentThrow() override;
  void throwerReady(bool iAmPlayer) override;

  static void describe(TypeBuilder<OnlineDuel>& t);

 private:
  enum class Phase { Idle, Greeting, Queued, Playing, Rejoining, Finishing };
  struct GlassMove {
    bool player;  // the player's side moves it
    int position;
    double since;
  };

  void connect();
  void send(const online::Message& m);
  bool rejoining();
  void tryRejoin();
  void resumed(const online::Matched& m);
  void catchUp();
  void receive(const online::Message& m);
  void matched(const online::Matched& m);
  void glassMoved(int position);
  void finished(const online::Finish& f);
  void lost(const std::string& why);
  void showMoves();
  void decideNow(bool playerWon);
  void note(const std::string& text);
  void forgetMatch();
  void keepOwnLevel();
  std::string clientId();
  double secondsNow() const { return time().unscaledTime; }

  std::unique_ptr<MessageLink> link_;
  Phase phase_ = Phase::Idle;
  double findStarted_ = 0;
  online::Matched match_;
  int nextThrow_ = 0;  // the number of the player's next throw
  double armedAt_ = 0;
  float armedSpeed_ = 1;  // the swing's speed since the bar armed
  float swingFrom_ = 0;   // where the swing stands when the bar next arms, in seconds of its clip
  int lastTap_ = -1;
  int nextOpponentThrow_ = 0;  // the number of the other side's next throw
  bool resuming_ = false;      // a resume was asked for; cleared after the frame its answer came in
  bool armedOpen_ = false;     // the bar armed and not tapped yet
  std::map<int, bool> verdicts_;
  int lastVerdict_ = -1;              // the highest throw of the player's the server has judged
  std::map<int, float> swingBefore_;  // where the swing stood before each tap of this match
  double rejoinStarted_ = 0, retryAt_ = 0, resumedAt_ = 0;
  int rejoins_ = 0;
  bool rejoinWelcomed_ = false;  // the server answered this try: a close now means no match there
  bool caughtUp_ = true;         // after a resume: throws made again once its answer is in
  std::deque<bool> opponentThrows_;
  std::deque<GlassMove> glassMoves_;
  int serverPosition_ = 0;  // the last glass position the server sent, the player's lead
  int ready_[2] = {0, 0};   // throwers at their move before it came, by side (0: the opponent)
  int early_[2] = {0, 0};   // moves shown before their thrower got there, by side
  double lastPing_ = 0;
  double finishedAt_ = 0;
  int finishWinner_ = -1;
  int ownLevel_ = 0;            // the player's level index when matched
  bool giveLevelBack_ = false;  // the match's level was spawned in place of it
  std::string finishNote_;
};

}  // namespace rd
