#include "game/duel/GaugeBand.h"

#include "game/duel/BandReading.h"
#include "game/duel/BarController.h"
#include "game/duel/DuelSides.h"
#include "game/duel/PlayerDisplay.h"
#include "game/duel/TapWord.h"
#include "platform/animation/animation.h"
#include "platform/animation/tween.h"
#include "platform/audio/audio.h"
#include "platform/core/reflect.h"
#include "platform/render/render.h"

namespace rd {

void GaugeBand::onFirstFrame() {
  // Read once, before a flash can tint the band, so a tap in mid-flash still fades back to the
  // resting colour.
  if (band) colour_ = band->material().color("_Color");
}

// The tick marks the needle turning back at either end of its swing, where its reading stops
// falling and starts to rise again.
void GaugeBand::onFrame() {
  BarController* bar = object().get<BarController>();
  if (!bar || !bar->myStick) return;
  // A stick that has not turned reads as before: no change, no tick.
  Quat turn = bar->myStick->localRotation();
  if (lastReading_ >= 0 && sameBits(turn, lastTurn_)) return;
  lastTurn_ = turn;
  float reading = readingOf(turn.eulerAngles().x);
  if (lastReading_ >= 0) {
    float change = reading - lastReading_;
    if (change > 0 && lastChange_ < 0) playSound(runtime(), "tick", 0.6f);
    if (change != 0) lastChange_ = change;
  }
  lastReading_ = reading;
}

void GaugeBand::Tapped(float angle, bool hit) {
  const PlayerDisplay* player = levelPlayer(runtime());
  if (!player) return;
  TapGrade grade = gradeTap(angle, player->minGreenAngle, player->maxGreenAngle, hit);
  playSound(runtime(), grade == TapGrade::Perfect ? "perfect" : grade == TapGrade::Good ? "good" : "miss");
  if (instanceOf<TapWord>(runtime())) instanceOf<TapWord>(runtime())->Show(grade);
  if (band) start(flash(hit ? hitFlash : missFlash));
}

Routine GaugeBand::flash(Color to) {
  killTweens(&band->object());
  co_await waitFor(colorTo(band.get(), to, 0.06f));
  // The band is tested again because it may have gone during the wait.
  if (band) colorTo(band.get(), colour_, 0.35f);
}

void GaugeBand::describe(TypeBuilder<GaugeBand>& t) { RD_FIELDS(GaugeBand, band, hitFlash, missFlash); }

RD_COMPONENT(GaugeBand)

}  // namespace rd
