/*
 * Moves two camera mounts with the runner late in each frame and remembers where they stood
 * before. Enabling records the mounts' poses, and disabling writes them back. When another enabled
 * instance exists, the record passes between the two instead, because by then the mounts may
 * already have been moved.
 */
#include "game/runner/RunnerCamera.h"

#include "game/flow/CameraDisplay.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

RunnerCamera* RunnerCamera::other() const {
  for (Behaviour* b : runtime().behaviours())
    if (auto* c = dynamic_cast<RunnerCamera*>(b); c && c != this && c->activeAndEnabled()) return c;
  return nullptr;
}

void RunnerCamera::onEnable() {
  if (RunnerCamera* before = other()) {
    game_ = before->game_;
    start_ = before->start_;
    return;
  }
  CameraDisplay* camera =
      instanceOf<GameManager>(runtime()) ? instanceOf<GameManager>(runtime())->_camera.get() : nullptr;
  if (!camera) return;
  // A mount that is missing leaves its record empty, and both the placing and the restoring skip
  // it.
  for (auto [saved, mount] :
       {std::pair{&game_, camera->gamePos.get()}, std::pair{&start_, camera->startPos.get()}})
    if (mount) *saved = {mount, mount->position(), mount->rotation()};
}

void RunnerCamera::onDisable() {
  if (RunnerCamera* next = other()) {
    next->game_ = game_;
    next->start_ = start_;
    return;
  }
  for (Saved* s : {&game_, &start_})
    if (Object* mount = s->mount.get()) {
      mount->setPosition(s->position);
      mount->setRotation(s->rotation);
    }
}

void RunnerCamera::onLateFrame() {
  Object* runner = target.get();
  if (!runner && instanceOf<LevelManager>(runtime()))
    runner = instanceOf<LevelManager>(runtime())->player.get();
  if (!runner) return;
  Vec3 p = runner->position();
  float ownX = object().position().x;
  // With this object at x 0, the runner at x 2 and followX 0.5, the anchor is at x 1. Its height
  // is fixed at 0, so a jump does not lift the view.
  Vec3 anchor{ownX + (p.x - ownX) * followX, 0, p.z};
  Quat turn = followTurn ? Quat::euler({0, runner->eulerAngles().y, 0}) : Quat{};
  auto place = [&](Object* mount, Vec3 offset, Vec3 rotation) {
    if (!mount) return;
    mount->setPosition(anchor + turn * offset);
    // The mount's own tilt applies first and the runner's heading on top, so the view keeps its
    // angle to the course in a bend.
    mount->setRotation(turn * Quat::euler(rotation));
  };
  place(game_.mount.get(), gameOffset, gameRotation);
  place(start_.mount.get(), startOffset, startRotation);
}

void RunnerCamera::describe(TypeBuilder<RunnerCamera>& t) {
  RD_FIELDS(RunnerCamera, gameOffset, gameRotation, startOffset, startRotation, followX, followTurn, target);
}

RD_COMPONENT(RunnerCamera)

}  // namespace rd
