// FlagGrid — the lobby's flag picker: a panel that lays out every flag of the start panel's
// drop-down as a tile (its picture and its country's name), the chosen one highlighted, and a tap
// on a tile (finger or mouse) chooses that flag and closes the panel. The tiles are made from
// `tile` the first time the panel opens, one per option in the drop-down's order, so adding a
// country to the drop-down's content adds its tile.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class UiDropdown;

class FlagGrid : public Behaviour {
 public:
  Ref<UiDropdown> dropdown;  // holds the choice: options, their pictures and the value
  Template tile;             // a button with an image; its children "Flag" (image) and "Name" (text)
  Ref<Object> grid;          // the tiles' parent, centred in the panel
  int columns = 3;
  Vec2 spacing{270, 200};  // reference pixels from one tile's centre to the next
  Color tileColor = Color::hex("#fff4e0");
  Color chosenColor = Color::hex("#ffd23f");

  void onEnable() override;
  void Pick(int index);

  static void describe(TypeBuilder<FlagGrid>& t);

 private:
  void build();
  void highlight();
  std::vector<Ref<Object>> tiles_;
};

}  // namespace rd
