#include "app/human_tapper.h"

#include <algorithm>
#include <cmath>

#include "game/duel/BandReading.h"
#include "game/duel/BarController.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/NeedleSwing.h"
#include "game/duel/PlayerDisplay.h"
#include "game/duel/RingDisplay.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Singleton.h"
#include "platform/core/runtime.h"

namespace rd::app {
namespace {

constexpr float kReach = (kSwingHighX - kSwingLowX) / 2;  // the lean at either end of the swing

// What the screen shows of the bar: the needle's lean, the band's middles (one across the top, or
// one on each side), and whether the ring is in the hand.
struct Sight {
  float lean = 0;
  float middles[2] = {0, 0};
  bool ringInHand = false;
};

std::optional<Sight> look(Runtime& rt) {
  LevelManager* levels = instanceOf<LevelManager>(rt).get();
  GameAreaDisplay* area = levels ? levels->_area.get() : nullptr;
  BarController* bar = area ? area->bar.get() : nullptr;
  PlayerDisplay* player = area ? area->_player.get() : nullptr;
  if (!bar || !player || !bar->myStick || !bar->object().activeInHierarchy()) return std::nullopt;
  Sight s;
  // The pointer lies along the stick's local +Z; upright is +Y.
  Vec3 pointer = bar->myStick->localRotation() * Vec3{0, 0, 1};
  s.lean = std::atan2(pointer.z, pointer.y) / kDeg2Rad;
  float middle = player->maxGreenAngle >= kUprightReading
                     ? 0
                     : kUprightReading - (player->minGreenAngle + player->maxGreenAngle) / 2;
  s.middles[0] = middle;
  s.middles[1] = -middle;
  s.ringInHand = player->myRing && player->myRing->handed;
  return s;
}

}  // namespace

float HumanTapper::secondsUntil(float lean, float speed, float target, float after) {
  // The swing as a loop of phases 0 .. 4 x reach: up from the low end, then back down.
  const float loop = 4 * kReach, period = loop / std::fabs(speed);
  auto phase = [](float l, bool up) { return up ? l + kReach : 3 * kReach - l; };
  float from = phase(lean, speed > 0), best = INFINITY;
  for (bool up : {true, false}) {
    float t = repeat(phase(target, up) - from, loop) / std::fabs(speed);
    best =
        std::min(best, t + std::ceil((after - t) / period) * period);  // the first pass at or after `after`
  }
  return best;
}

void HumanTapper::notice(double now) {
  aimFrom_ = now + model_.reaction(random_);
  error_ = model_.timingError(random_);
}

std::optional<float> HumanTapper::touch(Runtime& rt) {
  const double now = rt.time().unscaledTime;
  std::optional<Sight> s = look(rt);
  if (!s) {
    seen_ = false;
    aimFrom_ = -1;
    return std::nullopt;
  }
  bool moved = seen_ && s->lean != lean_;
  if (moved) {
    float v = (s->lean - lean_) / float(std::max(now - seenAt_, 1e-6));
    // A turn at the end between two frames shows the new direction but not the speed.
    speed_ = speed_ != 0 && (v > 0) != (speed_ > 0) ? std::copysign(speed_, v) : v;
  } else {
    speed_ = 0;
  }
  seen_ = true;
  lean_ = s->lean;
  seenAt_ = now;
  if (speed_ == 0 || !s->ringInHand) {
    aimFrom_ = -1;
    return std::nullopt;
  }
  if (aimFrom_ < 0) notice(now);
  // The pass it aims at comes after it has taken the swing in; a late error may tap after a pass
  // that is already behind the needle.
  const float after = std::max(float(aimFrom_ - now), -error_);
  float until = std::min(secondsUntil(lean_, speed_, s->middles[0], after),
                         secondsUntil(lean_, speed_, s->middles[1], after)) +
                error_;
  const float frame = rt.time().unscaledDeltaTime > 0 ? rt.time().unscaledDeltaTime : 1 / 60.f;
  if (until > frame) return std::nullopt;
  // Tapped: if the needle still swings next frame, nothing happened and the person looks again.
  notice(now);
  return std::max(until, 0.0f);
}

}  // namespace rd::app
