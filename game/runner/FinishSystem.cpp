#include "game/runner/FinishSystem.h"

#include <algorithm>

#include "platform/core/reflect.h"
#include "platform/core/runtime.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rd {

void FinishSystem::onEnable() {
  if (isSpawnOnEnable) start(Create(spawnAmount));
}

// Piece i takes the gradient at i / spawnAmount. A build asked for directly while spawnAmount is 0
// would divide by zero and colour its pieces with no number at all; they take the start instead.
float FinishSystem::gradientTime(int i) const {
  return spawnAmount > 0 ? float(i) / float(spawnAmount) : 0.0f;
}

Routine FinishSystem::Create(int amount) {
  for (int i = 0; i < std::min(amount, kMaxPieces); ++i) {
    Object* piece = instantiate(prefab, &object());
    if (piece) {
      piece->setPosition(object().position() + offset * float(i));
      piece->setLocalEulerAngles(rotation);
      if (!gradients.empty())
        if (MeshRenderer* mesh = piece->get<MeshRenderer>())
          mesh->material().setColor("_Color", gradients[0].evaluate(gradientTime(i)));
      if (UiText* label = piece->getInChildren<UiText>(true)) label->text = std::to_string(i + 1) + "X";
      finishPiecesList.push_back(piece);
    }
    co_await nextPhysicsStep();
  }
}

void FinishSystem::describe(TypeBuilder<FinishSystem>& t) {
  RD_FIELDS(FinishSystem, isSpawnOnEnable, spawnAmount, prefab, finishPiecesList, offset, rotation,
            materialColors, gradients)
      .range("spawnAmount", 0, kMaxPieces)
      .op("Create", &FinishSystem::Create);
}

RD_COMPONENT(FinishSystem)

}  // namespace rd
