// OnlineDuel.cpp — the duel against a person through the match server: finding them, the link, the duel's
// moves.
//
// Index of this file:
//   [SECTION] Helpers
//   [SECTION] Finding a person
//   [SECTION] The link
//   [SECTION] The duel
//   [SECTION] Coming back
#include "game/online/OnlineDuel.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <variant>

#include "game/duel/AnimatorController.h"
#include "game/duel/BarController.h"
#include "game/duel/DuelSides.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/GlassDisplay.h"
#include "game/duel/NeedleSwing.h"
#include "game/duel/PersonDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SettingsPanel.h"
#include "game/flow/Singleton.h"
#include "game/lobby/FlagChoose.h"
#include "game/lobby/IoCanvasManager.h"
#include "game/lobby/PlayerProfile.h"
#include "platform/animation/animation.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rd {

namespace {

// A finish the glass brought that the local duel has not reached in this long (a lost message, a
// move that never showed) is decided as the server said.
constexpr double kFinishGraceSeconds = 8;

// [SECTION] Helpers
GameAreaDisplay* arena(Runtime& rt) {
  LevelManager* levels = instanceOf<LevelManager>(rt).get();
  return levels ? levels->_area.get() : nullptr;
}

FlagChoose* opponentFlag(Runtime& rt) {
  LevelManager* levels = instanceOf<LevelManager>(rt).get();
  return levels && levels->person ? levels->person->getInChildren<FlagChoose>(true) : nullptr;
}

int flagCount(Runtime& rt) {
  IoCanvasManager* lobby = instanceOf<IoCanvasManager>(rt).get();
  return lobby ? int(lobby->flagsImageList.size()) : 0;
}

}  // namespace

void OnlineDuel::onCreate() { claimInstance(static_cast<RemoteMatch&>(*this)); }

// [SECTION] Finding a person

bool OnlineDuel::Find() {
  finishNote_.clear();
  Runtime& rt = runtime();
  if (instanceOf<RemoteMatch>(rt).get() != this || !SettingsPanel::onlineOn(rt) || !rt.network() ||
      !arena(rt))
    return false;
  if (phase_ != Phase::Idle) return false;
  if (!link_ || link_->state() == LinkState::Closed) connect();
  // A match this game was in when it last stopped is taken up again, if the server still holds it.
  const std::string stored = prefs().getString(kMatchKey), token = prefs().getString(kTokenKey);
  resuming_ = !stored.empty() && !token.empty();
  if (resuming_)
    send(online::Resume{stored, token});
  else
    send(online::Queue{});
  phase_ = Phase::Greeting;
  findStarted_ = secondsNow();
  lastAgainstPerson = false;
  lastOpponentNick.clear();
  log("Online: looking for an opponent at " + SettingsPanel::serverAddress(rt));
  return true;
}

bool OnlineDuel::looking() const {
  return (phase_ == Phase::Greeting || phase_ == Phase::Queued) && secondsNow() - findStarted_ < findSeconds;
}

std::string OnlineDuel::clientId() {
  std::string id = prefs().getString(kClientIdKey);
  if (online::validClientId(id)) return id;
  // Random, not from the game's seeded numbers: two copies of the game with one seed are two people.
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device entropy;
  id.clear();
  for (int i = 0; i < 16; ++i) id += kChars[entropy() % (sizeof kChars - 1)];
  prefs().setString(kClientIdKey, id);
  return id;
}

void OnlineDuel::dressOpponent() {
  FlagChoose* flag = opponentFlag(runtime());
  if (!judges() || !flag) return;
  flag->randomize = false;
  flag->yourNick = match_.nick;
  if (match_.flag >= 0 && match_.flag < int(flag->flagList.size())) {
    flag->flagIndex = match_.flag;
    if (flag->_sprite) flag->_sprite->sprite = flag->flagList[size_t(match_.flag)];
  }
  if (flag->nickText) flag->nickText->text = match_.nick;
}

// [SECTION] The link

// A new link to the server, and the hello that opens every conversation.
void OnlineDuel::connect() {
  Runtime& rt = runtime();
  link_ = rt.network()->open(SettingsPanel::serverAddress(rt));
  online::Hello hello;
  hello.v = version;
  hello.id = clientId();
  PlayerProfile me = PlayerProfile::load(prefs(), flagCount(rt));
  hello.nick = me.nickname;
  hello.flag = me.flag;
  LevelManager* levels = instanceOf<LevelManager>(rt).get();
  hello.level = levels ? levels->level + 1 : 1;
  send(hello);
}

void OnlineDuel::send(const online::Message& m) {
  if (link_) link_->send(online::encode(m));
}

