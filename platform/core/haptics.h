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

// Passes impacts on while on: the runtime's haptics, which the player can switch off.
class HapticsSwitch : public HapticsSink {
 public:
  void impact(HapticStrength s) override {
    if (on && out) out->impact(s);
  }
  HapticsSink* out = nullptr;
  bool on = true;
};

class RecordingHaptics : public HapticsSink {
 public:
  void impact(HapticStrength s) override { impacts.push_back(s); }
  std::vector<HapticStrength> impacts;
};

}  // namespace rd
