// StartPanel — the lobby's start panel: the player types a nickname and picks a flag, and PLAY
// (Confirm) stores both as the PlayerProfile, closes the panel and shows them on the player's side
// flag at once. Each time the panel is shown it starts from the stored profile (an empty field
// with its placeholder for a new player).
//
// The drop-down's options are the flags in the order of every side flag's flagList: the stored
// flag is an index into both.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class UiDropdown;
class UiInputField;

class StartPanel : public Behaviour {
 public:
  Ref<UiInputField> nickField;
  Ref<UiDropdown> countryDropDown;
  Ref<Object> playButton;  // bound to Confirm

  void onEnable() override;
  void Confirm();

  static void describe(TypeBuilder<StartPanel>& t);
};

}  // namespace rd
