#include "game/lobby/LobbyLink.h"

#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/RemoteMatch.h"
#include "game/lobby/FlagChoose.h"
#include "game/lobby/IoCanvasManager.h"
#include "platform/core/reflect.h"
#include "platform/render/render.h"

namespace rd {

namespace {

void runAll(const std::vector<UiBinding>& bindings) {
  std::vector<UiBinding> copy = bindings;  // a binding may change this list
  for (const UiBinding& b : copy) b.run();
}

// The side flag of a duel side's scene object (LevelManager::player or ::person).
FlagChoose* sideFlag(const Ref<Object>& side) {
  return side ? side->getInChildren<FlagChoose>(true) : nullptr;
}

void copyFlag(FlagChoose* flag, UiImage* image, UiText* name) {
  // A side without a flag component leaves its image and text unchanged.
  if (!flag) return;
  if (image && flag->_sprite) image->sprite = flag->_sprite->sprite;
  if (name && flag->nickText) name->text = flag->nickText->text;
}

bool waitingForOpponent(Runtime& rt) {
  GameManager* game = instanceOf<GameManager>(rt).get();
  return game && game->waitIOPlayer;
}

}  // namespace

void LobbyLink::Play() {
  if (waiting_) return;
  IoCanvasManager* lobby = instanceOf<IoCanvasManager>(runtime()).get();
  if (!lobby) return Go();
  // With online play on, the dots run while the server looks for a person.
  RemoteMatch* match = instanceOf<RemoteMatch>(runtime()).get();
  const bool online = match && match->Find();
  // Runs on this behaviour; the lobby clears waitIOPlayer at "GO !", which onLateFrame sees.
  waiting_ = bool(start(online ? lobby->WaitingForMatch(match) : lobby->WaitingForOppenent()));
  if (!waiting_) Go();
}

void LobbyLink::onLateFrame() {
  if (waiting_ && !waitingForOpponent(runtime())) {
    waiting_ = false;
    Go();
  }
}

void LobbyLink::Go() {
  if (RemoteMatch* match = instanceOf<RemoteMatch>(runtime()).get()) match->dressOpponent();
  FillVersus();
  runAll(onGo);
}

// A level without two sides (a runner) shows neither the strip nor, at its end, a winner.
void LobbyLink::FillVersus() {
  LevelManager* levels = instanceOf<LevelManager>(runtime()).get();
  FlagChoose* mine = levels ? sideFlag(levels->player) : nullptr;
  FlagChoose* theirs = levels ? sideFlag(levels->person) : nullptr;
  twoSides_ = mine && theirs;
  if (versus) versus->setActive(twoSides_);
  if (!twoSides_) return;
  copyFlag(mine, playerFlagImage.get(), playerNameText.get());
  copyFlag(theirs, opponentFlagImage.get(), opponentNameText.get());
}

void LobbyLink::ShowWinner(bool playerWon) {
  if (!twoSides_) return;
  IoCanvasManager* lobby = instanceOf<IoCanvasManager>(runtime()).get();
  UiImage* flag = (playerWon ? playerFlagImage : opponentFlagImage).get();
  UiText* name = (playerWon ? playerNameText : opponentNameText).get();
  if (!lobby || !name) return;
  lobby->OpenFinishRect(playerWon, name->text, flag);
  // A match that did not end at the glass says why ("Winner: opponent left").
  RemoteMatch* match = instanceOf<RemoteMatch>(runtime()).get();
  std::string why = match ? match->finishNote() : "";
  if (!why.empty() && lobby->finishInfoText) lobby->finishInfoText->text += ": " + why;
}

void LobbyLink::CloseWinner() {
  twoSides_ = false;
  if (versus) versus->setActive(false);
  IoCanvasManager* lobby = instanceOf<IoCanvasManager>(runtime()).get();
  if (!lobby || !lobby->finishRect) return;
  Object& panel = *lobby->finishRect;
  // The next opening fades in from transparent again.
  killTweens(&panel);
  if (auto* group = panel.get<UiCanvasGroup>()) group->alpha = 0;
  panel.setActive(false);
  if (lobby->inGameRect) lobby->inGameRect->setActive(true);
}

void LobbyLink::OpenProfile() {
  IoCanvasManager* lobby = instanceOf<IoCanvasManager>(runtime()).get();
  if (lobby && lobby->startRect) lobby->startRect->setActive(true);
}

void LobbyLink::describe(TypeBuilder<LobbyLink>& t) {
  RD_FIELDS(LobbyLink, onGo, versus, playerFlagImage, playerNameText, opponentFlagImage, opponentNameText)
      .op("Play", &LobbyLink::Play)
      .op("ShowWinner", &LobbyLink::ShowWinner)
      .op("CloseWinner", &LobbyLink::CloseWinner)
      .op("OpenProfile", &LobbyLink::OpenProfile);
}

RD_COMPONENT(LobbyLink)

}  // namespace rd
