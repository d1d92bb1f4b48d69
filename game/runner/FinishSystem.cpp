#include "game/runner/FinishSystem.h"

#include "platform/core/runtime.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rd {

void FinishSystem::onEnable() {
  if (isSpawnOnEnable) start(Create(spawnAmount));
}

Routine FinishSystem::Create(int amount) {
  for (int i = 0; i < amount; ++i) {
    Object* piece = instantiate(prefab, &object());
    if (piece) {
      piece->setPosition(object().position() + offset * float(i));
      piece->setLocalEulerAngles(rotation);
      if (!gradients.empty())
        if (MeshRenderer* mesh = piece->get<MeshRenderer>())
          mesh->material().setColor("_Color", gradients[0].evaluate(float(i) / float(spawnAmount)));
      if (UiText* label = piece->getInChildren<UiText>(true)) label->text = std::to_string(i + 1) + "X";
      finishPiecesList.push_back(piece);
    }
    co_await nextPhysicsStep();
  }
}

void FinishSystem::describe(TypeBuilder<FinishSystem>& t) {
  RD_FIELDS(FinishSystem, isSpawnOnEnable, spawnAmount, prefab, finishPiecesList, offset, rotation,
            materialColors, gradients)
      .op("Create", &FinishSystem::Create);
}

RD_COMPONENT(FinishSystem)

}  // namespace rd
