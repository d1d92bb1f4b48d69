// input.h — what the player did this frame, sampled once at the start of the frame by the host.
//
// The pointer is the finger (or mouse button 0). Positions are pixels, x to the right, y up, origin
// at the bottom-left of the window. Keys are for development shortcuts.
//
//   if (input().pointerPressed()) ...        // went down this frame
//   if (input().keyPressed(Key::C)) ...
//
// The host feeds it with pointerDown / pointerMove / pointerUp / pointerCancel / keyDown between
// frames; presses and releases that happen within one frame are all seen (a tap is pressed and
// released at once). A press may say when the finger landed (pointerPressLead): what moves by time,
// like the timing bar's needle, is judged at that instant rather than at the frame that sees it.
//
// A press that lands on a user-interface element that catches taps (a button, slider or drop-down,
// or an image that blocks what lies below) belongs to the interface, not to the game: the UI claims
// it at the start of the frame, before any collider is tapped or behaviour runs, and from that frame
// until the finger lifts pointerPressed, pointerHeld and pointerReleased read false for game code.
// So one tap never both clicks a button and reaches the game. pointerPosition keeps following the
// finger. The UI itself reads the finger, claimed or not, through the raw* accessors.
//
// Typed text (textTyped) is for a focused text field (platform/ui/ui.h): UTF-8 characters, '\b'
// erasing the character before it, '\n' ending the entry. While a field has the keyboard it also
// takes the frame's key presses, so typing fires no development shortcut.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace rd {

enum class Key : uint8_t {
  None,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Space,
  Up,
  Down,
  Left,
  Right,
  Enter,
  Escape,
  Count
};
// "C", "1", "Space", "Up"... → Key; Key::None when unknown.
Key keyFromName(const char* name);

class Input {
 public:
  bool pointerPressed() const { return pressed_ && !claimed_; }
  bool pointerHeld() const { return held_ && !claimed_; }
  bool pointerReleased() const { return released_ && !claimed_; }
  // The finger was taken away without lifting (the browser took the touch over): not a release,
  // so nothing that waits for one (a button's click) happens.
  bool pointerCancelled() const { return cancelled_; }
  Vec2 pointerPosition() const { return position_; }
  // Where the latest press landed. A slow frame may see the press and the finger's travel at once,
  // so a gesture measured from pointerPosition on its press frame would read no travel.
  Vec2 pointerPressPosition() const { return pressPosition_; }
  // When this frame's press landed: unscaled seconds after the moment the previous frame showed,
  // the picture the player was looking at; 0 when the host cannot tell (or for a press at once).
  float pointerPressLead() const { return pressLead_; }

  // User-interface side.
  bool rawPointerPressed() const { return pressed_; }
  bool rawPointerHeld() const { return held_; }
  bool rawPointerReleased() const { return released_; }
  // The press of this frame is the interface's until the finger lifts.
  void claimPointer() { claimed_ = true; }
  bool pointerClaimed() const { return claimed_; }
  bool keyPressed(Key k) const { return keys_[int(k)]; }
  const std::string& typedText() const { return typed_; }

  // Host side.
  // lead: see pointerPressLead; the first press of a frame is the one that counts.
  void pointerDown(Vec2 p, float lead = 0) {
    position_ = pressPosition_ = p;
    if (!pressed_) pressLead_ = lead;
    pressed_ = held_ = true;
  }
  void pointerMove(Vec2 p) { position_ = p; }
  void pointerUp(Vec2 p) {
    position_ = p;
    released_ = true;
    held_ = false;
  }
  void pointerUp() {
    released_ = true;
    held_ = false;
  }
  void pointerCancel() {
    cancelled_ = true;
    held_ = false;
  }
  void keyDown(Key k) { keys_[int(k)] = true; }
  void textTyped(std::string_view utf8) { typed_ += utf8; }
  // A text field took this frame's keys and typing (platform/ui/ui.h).
  void takeKeyboard() {
    for (bool& k : keys_) k = false;
    typed_.clear();
  }
  // Clears the this-frame events once the frame has seen them.
  void endFrame() {
    if (!held_) claimed_ = false;
    pressed_ = released_ = cancelled_ = false;
    pressLead_ = 0;
    takeKeyboard();
  }

 private:
  bool pressed_ = false, held_ = false, released_ = false, claimed_ = false, cancelled_ = false;
  Vec2 position_, pressPosition_;
  float pressLead_ = 0;
  bool keys_[int(Key::Count)] = {};
  std::string typed_;
};

}  // namespace rd
