// HiddenUnderPanels — keeps a hint (the main menu's tutorial hand and its words) out of sight while
// any of the listed panels is open over it, and brings it back when they all close: a pointing hand
// showing through a dimmed settings card reads as pointing at that card's buttons.
#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class HiddenUnderPanels : public Behaviour {
 public:
  std::vector<Ref<Object>> hides;   // what goes out of sight
  std::vector<Ref<Object>> panels;  // any one of them shown covers it

  void onFrame() override;

  static void describe(TypeBuilder<HiddenUnderPanels>& t);

 private:
  bool covered_ = false;
};

}  // namespace rd
