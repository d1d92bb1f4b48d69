/*
 * A tap starts a coroutine that waits, then clones and places the effect. Both fields are read
 * after the wait, so the clone uses their values at that moment.
 */
#include "game/support/PlayFX.h"

#include "platform/core/content.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

void PlayFX::onTapped() { start(PlayEffect()); }

Routine PlayFX::PlayEffect() {
  co_await waitSeconds(0.2f);
  if (Object* fx = instantiate(effectToPlay)) {
    fx->setPosition(effectPos);
    fx->setRotation({});
  }
}

void PlayFX::describe(TypeBuilder<PlayFX>& t) { RD_FIELDS(PlayFX, effectToPlay, effectPos); }

RD_COMPONENT(PlayFX)

}  // namespace rd
