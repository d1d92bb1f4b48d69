// human_model.h — how fast and how precisely a person reacts, for the bots that play like people.
//
// A human bot sees only what the screen shows and acts through pointer and key input, after a
// reaction time drawn per event (a normal distribution, clamped to mean +- 3 sd) and with a timing
// error drawn the same way (its spread is one sd). Simple visual reaction times are usually quoted
// at about 200-250 ms for an alert adult; a newcomer still reading the screen is slower and less
// steady, a practised player faster and steadier:
//
//   newcomer  300 +- 80 ms reaction, +-60 ms timing spread
//   casual    240 +- 50 ms,          +-35 ms
//   expert    190 +- 30 ms,          +-20 ms
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>

#include "platform/core/random.h"

namespace rd::app {

struct HumanModel {
  std::string_view name;
  float reactionMeanSeconds;
  float reactionSdSeconds;
  float timingSpreadSeconds;

  // One reaction time, seconds.
  float reaction(Random& random) const { return normal(random, reactionMeanSeconds, reactionSdSeconds); }
  // One timing error, seconds: early below zero, late above.
  float timingError(Random& random) const { return normal(random, 0, timingSpreadSeconds); }

 private:
  // Box-Muller from two uniform draws; the tails past 3 sd are clamped, as a person never takes
  // forever nor reacts before seeing.
  static float normal(Random& random, float mean, float sd) {
    float u = std::max(random.value(), 1e-7f), v = random.value();
    float z = std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi_v<float> * v);
    return mean + sd * std::clamp(z, -3.0f, 3.0f);
  }
};

inline constexpr HumanModel kNewcomer{"newcomer", 0.300f, 0.080f, 0.060f};
inline constexpr HumanModel kCasual{"casual", 0.240f, 0.050f, 0.035f};
inline constexpr HumanModel kExpert{"expert", 0.190f, 0.030f, 0.020f};
inline constexpr HumanModel kHumanModels[] = {kNewcomer, kCasual, kExpert};

// The model named by a --bot value, or nullopt.
inline std::optional<HumanModel> humanModelNamed(std::string_view name) {
  for (const HumanModel& m : kHumanModels)
    if (m.name == name) return m;
  return std::nullopt;
}

}  // namespace rd::app
