// FinishCardNote — what a level's game mode adds to the finish card. The flow knows no game mode: the
// first behaviour in the level that implements this is asked once, as the card opens.
#pragma once

#include <string>

namespace rd {

class FinishCardNote {
 public:
  virtual ~FinishCardNote() = default;
  // The text after "Level N" on the card's stats line ("" for none). The mode may also put away what
  // would still invite play under the card.
  virtual std::string onFinishCard(bool isSuccess) = 0;
  // The card's line of encouragement in the mode's own words ("" for the flow's plain one).
  virtual std::string cheerLine(bool isSuccess) const = 0;
};

}  // namespace rd
