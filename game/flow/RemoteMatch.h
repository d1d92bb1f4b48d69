// RemoteMatch — the seam through which a match against a person elsewhere (an online match,
// game/online) reaches the lobby and the duel, which know nothing of the network. Its behaviour
// derives from this class and claims its runtime's instance (instanceOf<RemoteMatch>); the lobby
// asks it to find a person, the duel asks it to judge. While it is absent, switched off or judging nothing,
// every caller plays as it always has, to the frame.
//
// While it judges (judging(rt) is not null): the player's bar arming and taps are told to it and its
// verdict decides each of the player's throws; the opponent throws when it says so, hit or miss as
// it says; the glass moves as it says, in its order, each move once the thrower has got there; the
// finish is its too. When it stops judging (the link is lost) the duel goes on by itself from where
// it stands.
#pragma once

#include <optional>
#include <string>

#include "game/flow/Singleton.h"
#include "platform/core/behaviour.h"

namespace rd {

class RemoteMatch : public Behaviour {
 public:
  // The match judging rt's current duel, or null: the duel judges itself.
  static RemoteMatch* judging(Runtime& rt) {
    RemoteMatch* m = instanceOf<RemoteMatch>(rt).get();
    return m && m->judges() ? m : nullptr;
  }

  // ---- the lobby ----
  // Starts looking for a person; false when online play is off or there is no server to ask.
  virtual bool Find() = 0;
  // Still looking (connecting, queued, within the time limit); false once matched or given up.
  virtual bool looking() const = 0;
  // Puts the opponent's nickname and flag over the current level's opponent, when matched.
  virtual void dressOpponent() = 0;
  // Why the last match ended when that is not the glass ("" otherwise), for the winner panel.
  virtual std::string finishNote() const = 0;

  // ---- the duel ----
  virtual bool judges() const = 0;
  // The player's bar opened for a tap.
  virtual void barArmed() = 0;
  // The player tapped; claimHit is the bar's own reading of the tap.
  virtual void tapped(bool claimHit) = 0;
  // The verdict on the player's last tap, once it has come.
  virtual std::optional<bool> verdict() const = 0;
  // The next throw of the person over there (hit or miss), once one has come; taken once.
  virtual std::optional<bool> takeOpponentThrow() = 0;
  // A side's hit has reached the point where the glass would move: its move may now be shown.
  virtual void throwerReady(bool iAmPlayer) = 0;
};

}  // namespace rd
