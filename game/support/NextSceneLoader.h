// NextSceneLoader — waitDelay seconds after its first frame, loads the build scene openSceneIndex
// (content/scenes/build.json) in place of the current one; objects kept across loads stay.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class NextSceneLoader : public Behaviour {
 public:
  int openSceneIndex = 0;
  float waitDelay = 0;

  void onFirstFrame() override;
  Routine CallNextScene();

  static void describe(TypeBuilder<NextSceneLoader>& t);
};

}  // namespace rd
