// haptics.h — short vibrations on the phone. Hosts without a vibration motor record or skip them.
//
//   haptics().impact(HapticStrength::Light);
#pragma once

#include <vector>

namespace rd {

enum class HapticStrength { Light, Heavy };
inline const char* hapticName(HapticStrength s) { return s == HapticStrength::Light ? "light" : "heavy"; }

class HapticsSink {
 public:
  virtual ~HapticsSink() = default;
  virtual void impact(HapticStrength s) = 0;
};

class RecordingHaptics : public HapticsSink {
 public:
  void impact(HapticStrength s) override { impacts.push_back(s); }
  std::vector<HapticStrength> impacts;
};

}  // namespace rd
