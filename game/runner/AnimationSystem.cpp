#include "game/runner/AnimationSystem.h"

#include "game/flow/LevelManager.h"
#include "platform/animation/animation.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

namespace {
// The test course loops back past this world z.
constexpr float kLoopZ = 50;

// A level's player runs a course that ends at its finish line, however long; looping it back would
// make every course past kLoopZ unwinnable.
bool isLevelPlayer(const Object& o) {
  LevelManager* levels = instanceOf<LevelManager>(*o.runtime()).get();
  return levels && levels->player.get() == &o;
}
}  // namespace

void AnimationSystem::onFirstFrame() { _animator = object().get<Animator>(); }

void AnimationSystem::onFrame() {
  if (!canDoAction) return;
  if (_animator) {
    if (input().keyPressed(Key::Space)) _animator->setTrigger("Attack");
    if (input().keyPressed(Key::Up)) _animator->setTrigger("Jump");
    if (input().keyPressed(Key::Down)) _animator->setTrigger("Slide");
  }
  if (object().position().z > kLoopZ && !isLevelPlayer(object())) object().setPosition({0, 0, 0});
}

void AnimationSystem::describe(TypeBuilder<AnimationSystem>& t) { RD_FIELDS(AnimationSystem, _animator); }

RD_COMPONENT(AnimationSystem)

}  // namespace rd
