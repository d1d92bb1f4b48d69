/*
 * Turns stick angles into bar readings and judges readings against a green band. gradeTap grades a
 * single reading; swingReadings runs a whole clip through readingOf, and the span it returns is
 * what unreachableBandWarning compares with the band.
 */
#include "game/duel/BandReading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/animation/animation_clip.h"

namespace rd {

namespace {

// Where the band is drawn around: upright when it reaches the top, else the middle of each side.
float drawnCentre(float minGreen, float maxGreen) {
  return maxGreen >= kUprightReading ? kUprightReading : (minGreen + maxGreen) / 2;
}

}  // namespace

// Band 60..80 has centre 70 and half-width 10, so 66 to 74 is perfect; band 70..90 is centred on
// 90 with half-width 20, so perfect starts at about 82. The sign of the reading is dropped,
// because TurnAngle returns x - 360, which is negative.
TapGrade gradeTap(float reading, float minGreen, float maxGreen, bool hit) {
  if (!hit) return TapGrade::Miss;
  float centre = drawnCentre(minGreen, maxGreen);
  float half = maxGreen >= kUprightReading ? kUprightReading - minGreen : (maxGreen - minGreen) / 2;
  return std::fabs(std::fabs(reading) - centre) <= kPerfectShare * half ? TapGrade::Perfect : TapGrade::Good;
}

const char* tapWord(TapGrade g) {
  return g == TapGrade::Perfect ? "PERFECT" : g == TapGrade::Good ? "GOOD" : "MISS";
}

// Both x = -60 and x = -120 read back as 300 and give 60.
float readingOf(float stickX) { return 360 - Quat::euler({stickX, 0, 0}).eulerAngles().x; }

ReadingSpan swingReadings(const AnimationClip& clip) {
  for (const ClipTrack& track : clip.tracks) {
    if (!track.bone.empty() || track.channel != ClipChannel::LocalRotation) continue;
    // Starts inverted, so the first sample sets both ends.
    ReadingSpan span{1e9f, -1e9f};
    constexpr int kSamples = 720;
    for (int i = 0; i <= kSamples; ++i) {
      float r = readingOf(track.sample(clip.length * float(i) / float(kSamples)).x);
      span.lo = std::min(span.lo, r);
      span.hi = std::max(span.hi, r);
    }
    return span;
  }
  return {};
}

std::string unreachableBandWarning(float minGreen, float maxGreen, ReadingSpan swing) {
  if (maxGreen >= swing.lo && minGreen <= swing.hi) return "";
  char text[160];
  std::snprintf(text, sizeof text, "green band %g..%g lies where the bar's reading never reaches (%g..%g)",
                minGreen, maxGreen, std::round(swing.lo), std::round(swing.hi));
  return text;
}

}  // namespace rd
