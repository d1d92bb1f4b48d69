#include "game/runner/RunnerSetupManager.h"

namespace rd {

Routine RunnerSetupManager::TranslationSpeedCalculation() { co_await waitSeconds(1); }

void RunnerSetupManager::describe(TypeBuilder<RunnerSetupManager>& t) {
  RD_FIELDS(RunnerSetupManager, type, levelDuration, oneSecDistance)
      .op("TranslationSpeedCalculation", &RunnerSetupManager::TranslationSpeedCalculation);
}

RD_COMPONENT(RunnerSetupManager)

}  // namespace rd
