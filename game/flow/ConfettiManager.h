// ConfettiManager — plays, stops or toggles every confetti emitter of its list at once. The burst
// shown on level completion is a separate object that GameManager switches itself.
#pragma once

#include <vector>

#include "game/flow/Singleton.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class ParticleEmitter;

class ConfettiManager : public Behaviour {
 public:
  std::vector<Ref<ParticleEmitter>> confettiParticlesList;

  void onCreate() override;

  void Play();
  void Stop();
  // Switches each emitter's own object on when it is not active in the scene, off when it is.
  void Toggle();

  static void describe(TypeBuilder<ConfettiManager>& t);
};

}  // namespace rd
