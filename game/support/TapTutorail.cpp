/*
 * Swaps two hand images on press and release and moves both by the clamped drag. The touch-down
 * and latest points are kept in fields, so the offset can still be worked out after the finger
 * lifts.
 */
#include "game/support/TapTutorail.h"

#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace rd {

namespace {
void setActive(const Ref<Object>& o, bool on) {
  if (o) o->setActive(on);
}
}  // namespace

Vec2 TapTutorail::drag() const {
  Vec2 d = lastMousePos - firstMousePos;
  float length = d.length();
  // Shortens a long drag but keeps its direction: with offset 50, a drag of (60, 80) is 100 long
  // and becomes (30, 40). The test against 0 keeps the division valid even for a negative offset.
  return length > offset && length > 0 ? d * (offset / length) : d;
}

void TapTutorail::placeHands(Vec2 anchored) {
  for (const Ref<Object>& hand : {clickHandImage, basicHandImage})
    if (UiRect* rect = hand ? hand->get<UiRect>() : nullptr) rect->anchoredPosition = anchored;
}

void TapTutorail::onFrame() {
  const Input& in = input();
  if (in.pointerPressed()) {
    setActive(basicHandImage, false);
    setActive(clickHandImage, true);
    firstMousePos = in.pointerPosition();
  }
  if (in.pointerHeld()) {
    lastMousePos = in.pointerPosition();
    placeHands(drag());
  }
  if (in.pointerReleased()) {
    setActive(basicHandImage, true);
    setActive(clickHandImage, false);
    if (alwaysFollow || !resetMouse || !origin) return;
    // Both hands move, the hidden one too, so the next swap shows no jump.
    for (const Ref<Object>& hand : {clickHandImage, basicHandImage})
      if (hand) hand->setPosition(origin->position());
    return;
  }
  // Reapplies the last drag while the finger is up, since the stored points no longer change.
  if (alwaysFollow) placeHands(drag());
}

void TapTutorail::describe(TypeBuilder<TapTutorail>& t) {
  RD_FIELDS(TapTutorail, clickHandImage, basicHandImage, origin, alwaysFollow, resetMouse, offset,
            firstMousePos, lastMousePos);
}

RD_COMPONENT(TapTutorail)

}  // namespace rd
