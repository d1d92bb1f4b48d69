// human_tapper.h — a person's eye and finger on the timing bar, for the bots that play like people.
//
// It sees only what the screen shows: the needle as the last frame drew it (its lean from upright,
// and how far it moved since the frame before), the green band drawn on the gauge, and the ring in
// the character's hand. Once the needle starts to move it notices after one reaction time, then
// taps when it expects the needle at the middle of the band (its next pass after that moment), off
// by one timing error; the touch lands between frames, at that instant. When a tap changes nothing
// (the needle keeps swinging: the bar was not ready yet) it notices again and aims at a later pass.
// Every reaction time and timing error comes from its own random numbers: one seed, one play.
//
//   HumanTapper eye(kCasual, seed);
//   if (std::optional<float> lead = eye.touch(rt)) press with that lead this frame;
#pragma once

#include <cstdint>
#include <optional>

#include "app/human_model.h"
#include "platform/core/random.h"

namespace rd {
class Runtime;
}

namespace rd::app {

class HumanTapper {
 public:
  HumanTapper(const HumanModel& model, uint64_t seed)
      : model_(model), random_(seed * 0x2545F4914F6CDD1Du + 7) {}

  // Looks at the last frame; a value when the finger lands during the coming frame: unscaled
  // seconds after the last frame's moment (Input::pointerPressLead).
  std::optional<float> touch(Runtime& rt);

  // The first time, at or after `after` seconds from now (which may be negative: a pass just behind),
  // at which a needle at `lean` degrees moving at
  // `speed` degrees per second (signed) points at `target`; the swing turns at its ends.
  static float secondsUntil(float lean, float speed, float target, float after);

 private:
  void notice(double now);

  HumanModel model_;
  Random random_;
  bool seen_ = false;    // the needle was on screen last frame
  float lean_ = 0;       // as drawn then, degrees from upright, positive towards the swing's high end
  double seenAt_ = 0;    // unscaled time of that frame
  float speed_ = 0;      // degrees per second as it last moved, signed; 0 while it stands still
  double aimFrom_ = -1;  // the moment the person has taken the swing in; < 0 while not aiming
  float error_ = 0;      // this tap's timing error, seconds
};

}  // namespace rd::app