void OnlineDuel::onFrame() {
  if (giveLevelBack_ && !judges() && !GameManager::running(runtime())) {
    giveLevelBack_ = false;
    keepOwnLevel();
  }
  if (!link_) return;
  while (std::optional<std::string> text = link_ ? link_->receive() : std::nullopt) {
    online::Decoded in = online::decodeFromServer(*text);
    if (!in.ok()) {
      log("Online: the server said something this game cannot read (" + in.error + ")");
      continue;
    }
    receive(*in.message);
  }
  if (link_ && link_->state() == LinkState::Closed) {
    if (!rejoining()) return lost(link_->closeReason());
    link_.reset();
  }
  if (phase_ == Phase::Rejoining && secondsNow() - rejoinStarted_ > rejoinSeconds)
    return lost("no way back to the match within " + std::to_string(int(rejoinSeconds)) + " s");
  if (phase_ == Phase::Rejoining && !link_ && secondsNow() >= retryAt_) tryRejoin();
  if ((phase_ == Phase::Greeting || phase_ == Phase::Queued) && !looking()) {
    log("Online: nobody to play in time; the game's own opponent plays");
    send(online::Leave{});
    phase_ = Phase::Idle;
  }
  // What a resume repeats comes at once with its answer, in the messages of one frame (at a
  // start); after a broken link, within kResumeSettleSeconds.
  if (phase_ == Phase::Playing && !caughtUp_ && secondsNow() - resumedAt_ > kResumeSettleSeconds) catchUp();
  if (phase_ == Phase::Playing && caughtUp_) resuming_ = false;
  if (!judges()) return;
  showMoves();
  if (phase_ == Phase::Playing && secondsNow() - lastPing_ > kPingSeconds) {
    lastPing_ = secondsNow();
    send(online::Ping{secondsNow() * 1000});
  }
  if (phase_ == Phase::Finishing && !GameManager::running(runtime())) phase_ = Phase::Idle;
  if (phase_ == Phase::Finishing && glassMoves_.empty() && secondsNow() - finishedAt_ > kFinishGraceSeconds)
    decideNow(match_.side == finishWinner_);
}

void OnlineDuel::receive(const online::Message& m) {
  if (auto* r = std::get_if<online::Refused>(&m)) {
    log("Online: refused by the server: " + r->reason);
    phase_ = Phase::Idle;
  } else if (std::holds_alternative<online::Welcome>(m)) {
    if (phase_ == Phase::Greeting) phase_ = Phase::Queued;
    if (phase_ == Phase::Rejoining) rejoinWelcomed_ = true;
  } else if (auto* matchedMessage = std::get_if<online::Matched>(&m)) {
    matched(*matchedMessage);
  } else if (auto* t = std::get_if<online::Throw>(&m)) {
    if (!judges()) return;
    if (t->side == match_.side) {
      verdicts_[t->n] = t->hit;
      lastVerdict_ = std::max(lastVerdict_, t->n);
      nextThrow_ = std::max(nextThrow_, t->n + 1);
    } else if (t->n >= nextOpponentThrow_) {
      nextOpponentThrow_ = t->n + 1;
      // A resumed match repeats the last verdicts: that throw is behind us, not to be thrown.
      if (!resuming_) opponentThrows_.push_back(t->hit);
    }
  } else if (auto* g = std::get_if<online::Glass>(&m)) {
    glassMoved(g->position);
  } else if (auto* f = std::get_if<online::Finish>(&m)) {
    finished(*f);
  } else if (auto* a = std::get_if<online::Away>(&m)) {
    log("Online: the opponent is away; back within " + std::to_string(a->grace) + " s or you win");
    note("OPPONENT AWAY");
  } else if (std::holds_alternative<online::Back>(m)) {
    log("Online: the opponent is back");
    note("");
  }
}

void OnlineDuel::matched(const online::Matched& m) {
  if (phase_ == Phase::Rejoining) return resumed(m);
  if (phase_ != Phase::Queued && phase_ != Phase::Greeting) {
    send(online::Leave{});  // found after we gave up: the duel is already the game's own
    return;
  }
  match_ = m;
  phase_ = Phase::Playing;
  prefs().setString(kMatchKey, m.match);
  prefs().setString(kTokenKey, m.token);
  nextThrow_ = 0;
  nextOpponentThrow_ = 0;
  lastTap_ = -1;
  armedOpen_ = false;
  verdicts_.clear();
  lastVerdict_ = -1;
  swingBefore_.clear();
  rejoins_ = 0;
  caughtUp_ = true;
  opponentThrows_.clear();
  glassMoves_.clear();
  serverPosition_ = 0;
  ready_[0] = ready_[1] = early_[0] = early_[1] = 0;
  swingFrom_ = 0;
  lastOpponentNick = m.nick;
  log(std::string(resuming_ ? "Online: resumed the match with " : "Online: matched with ") + m.nick +
      " on level " + std::to_string(m.level) + " as side " + std::to_string(m.side));
  LevelManager* levels = instanceOf<LevelManager>(runtime()).get();
  ownLevel_ = levels ? levels->level : 0;
  if (levels && levels->level + 1 != m.level && m.level >= 1) {
    giveLevelBack_ = true;
    levels->level = m.level - 1;
    levels->SetLevel();
  }
  dressOpponent();
}

