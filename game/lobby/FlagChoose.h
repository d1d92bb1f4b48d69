// FlagChoose — a side's country flag and nickname over its character, in the manner of an online
// match: a flag sprite and a nickname label on a holder object (this object's parent) that turns
// to face the main camera every frame. Flag and nickname are fixed (flagIndex, yourNick) or drawn
// at random, each on its own, from the lists; the choice is made once, before the first frame.
// With closeMode the display shrinks away 2 s after the game is found running (it looks every
// 0.35 s) and is gone 1 s later; without it it stays for the whole level.
//
// Content must keep the invariants: the object has a parent, the lists are not empty when
// randomize is set, and flagIndex indexes flagList when it is not.
#pragma once

#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

struct Sprite;
class SpriteRenderer;
class UiText;

class FlagChoose : public Behaviour {
 public:
  bool randomize = false;               // draw flag and nickname; false: flagIndex and yourNick
  Ref<SpriteRenderer> _sprite;          // found on this object on creation
  std::vector<const Sprite*> flagList;  // the flags to choose from
  int flagIndex = 0;                    // the fixed flag
  std::vector<std::string> nickList;    // the nicknames to choose from
  Ref<UiText> nickText;                 // the nickname label
  std::string yourNick;                 // the fixed nickname
  bool closeMode = false;               // hide the display shortly after the game starts
  bool flagmode = false;                // show the flag sprite; the nickname is set either way

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;
  Routine ChooseFlag();

  static void describe(TypeBuilder<FlagChoose>& t);
};

}  // namespace rd
