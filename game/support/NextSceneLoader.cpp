/*
 * Starts a coroutine on the first frame that waits, then requests the load. openSceneIndex is read
 * after the wait, so a change made meanwhile counts.
 */
#include "game/support/NextSceneLoader.h"

#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

void NextSceneLoader::onFirstFrame() { start(CallNextScene()); }

Routine NextSceneLoader::CallNextScene() {
  co_await waitSeconds(waitDelay);
  runtime().requestSceneLoad(openSceneIndex);
}

void NextSceneLoader::describe(TypeBuilder<NextSceneLoader>& t) {
  RD_FIELDS(NextSceneLoader, openSceneIndex, waitDelay);
}

RD_COMPONENT(NextSceneLoader)

}  // namespace rd
