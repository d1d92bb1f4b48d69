// The tags of the game's objects, each declared once: content gives them (a ring, the glass, a
// peg's hit zone, the runner) and behaviours compare with them in their trigger callbacks.
#include "platform/core/scene.h"

namespace rd {
namespace {

const bool declared = [] {
  for (const char* tag : {"Ring", "Glass", "Success", "Player"}) declareTag(tag);
  return true;
}();

}  // namespace
}  // namespace rd
