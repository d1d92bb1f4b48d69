// NeedleSwing — the timing bar's needle as a function of time: the arithmetic the bar's stick clip
// ("stick_swing") is made of, for anyone who must judge a tap without the bar in front of them (a
// referee that only hears when the bar armed and when the finger landed).
//
// The stick turns about its local x from kSwingLowX up to kSwingHighX and back at an even pace,
// kSwingHalfSeconds each way at swing speed 1 (the stick animator's playback speed), and loops. The
// bar reads 360 minus the stick's local x Euler angle read back (BarController::TurnAngle), which
// folds at upright: 90 there, 20 at either end of the swing (game/duel/BandReading.h).
//
//   float a = needleAngle(0.8f, 1.5f);              // 0.8 s after a swing began at its start, speed 1.5
//   bool hit = player.inGreenBand(a);
//   float b = needleAngle(0.8f, 1.5f, swingFrom);   // a swing that resumed where it once stopped
//
// The bar resumes a swing where the last tap froze it, so a swing's start (swingFrom, in seconds of
// the clip) is where it stood when it armed; 0 is the clip's start, where the first swing begins.
// Errors: none; a time that is not finite reads as the swing's start.
#pragma once

namespace rd {

inline constexpr float kSwingLowX = 200;       // the stick's local x at the start of the clip
inline constexpr float kSwingHighX = 340;      // and half-way through it
inline constexpr float kSwingHalfSeconds = 1;  // one way at speed 1; the clip loops after two

// The stick's local x after swingSeconds of the clip (wrapped into one loop).
float needleStickX(float swingSeconds);
// What TurnAngle reads for a stick at that point of the clip: from -360 up to but not including 0.
float needleAngleOfClip(float swingSeconds);
// The angle a tap reads secondsSince after the swing stood at swingFrom, swinging at swingSpeed.
float needleAngle(float secondsSince, float swingSpeed, float swingFrom = 0);

}  // namespace rd
