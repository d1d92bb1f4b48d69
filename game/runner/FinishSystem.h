// FinishSystem — the row of multiplier pieces at a runner course's finish. Each time it is enabled
// with `isSpawnOnEnable`, it builds `spawnAmount` clones of `prefab`, one per physics step, piece i
// at its own position plus i x `offset`, turned to `rotation`, coloured by the first gradient at
// i / spawnAmount (the template's colour when there is none) and labelled "1X", "2X", ...
// Re-enabling builds another row over the first; the list keeps every piece.
#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"
#include "platform/render/gradient.h"

namespace rd {

class FinishSystem : public Behaviour {
 public:
  static constexpr int kMaxPieces = 100;  // a longer row is refused as content; Create stops there

  bool isSpawnOnEnable = false;
  int spawnAmount = 0;
  Template prefab;  // a mesh renderer on its root, a UI text on itself or below
  std::vector<Ref<Object>> finishPiecesList;
  Vec3 offset;
  Vec3 rotation;                      // local Euler degrees of every piece
  std::vector<Color> materialColors;  // held; read by nothing
  std::vector<Gradient> gradients;

  void onEnable() override;
  Routine Create(int amount);

  static void describe(TypeBuilder<FinishSystem>& t);

 private:
  float gradientTime(int i) const;
};

}  // namespace rd
