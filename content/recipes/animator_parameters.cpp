// The animator parameters of the game's characters, each declared once with its kind: game code sets
// them by these names and the graphs in content/templates test them (a misspelt one is a content
// error, or an assertion in a debug build).
//   duel characters: the "Sad" reaction and the "Idle" that ends it
//   runner: "Run" with its speed "yDir"; each action's trigger with its blend value (game/runner/)
#include "platform/animation/animation_graph.h"

namespace rd {
namespace {

const bool declared = [] {
  for (const char* trigger : {"Sad", "Idle", "Run", "Jump", "Attack", "Slide", "Dodge", "Block", "Fly"})
    declareAnimatorParameter(trigger, ParameterKind::Trigger);
  for (const char* value :
       {"yDir", "JumpFloat", "AttackFloat", "SlideFloat", "DodgeFloat", "BlockFloat", "FlyFloat"})
    declareAnimatorParameter(value, ParameterKind::Float);
  return true;
}();

}  // namespace
}  // namespace rd
