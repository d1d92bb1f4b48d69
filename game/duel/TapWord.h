// TapWord — the word that pops on the HUD above the timing bar at the moment of a tap: "PERFECT",
// "GOOD" or "MISS", each in its colour. It grows in with a small overshoot, rises a little and fades.
// One per HUD (instance); the gauge (GaugeBand) calls Show.
#pragma once

#include "game/duel/BandReading.h"
#include "game/flow/Singleton.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class UiText;
class UiRect;

class TapWord : public Behaviour {
 public:
  Color perfectColor = Color::hex("#ffd23f");
  Color goodColor = Color::hex("#8ef07a");
  Color missColor = Color::hex("#ff6a4d");
  float seconds = 0.9f;  // how long a word shows
  float rise = 40;       // reference pixels it rises meanwhile

  void onCreate() override;
  void onFrame() override;
  void Show(TapGrade grade);

  static void describe(TypeBuilder<TapWord>& t);

 private:
  UiText* text() const;
  float age_ = -1;  // seconds since the last Show; < 0 while nothing shows
  float fontSize_ = 0;
  Vec2 home_;
};

}  // namespace rd
