// LobbyLink — the game scene's wiring to the lobby HUD, which nothing in the duel calls:
//   * Play (bound to tap-to-play) runs the lobby's waiting sequence and countdown on this
//     behaviour and, at "GO !", runs onGo (the main HUD's own tap-to-play, which starts the game);
//     when a RemoteMatch finds a person (online play), the dots run for as long as it looks and
//     the opponent's side flag takes the person's nickname and flag;
//   * at "GO !" it also fills the versus strip from the side flags of the current level;
//   * ShowWinner(playerWon) (bound to the main finish panel opening with next or retry) opens the
//     lobby's winner panel with the winner's nickname and flag, and why when a match ended
//     otherwise than at the glass; a level without two side flags (a runner) shows neither the
//     strip nor the winner panel;
//   * CloseWinner (bound to the main finish panel's next and retry) hides it again;
//   * OpenProfile (bound to the main menu's name-and-flag button) shows the lobby's start panel.
// It reaches the lobby HUD through its runtime's instanceOf<IoCanvasManager>, never a scene reference: after
// a scene load the lobby HUD on screen is the surviving one, not the one that came with the scene. Without a
// lobby HUD, Play runs onGo at once.
#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"
#include "platform/ui/ui.h"

namespace rd {

class FlagChoose;

class LobbyLink : public Behaviour {
 public:
  std::vector<UiBinding> onGo;  // what "GO !" does
  Ref<Object> versus;           // the strip naming both sides, shown from "GO !" to CloseWinner
  Ref<UiImage> playerFlagImage;
  Ref<UiText> playerNameText;
  Ref<UiImage> opponentFlagImage;
  Ref<UiText> opponentNameText;

  void onLateFrame() override;

  void Play();
  void ShowWinner(bool playerWon);
  void CloseWinner();
  void OpenProfile();

  static void describe(TypeBuilder<LobbyLink>& t);

 private:
  void Go();
  void FillVersus();
  bool waiting_ = false;   // the lobby's waiting sequence runs: a second Play is dropped
  bool twoSides_ = false;  // the running level is a duel: the strip shows, a winner is named
};

}  // namespace rd