// [SECTION] The duel

// The server judges a tap by the needle's arithmetic from where it reckons the swing stood when
// the bar armed, at the speed the server's lead gives: the bar is put there, so that the player
// sees the needle the server judges.
void OnlineDuel::barArmed() {
  if (phase_ != Phase::Playing && phase_ != Phase::Rejoining) return;
  GameAreaDisplay* area = arena(runtime());
  Animator* stick = area && area->bar ? area->bar->_animator.get() : nullptr;
  if (stick) {
    const float loop = 2 * kSwingHalfSeconds;
    float to = std::fmod(swingFrom_ - std::fmod(stick->stateTime(), loop) + loop, loop);
    stick->speed = 1;
    stick->advance(to);
    const BarController& bar = *area->bar;
    stick->speed = armedSpeed_ = BarController::swingSpeed(serverPosition_, bar.startSpeed, bar.speedRate);
  }
  armedAt_ = time().time;
  armedOpen_ = true;
  // The glass this swing's speed came from, as the server counts it (it may be on its way here).
  // Away from the server the arming is told once back (catchUp).
  if (phase_ == Phase::Playing && caughtUp_)
    send(online::Armed{nextThrow_, match_.side == 0 ? serverPosition_ : -serverPosition_});
}

void OnlineDuel::tapped(bool claimHit) {
  if (phase_ != Phase::Playing && phase_ != Phase::Rejoining) return;
  PlayerDisplay* player = levelPlayer(runtime());
  const double elapsed = time().time - armedAt_ + (player ? player->touchLead() : 0.0f);
  swingBefore_[nextThrow_] = swingFrom_;
  // Where the needle stopped: the next swing resumes there, on both ends.
  swingFrom_ = float(std::fmod(swingFrom_ + elapsed * armedSpeed_, 2.0 * kSwingHalfSeconds));
  lastTap_ = nextThrow_++;
  armedOpen_ = false;
  // Away from the server the tap is lost: the server never judges it (catchUp).
  if (phase_ == Phase::Playing && caughtUp_) send(online::Tap{lastTap_, claimHit, elapsed * 1000});
}

std::optional<bool> OnlineDuel::verdict() const {
  auto it = verdicts_.find(lastTap_);
  return it == verdicts_.end() ? std::nullopt : std::optional<bool>(it->second);
}

std::optional<bool> OnlineDuel::takeOpponentThrow() {
  if (opponentThrows_.empty()) return std::nullopt;
  bool hit = opponentThrows_.front();
  opponentThrows_.pop_front();
  return hit;
}

void OnlineDuel::glassMoved(int position) {
  if (!judges()) return;
  const int lead = match_.side == 0 ? position : -position;
  // A resume repeats where the glass stands: no move, unless it moved while this game was away.
  if (resuming_ && lead == serverPosition_) return;
  log("Online glass " + std::to_string(position));
  // One move per slot, as the duel shows them; a jump (a resumed match) is shown slot by slot.
  for (; serverPosition_ != lead; serverPosition_ += lead > serverPosition_ ? 1 : -1)
    glassMoves_.push_back(
        {lead > serverPosition_, serverPosition_ + (lead > serverPosition_ ? 1 : -1), secondsNow()});
}

void OnlineDuel::throwerReady(bool iAmPlayer) {
  int side = iAmPlayer ? 1 : 0;
  if (early_[side] > 0)
    --early_[side];
  else
    ++ready_[side];
}

// Shows the server's glass moves in its order, each once the glass is free and its thrower has got
// to it (or it has waited too long: a thrower that never gets there must not hold the duel up).
void OnlineDuel::showMoves() {
  GameAreaDisplay* area = arena(runtime());
  if (!area) return;
  while (!glassMoves_.empty() && !area->glassBusy()) {
    const GlassMove& move = glassMoves_.front();
    int side = move.player ? 1 : 0;
    if (ready_[side] > 0)
      --ready_[side];
    else if (secondsNow() - move.since > kLateGlassSeconds)
      ++early_[side];
    else
      return;
    DuelSide mover = sideOf(move.player, area->_player.get(), area->_person.get());
    area->GlassMovement(move.player, mover.rig);
    glassMoves_.pop_front();
  }
}

