/*
 * Plays the marker as one routine, Effect, which resets plate and sign, fades both while the plate
 * rises, then hides them.
 */
#include "game/duel/MarkFadeOut.h"

#include "platform/animation/tween.h"
#include "platform/core/reflect.h"
#include "platform/render/render.h"

namespace rd {

void MarkFadeOut::onFirstFrame() {
  if (bg) bgStartPosition = bg->object().localPosition();
}

void MarkFadeOut::onFrame() {
  if (input().keyPressed(Key::Space)) start(Effect(true));
}

Routine MarkFadeOut::Effect(bool positiveImage) {
  co_await waitSeconds(0.5f);
  // Chosen after the delay and held in its own Ref, as the clean-up below needs the same sign.
  Ref<SpriteRenderer> sign = positiveImage ? positive : negative;
  if (!bg || !sign) co_return;
  Object& plate = bg->object();
  plate.setLocalPosition(bgStartPosition);
  sign->object().setActive(true);
  plate.setActive(true);
  // Zero-length fades restore full opacity, which the previous showing left at 0.
  fadeTo(sign.get(), 1, 0);
  fadeTo(bg.get(), 1, 0);
  fadeTo(sign.get(), 0, duration);
  fadeTo(bg.get(), 0, duration);
  co_await waitFor(moveAxisTo(&plate, 1, plate.position().y + yPos, duration));
  if (bg) bg->object().setActive(false);
  if (sign) sign->object().setActive(false);
}

void MarkFadeOut::describe(TypeBuilder<MarkFadeOut>& t) {
  RD_FIELDS(MarkFadeOut, bg, positive, negative, duration, yPos, bgStartPosition);
}

RD_COMPONENT(MarkFadeOut)

}  // namespace rd
