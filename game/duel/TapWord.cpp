/*
 * Shows the grade of a tap as a word that pops, rises and fades. Show sets text and colour and
 * restarts age_, the clock from which onFrame works out size, opacity and height; a negative age_
 * means idle.
 */
#include "game/duel/TapWord.h"

#include <algorithm>

#include "game/flow/Singleton.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"
#include "platform/ui/ui.h"

namespace rd {

UiText* TapWord::text() const { return object().get<UiText>(); }

void TapWord::onCreate() {
  if (!claimInstance(*this)) return;
  if (UiText* t = text()) {
    // Size and place are kept as the base, because onFrame overwrites both.
    fontSize_ = t->fontSize;
    t->text = "";
  }
  if (UiRect* r = object().get<UiRect>()) home_ = r->anchoredPosition;
}

void TapWord::Show(TapGrade grade) {
  UiText* t = text();
  if (!t) return;
  t->text = tapWord(grade);
  Color c = grade == TapGrade::Perfect ? perfectColor : grade == TapGrade::Good ? goodColor : missColor;
  t->color = c;
  t->outlineColor = t->outlineColor.withAlpha(1);
  age_ = 0;
  // Draws the first step now, so the new word never appears with the last one's size or fade.
  onFrame();
}

// Grows from 60 % to 115 % in 0.1 s, settles to full size by 0.2 s, holds, and fades over the
// last third of its time while it rises.
void TapWord::onFrame() {
  UiText* t = text();
  if (!t || age_ < 0) return;
  float k = age_;
  float scale = k < 0.1f ? 0.6f + 0.55f * (k / 0.1f) : k < 0.2f ? 1.15f - 0.15f * ((k - 0.1f) / 0.1f) : 1.0f;
  // With seconds at 0.9 the fade starts at 0.6 and stands at 0.5 when k is 0.75.
  float fade = std::clamp((seconds - k) / (seconds / 3), 0.0f, 1.0f);
  t->fontSize = fontSize_ * scale;
  t->color = t->color.withAlpha(fade);
  t->outlineColor = t->outlineColor.withAlpha(fade);
  if (UiRect* r = object().get<UiRect>())
    r->anchoredPosition = home_ + Vec2{0, rise * std::min(1.0f, k / seconds)};
  if (k >= seconds) {
    t->text = "";
    age_ = -1;
    return;
  }
  age_ += time().deltaTime;
}

void TapWord::describe(TypeBuilder<TapWord>& t) {
  RD_FIELDS(TapWord, perfectColor, goodColor, missColor, seconds, rise).pictureOnly(kFrameCallback);
}

RD_COMPONENT(TapWord)

}  // namespace rd