void OnlineDuel::finished(const online::Finish& f) {
  if (!judges()) return;
  log(std::string("Online finish: winner ") + std::to_string(f.winner) + " (" + online::reasonName(f.reason) +
      ")");
  note("");
  if (f.reason == online::FinishReason::Shutdown || f.winner < 0) return lost("the server is stopping");
  lastAgainstPerson = true;
  finishWinner_ = f.winner;
  forgetMatch();
  const bool playerWon = f.winner == match_.side;
  finishNote_ = f.message;  // the server's line for this player: their rating's change
  if (f.reason == online::FinishReason::Glass) {
    phase_ = Phase::Finishing;  // the last glass moves still show; they end the duel
    finishedAt_ = secondsNow();
    return;
  }
  std::string why =
      f.reason == online::FinishReason::Left ? (playerWon ? "opponent left" : "you left") : "time ran out";
  finishNote_ = f.message.empty() ? why : why + ", " + f.message;
  decideNow(playerWon);
}

// Ends the duel as the server decided it, where the glass stands: the loser turns sad, the winner
// cheers, and the level completes or fails as a glass finish would.
void OnlineDuel::decideNow(bool playerWon) {
  phase_ = Phase::Idle;
  glassMoves_.clear();
  GameAreaDisplay* area = arena(runtime());
  GlassDisplay* glass = area ? area->_glass.get() : nullptr;
  if (!glass || !GameManager::running(runtime())) return;
  glass->moving = true;  // the track is over: no more moves
  if (area->bar) area->bar->working = false;
  glass->LevelCheck(playerWon);
}

// [SECTION] Coming back

// The link broke: true while the match may still be taken up on a new one (it just broke, or the
// tries go on), false when the server is lost.
bool OnlineDuel::rejoining() {
  if (phase_ == Phase::Playing && rejoins_ < kMaxRejoins) {
    log("Online: the link to the match broke (" + link_->closeReason() + "); coming back");
    phase_ = Phase::Rejoining;
    ++rejoins_;
    rejoinStarted_ = retryAt_ = secondsNow();
    return true;
  }
  // The server answered this try and then closed: it holds no such match any more.
  return phase_ == Phase::Rejoining && !rejoinWelcomed_;
}

void OnlineDuel::tryRejoin() {
  retryAt_ = secondsNow() + kRejoinPauseSeconds;
  rejoinWelcomed_ = false;
  connect();
  send(online::Resume{match_.match, match_.token});
}

// The server's answer to a resume: the same match; the glass where it stands and each side's last
// verdict follow. The duel here goes on from where it stood.
void OnlineDuel::resumed(const online::Matched& m) {
  if (m.match != match_.match) return lost("the server resumed another match");
  log("Online: back in the match with " + m.nick);
  phase_ = Phase::Playing;
  resuming_ = true;
  caughtUp_ = false;
  resumedAt_ = secondsNow();
  note("");
}

// Once the resume's repeats are in: a tap the server never judged is thrown again under its number,
// from where the swing stood before it (at the bar's next opening, or now if it is open), and an
// arming the server forgot is made again.
void OnlineDuel::catchUp() {
  caughtUp_ = true;
  const int next = lastVerdict_ + 1;
  if (nextThrow_ > next) {
    log("Online: throw " + std::to_string(next) + " never reached the server; it is thrown again");
    nextThrow_ = next;
    if (auto it = swingBefore_.find(next); it != swingBefore_.end()) swingFrom_ = it->second;
    lastTap_ = -1;
  }
  if (armedOpen_) barArmed();
}

void OnlineDuel::lost(const std::string& why) {
  link_.reset();
  // After the finish the duel only shows the moves that brought it: they need no server.
  if (phase_ == Phase::Finishing) return;
  // Played on here, the match is over for this game: a later start must not take it up.
  forgetMatch();
  if (judges())
    log("Online: lost the match server (" + why + "); the game's own opponent plays on");
  else if (phase_ != Phase::Idle)
    log("Online: no match server (" + why + "); the game's own opponent plays");
  phase_ = Phase::Idle;
  glassMoves_.clear();
  note("");
}

// A match on a lower level than the player's own never lowers their progress: once its duel is over
// (its result told as the level it was) the level is theirs again; retry plays it, next moves on.
void OnlineDuel::keepOwnLevel() {
  if (LevelManager* levels = instanceOf<LevelManager>(runtime()).get())
    levels->level = std::max(levels->level, ownLevel_);
}

void OnlineDuel::forgetMatch() {
  prefs().setString(kMatchKey, "");
  prefs().setString(kTokenKey, "");
}

void OnlineDuel::note(const std::string& text) {
  if (!noteText) return;
  noteText->text = text;
  noteText->object().setActive(!text.empty());
}

void OnlineDuel::describe(TypeBuilder<OnlineDuel>& t) {
  RD_FIELDS(OnlineDuel, findSeconds, rejoinSeconds, version, noteText);
}

RD_COMPONENT(OnlineDuel)

}  // namespace rd
