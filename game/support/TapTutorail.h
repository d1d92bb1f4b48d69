// TapTutorail — a hand on the tutorial overlay that mirrors the finger: the resting hand shows while
// the finger is up, the pressing hand while it is down (swapped in the frame of the press or the
// release), and while the finger is held both follow the drag from the touch-down point, at most
// `offset` canvas units from their anchor (pixels taken one to one). On release they stay, jump
// back to `origin` (resetMouse), or keep the last drag offset (alwaysFollow).
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class TapTutorail : public Behaviour {
 public:
  Ref<Object> clickHandImage;  // the pressing hand
  Ref<Object> basicHandImage;  // the resting hand
  Ref<Object> origin;          // where resetMouse puts the hands on release
  bool alwaysFollow = false;
  bool resetMouse = false;
  float offset = 0;  // the hands' greatest distance from their anchor
  Vec2 firstMousePos;
  Vec2 lastMousePos;

  void onFrame() override;

  static void describe(TypeBuilder<TapTutorail>& t);

 private:
  Vec2 drag() const;
  void placeHands(Vec2 anchored);
};

}  // namespace rd
