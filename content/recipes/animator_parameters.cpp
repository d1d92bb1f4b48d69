// The animator parameters of the game's characters, each declared once with its kind: game code sets
// them by these names and the graphs in content/templates test them (a misspelt one is a content
// error, or an assertion in a debug build).
#include "platform/animation/animation_graph.h"

namespace rd {
namespace {

const bool declared = [] {
  // The duel characters' reaction and the trigger that ends it; the runner's run and its actions.
  for (const char* trigger : {"Sad", "Idle", "Run", "Jump", "Attack", "Slide", "Dodge", "Block", "Fly"})
    declareAnimatorParameter(trigger, ParameterKind::Trigger);
  // The runner's speed, and each action's blend value (game/runner/).
  for (const char* value :
       {"yDir", "JumpFloat", "AttackFloat", "SlideFloat", "DodgeFloat", "BlockFloat", "FlyFloat"})
    declareAnimatorParameter(value, ParameterKind::Float);
  return true;
}();

}  // namespace
}  // namespace rd
