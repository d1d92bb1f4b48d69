/*
 * Builds the flag tiles when the panel is first enabled and recolours them at each enabling, so
 * the highlight follows a choice changed while the panel was closed. A tap comes back as Pick with
 * the tile's index, which writes the drop-down's value; the grid keeps no choice of its own.
 */
#include "game/lobby/FlagGrid.h"

#include "platform/core/codec.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"
#include "platform/ui/ui.h"

namespace rd {

void FlagGrid::onEnable() {
  // If build returned early for a missing reference, the list is still empty and the next enabling
  // tries again.
  if (tiles_.empty()) build();
  highlight();
}

void FlagGrid::build() {
  if (!dropdown || !tile || !grid) return;
  int count = int(dropdown->options.size());
  // Rounds up: 7 options in 3 columns give (7 + 2) / 3 = 3 rows.
  int rows = (count + columns - 1) / std::max(1, columns);
  for (int i = 0; i < count; ++i) {
    Object* t = instantiate(tile, grid.get());
    if (!t) continue;
    t->name = "Tile" + std::to_string(i);
    int row = i / columns, col = i % columns;
    int inRow = std::min(columns, count - row * columns);  // a short last row stays centred
    // Offsets are symmetric about 0: three columns 270 apart lie at -270, 0 and 270, and a single
    // tile in the last row at 0. With three rows 200 apart, y runs 200, 0, -200.
    if (UiRect* r = t->get<UiRect>())
      r->anchoredPosition = {(float(col) - float(inRow - 1) / 2) * spacing.x,
                             (float(rows - 1) / 2 - float(row)) * spacing.y};
    if (Object* flag = t->findChild("Flag"))
      if (UiImage* image = flag->get<UiImage>(); image && size_t(i) < dropdown->optionImages.size())
        image->sprite = dropdown->optionImages[size_t(i)];
    if (Object* name = t->findChild("Name"))
      if (UiText* text = name->get<UiText>()) text->text = dropdown->options[size_t(i)];
    if (UiButton* button = t->get<UiButton>())
      button->onClick.push_back(
          {.target = &object(), .type = "FlagGrid", .op = "Pick", .arg = std::make_shared<const Json>(i)});
    tiles_.push_back(t);
  }
}

void FlagGrid::highlight() {
  // Without a drop-down, -1 matches no tile, so none is highlighted.
  int chosen = dropdown ? dropdown->value : -1;
  for (size_t i = 0; i < tiles_.size(); ++i)
    if (UiImage* image = tiles_[i] ? tiles_[i]->get<UiImage>() : nullptr)
      image->color = int(i) == chosen ? chosenColor : tileColor;
}

void FlagGrid::Pick(int index) {
  if (dropdown && index >= 0 && index < int(dropdown->options.size())) dropdown->value = index;
  object().setActive(false);
}

void FlagGrid::describe(TypeBuilder<FlagGrid>& t) {
  RD_FIELDS(FlagGrid, dropdown, tile, grid, columns, spacing, tileColor, chosenColor)
      .op("Pick", &FlagGrid::Pick);
}

RD_COMPONENT(FlagGrid)

}  // namespace rd
