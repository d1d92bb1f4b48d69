#include "game/runner/RunnerSetupManager.h"

#include "platform/core/reflect.h"

namespace rd {

Routine RunnerSetupManager::TranslationSpeedCalculation() { co_await waitSeconds(1); }

void RunnerSetupManager::describe(TypeBuilder<RunnerSetupManager>& t) {
  // "type" names the component in content, so the field goes by "runnerType" there.
  t.field("runnerType", &RunnerSetupManager::type)
      .field("levelDuration", &RunnerSetupManager::levelDuration)
      .field("oneSecDistance", &RunnerSetupManager::oneSecDistance)
      .op("TranslationSpeedCalculation", &RunnerSetupManager::TranslationSpeedCalculation);
}

RD_COMPONENT(RunnerSetupManager)

}  // namespace rd
