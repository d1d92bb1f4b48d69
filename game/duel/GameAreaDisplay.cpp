#include "game/duel/GameAreaDisplay.h"

#include "game/duel/BarController.h"
#include "game/duel/DuelSides.h"
#include "game/duel/GlassDisplay.h"
#include "game/duel/GlassPositioner.h"
#include "game/duel/GlassTrack.h"
#include "game/duel/MarkFadeOut.h"
#include "game/duel/PersonDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/duel/RingDisplay.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/RemoteMatch.h"
#include "platform/animation/tween.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace rd {
namespace {

// The bar rides on the camera rig: the main camera's first child's first child.
Object* barMount(Runtime& rt) {
  Camera* cam = Camera::main(rt);
  if (!cam) return nullptr;
  Object* rig = cam->object().child(0);
  return rig ? rig->child(0) : nullptr;
}

}  // namespace

void GameAreaDisplay::onCreate() {
  // The level's track owns the slots (a list set by content is kept); the HUD shows the same track.
  if (positionsList.empty())
    if (GlassTrack* track = object().getInChildren<GlassTrack>(true)) positionsList = track->slots();
  showTrackOnHud(runtime(), positionsList);
}

void GameAreaDisplay::onFirstFrame() { Behaviour::start(SetObject()); }

Routine GameAreaDisplay::SetObject() {
  if (instanceOf<LevelManager>(runtime())) instanceOf<LevelManager>(runtime())->_area = this;
  co_await waitSeconds(0.2f);
  if (PlayerDisplay* p = levelPlayer(runtime())) _player = p;
  if (PersonDisplay* p = levelPerson(runtime())) _person = p;
  if (bar) {
    Object& b = bar->object();
    if (Object* mount = barMount(runtime())) {
      // The bar leaves the level here, long before its own set-up at the first arming: a level that
      // ends in between must still take it along.
      if (LevelManager* lm = instanceOf<LevelManager>(runtime()).get()) lm->objectList.push_back(&b);
      b.setParent(mount);
      b.setLocalPosition({});
      b.setLocalEulerAngles({});
    }
    barStartScale = b.localScale();
  }
  while (!GameManager::running(runtime())) co_await waitSeconds(0.2f);
  Behaviour::start(CallBar());
}

Routine GameAreaDisplay::CallBar() {
  if (barActived) co_return;
  barActived = true;
  while (_player && _player->wait) co_await waitSeconds(0.2f);
  if (!start) {
    co_await waitSeconds(1);
  } else {
    auto ringSpeed = [this] {
      RingDisplay* ring = _player ? _player->myRing.get() : nullptr;
      return ring && ring->_rigidBody ? ring->_rigidBody->velocity().length() : 0.0f;
    };
    while (ringSpeed() > 0.15f) co_await waitSeconds(0.1f);
  }
  if (!_player || !bar) co_return;  // the level is going away
  _player->TakeRing();
  if (!start) {
    start = true;
    co_await waitSeconds(0.5f);
    if (!_player || !bar) co_return;
    Object& b = bar->object();
    b.setPosition(b.position() + Vec3::up() * 3);
    b.setLocalScale({});
    b.setActive(true);
    _player->shooting = true;
    if (_person) _person->shooting = true;
    scaleTo(&b, barStartScale, 1)->setEase(Ease::Linear);
    TweenRef drop = moveAxisTo(&b, 1, b.position().y - 3, 1);
    drop->setEase(Ease::Linear);
    co_await waitFor(drop);
  } else {
    co_await waitSeconds(1);
    if (_person) _person->shooting = true;
    if (_player) _player->shooting = true;
  }
  if (bar) bar->arm();
  barActived = false;
}

void GameAreaDisplay::GlassMovement(bool iAmPlayer, Ref<AnimatorController> _controller) {
  if (_glass) _glass->Movement(iAmPlayer, positionsList, _controller);
}

bool GameAreaDisplay::glassBusy() const { return _glass && _glass->moving; }

Routine GameAreaDisplay::moveGlassAfterHit(bool iAmPlayer, Ref<AnimatorController> rig, float settle,
                                           float delay) {
  co_await waitSeconds(settle);
  // Against a person the glass moves as the match says, in its order, once this thrower is here.
  if (RemoteMatch* match = RemoteMatch::judging(runtime())) {
    match->throwerReady(iAmPlayer);
    co_return;
  }
  while (glassBusy()) co_await nextPhysicsStep();
  co_await waitSeconds(delay);
  GlassMovement(iAmPlayer, rig);
}

void GameAreaDisplay::describe(TypeBuilder<GameAreaDisplay>& t) {
  RD_FIELDS(GameAreaDisplay, playerPerfectPos, enemyPerfectPos, glassPosition, glassPositionForEnemy, bar,
            barStartScale, positionsList, _glass, _player, _person, mark, playerRing, barActived, start);
}

RD_COMPONENT(GameAreaDisplay)

}  // namespace rd
