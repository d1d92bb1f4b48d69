// BandReading — how the timing bar's green band reads: the tap's grade ("PERFECT", "GOOD",
// "MISS") and the readings a swing clip can reach (for the content check).
//
// The bar reads 360 minus the stick's local Euler x (BarController::TurnAngle), and Euler angles read
// back fold x into [270, 360) and [0, 90]: the reading is the stick's elevation, 90 upright, the
// same on both sides of upright. A band min..max is therefore drawn at both sides of upright, at dial
// offsets 90 - max .. 90 - min; a band that reaches 90 is one arc across the top, centred on it.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"

namespace rd {

struct AnimationClip;

constexpr float kUprightReading = 90;  // the highest reading: the stick upright

enum class TapGrade { Perfect, Good, Miss };
// hit: the throw's own band test (PlayerDisplay::inGreenBand); a hit within kPerfectShare of the
// half-width from the band's drawn centre is perfect.
constexpr float kPerfectShare = 0.4f;
TapGrade gradeTap(float reading, float minGreen, float maxGreen, bool hit);
const char* tapWord(TapGrade g);  // "PERFECT", "GOOD", "MISS"

// The reading of a stick at local Euler x degrees.
float readingOf(float stickX);

// The lowest and highest reading of a swing clip's own rotation track; {0, 0} without one.
struct ReadingSpan {
  float lo = 0, hi = 0;
};
ReadingSpan swingReadings(const AnimationClip& clip);
// A content warning ("" when none): the band lies wholly where the swing's readings never reach.
std::string unreachableBandWarning(float minGreen, float maxGreen, ReadingSpan swing);

}  // namespace rd
