// RunnerSetupManager — a runner level's set-up record: the kind of runner it is, and two figures
// held as configuration (nothing reads them; the course and its speeds are scene settings of the
// follower and the runner's motion).
#pragma once

#include <cstdint>

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class RunnerSetupManager : public Behaviour {
 public:
  enum class RunnerType : int32_t { Classic = 0, SplineDriven = 1 };
  enum class FlowType : int32_t { Type01 = 0, Type02 = 1 };  // for configuration; no field holds it

  RunnerType type = RunnerType::Classic;
  float levelDuration = 0;   // seconds; held
  float oneSecDistance = 0;  // world units; held

  // Waits 1 s and ends; started by nothing.
  Routine TranslationSpeedCalculation();

  static void describe(TypeBuilder<RunnerSetupManager>& t);
};

}  // namespace rd
