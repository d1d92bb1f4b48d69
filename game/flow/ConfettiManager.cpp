/*
 * Passes one command on to a whole list of emitters, skipping empty references. LevelManager calls
 * Stop on the claimed instance at each level change.
 */
#include "game/flow/ConfettiManager.h"

#include "game/flow/Singleton.h"
#include "platform/core/reflect.h"
#include "platform/render/render.h"

namespace rd {

namespace {
constexpr const char* kNoConfetti =
    "<color=white><b>(!) Couldn't find confetti in the Confetti List.</b> </color>";
}

void ConfettiManager::onCreate() { claimInstance(*this); }

void ConfettiManager::Play() {
  // An empty list is only logged, so a scene without confetti still runs on.
  if (confettiParticlesList.empty()) return log(kNoConfetti);
  for (const Ref<ParticleEmitter>& e : confettiParticlesList)
    if (e) e->Play();
}

void ConfettiManager::Stop() {
  if (confettiParticlesList.empty()) return log(kNoConfetti);
  for (const Ref<ParticleEmitter>& e : confettiParticlesList)
    if (e) e->Stop();
}

void ConfettiManager::Toggle() {
  // The test includes the parents: an emitter switched on under an inactive parent counts as off,
  // and is switched on again rather than off.
  for (const Ref<ParticleEmitter>& e : confettiParticlesList)
    if (e) e->object().setActive(!e->object().activeInHierarchy());
}

void ConfettiManager::describe(TypeBuilder<ConfettiManager>& t) {
  RD_FIELDS(ConfettiManager, confettiParticlesList)
      .op("Play", &ConfettiManager::Play)
      .op("Stop", &ConfettiManager::Stop)
      .op("Toggle", &ConfettiManager::Toggle);
}

RD_COMPONENT(ConfettiManager)

}  // namespace rd
