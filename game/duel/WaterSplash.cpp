/*
 * Aims the splash and times its second stage. Enabling picks the target face from the two sides
 * LevelManager holds, turns this object and moves both emitters there. Only then does it start
 * Arrive, which plays them after flightTime.
 */
#include "game/duel/WaterSplash.h"

#include "game/duel/AnimatorController.h"
#include "game/flow/LevelManager.h"
#include "platform/core/reflect.h"
#include "platform/render/render.h"

namespace rd {

namespace {
Object* faceOf(const Ref<Object>& side) {
  AnimatorController* rig = side ? side->get<AnimatorController>() : nullptr;
  return rig ? rig->handFacePos.get() : nullptr;
}
}  // namespace

void WaterSplash::onEnable() {
  LevelManager* levels = instanceOf<LevelManager>(runtime()).get();
  Object* a = levels ? faceOf(levels->player) : nullptr;
  Object* b = levels ? faceOf(levels->person) : nullptr;
  if (!a || !b) return;  // no duel to aim at: the effect plays as it stands
  Vec3 from = object().position();
  // Squared distances order the same way as distances; 9 against 4 picks the first face, and a tie
  // picks the second.
  Vec3 face =
      (a->position() - from).lengthSq() > (b->position() - from).lengthSq() ? a->position() : b->position();
  Vec3 aim = face + Vec3{0, aimLift, 0} - from;
  // An aim of almost no length has no direction to normalize, so the old rotation stays.
  if (aim.lengthSq() > 1e-6f) object().setRotation(Quat::fromTo(Vec3::up(), aim.normalized()));
  for (ParticleEmitter* e : {crown.get(), drips.get()})
    if (e) {
      e->object().setPosition(face);
      e->object().setRotation(Quat::identity());  // their cones open around the world's up
    }
  start(Arrive());
}

Routine WaterSplash::Arrive() {
  co_await waitSeconds(flightTime);
  if (crown) crown->Play();
  if (drips) drips->Play();
}

void WaterSplash::describe(TypeBuilder<WaterSplash>& t) {
  RD_FIELDS(WaterSplash, crown, drips, flightTime, aimLift);
}

RD_COMPONENT(WaterSplash)

}  // namespace rd
