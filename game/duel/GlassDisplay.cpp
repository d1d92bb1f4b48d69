#include "game/duel/GlassDisplay.h"

#include <string>

#include "game/duel/AnimatorController.h"
#include "game/duel/BarController.h"
#include "game/duel/DuelSides.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/GlassPositioner.h"
#include "game/duel/PersonDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/flow/CanvasManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "platform/animation/tween.h"
#include "platform/audio/audio.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"

namespace rd {
namespace {

GlassPositioner* slotWithIndex(const std::vector<Ref<GlassPositioner>>& list, int index) {
  for (const Ref<GlassPositioner>& s : list)
    if (s && s->myPositionIndex == index) return s.get();
  return nullptr;
}

}  // namespace

void GlassDisplay::onCreate() { _rb = object().get<RigidBody>(); }

void GlassDisplay::onFirstFrame() {
  LevelManager* lm = instanceOf<LevelManager>(runtime()).get();
  if (!lm) return;
  lm->objectList.push_back(&object());
  if (PlayerDisplay* p = levelPlayer(runtime())) _player = p;
  if (PersonDisplay* p = levelPerson(runtime())) _person = p;
  // A new level's score starts where its glass stands, not where the last level's marker stopped.
  if (GlassPositioner* ui = hudSlot()) {
    Object& marker = *instanceOf<CanvasManager>(runtime())->collectImage;
    marker.setPosition({ui->object().position().x, marker.position().y, marker.position().z});
  }
}

void GlassDisplay::onFrame() {
  if (input().keyPressed(Key::G)) start(Throw());
}

AnimatorController* GlassDisplay::rigOf(bool iAmPlayer) const {
  return sideOf(iAmPlayer, _player.get(), _person.get()).rig;
}

// ---- the track ----

void GlassDisplay::Movement(bool iAmPlayer, std::vector<Ref<GlassPositioner>> list,
                            Ref<AnimatorController> _controller) {
  if (moving) {
    if (_controller) start(_controller->AgainGlass(iAmPlayer, std::move(list)));
    return;
  }
  start(Move(iAmPlayer, std::move(list), _controller));
}

Routine GlassDisplay::Move(bool iAmPlayer, std::vector<Ref<GlassPositioner>> list,
                           Ref<AnimatorController> /*_controller*/) {  // the retry uses it, not the move
  moving = true;
  myPositionIndex += iAmPlayer ? 1 : -1;
  GlassPositioner* target = slotWithIndex(list, myPositionIndex);
  if (!target) {
    posList = std::move(list);
    // The leading side's colour: the opponent's at 0 or below.
    Color leader = sideOf(myPositionIndex > 0, _player.get(), _person.get()).color;
    start(GoZero(iAmPlayer, leader));
    co_return;  // moving stays set: the duel is decided
  }
  Vec3 slotPosition = target->object().position();
  moveHudMarker();
  playSound(runtime(), "slide", 1, iAmPlayer ? 1.0f : 0.94f);
  if (instanceOf<LevelManager>(runtime()) && instanceOf<LevelManager>(runtime())->glassMode) {
    TweenRef hop = jumpTo(&object(), slotPosition, 0.1f, 1, 1);
    hop->setEase(Ease::Linear);
    co_await waitFor(hop);
  }
  co_await waitSeconds(0.25f);
  if (AnimatorController* rig = rigOf(iAmPlayer)) rig->takeGlass = false;
  if (iAmPlayer && _player) start(_player->HandWaitPos());
  if (!iAmPlayer && _person) start(_person->HandWaitPos(false));
  co_await waitSeconds(0.1f);
  moving = false;
}

// The HUD's UI slot for the glass's index; none when the HUD has no marker or no slot for it, and
// then the marker stays where it is.
GlassPositioner* GlassDisplay::hudSlot() const {
  CanvasManager* hud = instanceOf<CanvasManager>(runtime()).get();
  if (!hud || !hud->collectImage) return nullptr;
  return slotWithIndex(hud->glassPosListForUi, myPositionIndex);
}

void GlassDisplay::moveHudMarker() {
  if (GlassPositioner* ui = hudSlot())
    moveAxisTo(instanceOf<CanvasManager>(runtime())->collectImage.get(), 0, ui->object().position().x, 1);
}

Routine GlassDisplay::GoZero(bool iAmPlayer, Color color) {
  // Without a zero slot the glass is taken where it stands.
  GlassPositioner* zero = slotWithIndex(posList, 0);
  if (zero) moveTo(&object(), zero->object().position(), zero->duration);
  playSound(runtime(), "slide", 1, 0.85f);
  co_await waitSeconds(0.25f);
  log("Pos List" + std::to_string(posList.size()));
  zero = slotWithIndex(posList, 0);
  if (zero)
    for (const Ref<GlassPositioner>& slot : posList)
      if (slot) slot->GoFinal(&zero->object(), color);
  co_await waitSeconds(1.25f);
  TakeGlass(iAmPlayer);
}

// ---- the finale ----

void GlassDisplay::TakeGlass(bool iAmPlayer) {
  if (AnimatorController* rig = rigOf(iAmPlayer)) start(rig->GoGlass());
}

void GlassDisplay::FinalAction(bool iAmPlayer) {
  if (AnimatorController* rig = rigOf(iAmPlayer)) rig->GoFinalPosForThrow();
}

Routine GlassDisplay::SendWater(bool iAmPlayer) {
  if (AnimatorController* rig = rigOf(iAmPlayer))
    co_await waitFor(start(rig->IKPosController(rig->finalPos, false, false, 0.35f, 0.2f)));
  co_await pourOut(iAmPlayer);
}

// The water leaves the glass: the water body shrinks, the splash stays behind in the world, the duel
// is decided and the empty glass drops a second later.
Routine GlassDisplay::pourOut(bool iAmPlayer) {
  if (myWater) scaleTo(myWater.get(), {}, 1);
  co_await waitSeconds(0.15f);
  if (waterVfx) {
    waterVfx->setActive(true);
    // Left behind in the world, out of the level's hierarchy: the level still owns it.
    if (LevelManager* lm = instanceOf<LevelManager>(runtime()).get()) lm->objectList.push_back(waterVfx);
    waterVfx->setParent(nullptr);
  }
  playSound(runtime(), "splash");
  LevelCheck(iAmPlayer);
  start(DropMe(iAmPlayer));
  co_await waitSeconds(0.25f);
}

void GlassDisplay::LevelCheck(bool iAmPlayer) {
  AnimatorController* winner = rigOf(iAmPlayer);
  AnimatorController* loser = rigOf(!iAmPlayer);
  if (!iAmPlayer && instanceOf<GameManager>(runtime())) instanceOf<GameManager>(runtime())->LevelFail();
  if (loser) loser->SadMovement();
  if (winner) winner->AfterThrow(iAmPlayer);
  BarController* bar = _player && _player->_area ? _player->_area->bar.get() : nullptr;
  if (bar) start(bar->Closed(iAmPlayer));
}

Routine GlassDisplay::DropMe(bool /*iAmPlayer*/) {  // either side's glass drops alike
  co_await waitSeconds(1);
  object().setParent(nullptr);
  if (Collider* box = object().get<BoxCollider>()) box->setEnabled(false);
  if (_rb) {
    _rb->setVelocity({});
    _rb->setKinematic(false);
  }
}

Routine GlassDisplay::Throw() {
  if (!waterVfx || !waterVfx->parent()) co_return;  // the water is gone already
  LevelManager* lm = instanceOf<LevelManager>(runtime()).get();
  if (!lm) co_return;
  if (PlayerDisplay* p = levelPlayer(runtime())) _player = p;
  _area = object().parent() ? object().parent()->getInParents<GameAreaDisplay>() : nullptr;
  if (_area) posList = _area->positionsList;
  if (lm->testGlassPos) object().setParent(lm->testGlassPos.get());
  localMoveTo(&object(), {}, 0.2f);
  co_await waitFor(localRotateTo(&object(), {}, 0.2f, RotateMode::Shortest));
  co_await pourOut(true);
}

void GlassDisplay::describe(TypeBuilder<GlassDisplay>& t) {
  RD_FIELDS(GlassDisplay, myPositionIndex, _player, _person, waterVfx, myWater, _rb, moving, _area, posList)
      .op("FinalAction", &GlassDisplay::FinalAction);
}

RD_COMPONENT(GlassDisplay)

}  // namespace rd
