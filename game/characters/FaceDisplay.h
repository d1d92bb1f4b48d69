// FaceDisplay — a duel character's face: the blink loop, one expression at a time (angry, happy,
// confused) blended on the face mesh's blend shapes (weights 0..100), an emote picture that pops up
// over the character facing the camera, and a red flush of the face material's "_Tint".
// Every routine runs on the face's own behaviour; blends move once per physics step.
#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class SkinnedMeshRenderer;
class SpriteRenderer;
struct Sprite;

class FaceDisplay : public Behaviour {
 public:
  Ref<SkinnedMeshRenderer> _skinmesh;  // the mesh whose blend shapes the expressions and blink drive
  float targetShape = 0;               // weight of the running expression's shape(s), shared by all
  int angryIndex = 0;
  int happyIndex = 0;
  int confusedIndex = 0;
  int mouthOpenIndex = 0;  // driven together with the confused shape
  int eyesOpenCloseIndex = 0;
  float movementLerp = 0;  // per physics step, towards each blend's goal
  Vec3 eyesScale;
  Ref<Object> emotes;  // emote holder; inactive while no emote shows
  Ref<SpriteRenderer> _emoteSprite;
  std::vector<const Sprite*> spriteList;  // 0 angry, 1 happy, 2 confused
  bool emoteSystem = false;
  Ref<SkinnedMeshRenderer> myFace;  // its material at faceMaterialIndex is flushed
  int faceMaterialIndex = 0;
  bool stopEyes = false;  // an expression runs: the blink holds the eyelids at 0
  bool eyesOpen = false;  // the eyelid blend is in its falling half
  bool actived = false;   // the blink loop was started once; never cleared
  Color faceColor{0, 0, 0, 0};
  bool painted = false;  // a flush is running

  void onFirstFrame() override;
  void onFrame() override;

  // Starts `target` (an expression of this face) and the blink loop on this face.
  void Starter(Routine target);
  Routine Angry();
  Routine Happy();
  Routine Confused();
  Routine EyesOpenLoop();
  Routine OpenEmote(int spriteIndex);
  Routine PaintRedMyFace();

  static void describe(TypeBuilder<FaceDisplay>& t);

 private:
  // The shape every expression shares: rise, hold, fall, snap to 0. pairedShape -1: none.
  Routine Expression(int shape, int pairedShape, float holdSeconds);
  void setShapes(int shape, int pairedShape, float weight);
};

}  // namespace rd
