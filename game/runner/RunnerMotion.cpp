/*
 * Drives a runner forward while the game runs and handles its stumbles. The frame update compares
 * the running state with the previous frame's to catch the start and the end of a run, then counts
 * down a stumble, then travels. Travel goes either through a spline follower or by moving the
 * object itself, and a stumble pushes back along the same route.
 */
#include "game/runner/RunnerMotion.h"

#include "game/characters/FaceDisplay.h"
#include "game/flow/GameManager.h"
#include "game/runner/AnimatorDisplay.h"
#include "platform/animation/animation.h"
#include "platform/animation/spline.h"
#include "platform/animation/tween.h"
#include "platform/audio/audio.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"

namespace rd {

namespace {
// Length of the knock back tween. With stumbleSeconds below this, travel would resume while the
// tween still moves the runner.
constexpr float kStumbleSeconds = 0.35f;
}  // namespace

// The follower may come first in the frame: it must not run a frame ahead of the game.
void RunnerMotion::onCreate() {
  if (SplineFollower* follower = object().get<SplineFollower>())
    follower->follow = GameManager::running(runtime());
}

void RunnerMotion::onFrame() {
  const bool running = GameManager::running(runtime());
  AnimatorDisplay* display = object().get<AnimatorDisplay>();
  if (running && !wasRunning_ && runBlend != 0 && display) display->ForwardMovement(runBlend);
  if (!running && wasRunning_ && !stumbled) {
    if (display) display->ForwardMovement(0);
    if (FaceDisplay* face = object().get<FaceDisplay>()) face->Starter(face->Happy());
  }
  wasRunning_ = running;
  // The && chain adds time just while the game runs, so a stumble does not wear off outside it.
  // Coming before the travel, it lets the runner move in the very frame it gets up.
  if (stumbled && running && (downFor_ += time().deltaTime) >= stumbleSeconds) stumbled = false;

  if (SplineFollower* follower = object().get<SplineFollower>()) {
    follower->follow = running && !stumbled;
    return;
  }
  if (!running || stumbled) return;
  Animator* animator = object().get<Animator>();
  // With speed 0, speedPerBlend 8 and a "yDir" of 0.5, the runner moves 4 units a second.
  float v = speed + (animator ? animator->getFloat("yDir") * speedPerBlend : 0);
  Vec3 ahead = object().forward();
  ahead.y = 0;
  // A facing straight up or down has no direction left once flattened, so that frame has no
  // travel.
  if (ahead.lengthSq() > 1e-8f)
    object().setPosition(object().position() + ahead.normalized() * v * time().deltaTime);
}

void RunnerMotion::Stumble() {
  if (stumbled) return;
  stumbled = true;
  downFor_ = 0;
  playSound(runtime(), "thud");
  haptics().impact(HapticStrength::Light);
  if (AnimatorDisplay* display = object().get<AnimatorDisplay>()) display->StartBlock(0);
  if (FaceDisplay* face = object().get<FaceDisplay>()) face->Starter(face->Confused());
  if (SplineFollower* follower = object().get<SplineFollower>()) {
    // The follower stops at once, as its own advance would otherwise work against the tween that
    // sets its distance.
    follower->follow = false;
    // The tween outlives this call, so its callbacks hold a Ref and check it in case the follower
    // has gone.
    Ref<SplineFollower> f = follower;
    tweenFloat(
        &object(), [f] { return f ? f->distance() : 0.0f; },
        [f](float d) {
          // From distance 20 with a stumbleBack of 3, the tween ends at 17.
          if (f) f->setDistance(d);
        },
        follower->distance() - stumbleBack, kStumbleSeconds);
    return;
  }
  Vec3 back = object().forward();
  back.y = 0;
  moveTo(&object(), object().position() - back.normalized() * stumbleBack, kStumbleSeconds);
}

void RunnerMotion::describe(TypeBuilder<RunnerMotion>& t) {
  // A runner going backwards, or at thousands of units a second, never reaches its finish.
  RD_FIELDS(RunnerMotion, speed, speedPerBlend, runBlend, stumbleBack, stumbleSeconds, stumbled)
      .range("speed", 0, 1000)
      .range("speedPerBlend", 0, 1000)
      .range("stumbleBack", 0, 1000)
      .range("stumbleSeconds", 0, 60)
      .op("Stumble", &RunnerMotion::Stumble);
}

RD_COMPONENT(RunnerMotion)

}  // namespace rd
