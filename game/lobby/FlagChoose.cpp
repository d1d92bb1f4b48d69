/*
 * Picks one flag and one nickname, writes them to the sprite and the label, and can then shrink
 * the object away once the game runs. The choice waits for onFirstFrame, so values that
 * ProfileFlag puts into these fields during creation are the ones ChooseFlag reads.
 */
#include "game/lobby/FlagChoose.h"

#include "game/flow/GameManager.h"
#include "platform/animation/tween.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rd {

namespace {}  // namespace

void FlagChoose::onCreate() { _sprite = object().get<SpriteRenderer>(); }

void FlagChoose::onFirstFrame() {
  if (_sprite) _sprite->setEnabled(flagmode);
  start(ChooseFlag());
}

void FlagChoose::onFrame() {
  Object* holder = object().parent();
  Camera* camera = Camera::main(runtime());
  if (holder && camera) holder->lookAt(camera->object().position(), Vec3::up());
}

Routine FlagChoose::ChooseFlag() {
  // Works on local copies, so a random draw leaves flagIndex and yourNick unchanged.
  int flag = flagIndex;
  std::string nick = yourNick;
  if (randomize) {
    flag = random().range(0, int(flagList.size()));
    nick = nickList.empty() ? std::string() : nickList[size_t(random().range(0, int(nickList.size())))];
  }
  // An index outside the list leaves the sprite as it was; the nickname below is still written.
  if (_sprite && flag >= 0 && flag < int(flagList.size())) _sprite->sprite = flagList[size_t(flag)];
  if (nickText) nickText->text = nick;

  while (!GameManager::running(runtime())) co_await waitSeconds(0.35f);
  if (!closeMode) co_return;
  co_await waitSeconds(2);
  co_await waitFor(scaleTo(&object(), {0, 0, 0}, 1));
  object().setActive(false);
}

void FlagChoose::describe(TypeBuilder<FlagChoose>& t) {
  RD_FIELDS(FlagChoose, randomize, _sprite, flagList, flagIndex, nickList, nickText, yourNick, closeMode,
            flagmode)
      .pictureOnly(kFrameCallback);  // the turn towards the camera
}

RD_COMPONENT(FlagChoose)

}  // namespace rd
