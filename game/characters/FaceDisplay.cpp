#include "game/characters/FaceDisplay.h"

#include "platform/animation/tween.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"
#include "platform/render/render.h"

namespace rd {

namespace {

// An expression's blend counts as fully up at 98 and as down at 3; it then snaps to 0.
constexpr float kShapeUp = 98;
constexpr float kShapeDown = 3;
constexpr float kFullWeight = 100;
// An expression that drives a single blend shape.
constexpr int kNoShape = -1;
constexpr int kMaxShapeIndex = 255;

}  // namespace

void FaceDisplay::onFirstFrame() { start(EyesOpenLoop()); }

void FaceDisplay::onFrame() {
  if (emotes && emotes->activeSelf()) {
    if (Camera* camera = Camera::main(runtime())) emotes->lookAt(camera->object().position(), Vec3::up());
  }
  if (input().keyPressed(Key::R)) start(PaintRedMyFace());
}

void FaceDisplay::Starter(Routine target) {
  start(std::move(target));
  start(EyesOpenLoop());
}

Routine FaceDisplay::Angry() {
  if (stopEyes) co_return;
  stopEyes = true;
  start(OpenEmote(0));
  start(PaintRedMyFace());
  co_await Expression(angryIndex, kNoShape, 2);
}

Routine FaceDisplay::Happy() {
  stopEyes = true;
  start(OpenEmote(1));
  co_await Expression(happyIndex, kNoShape, 2);
}

Routine FaceDisplay::Confused() {
  stopEyes = true;
  start(OpenEmote(2));
  co_await Expression(confusedIndex, mouthOpenIndex, 3);
}

Routine FaceDisplay::Expression(int shape, int pairedShape, float holdSeconds) {
  // The test comes before each step: a shape already up (another expression's) is not touched.
  while (targetShape < kShapeUp) {
    targetShape = lerp(targetShape, kFullWeight, movementLerp);
    setShapes(shape, pairedShape, targetShape);
    co_await nextPhysicsStep();
  }
  co_await waitSeconds(holdSeconds);
  while (targetShape > kShapeDown) {
    targetShape = lerp(targetShape, 0.0f, movementLerp);
    setShapes(shape, pairedShape, targetShape);
    co_await nextPhysicsStep();
  }
  targetShape = 0;
  setShapes(shape, pairedShape, 0);
  stopEyes = false;
}

void FaceDisplay::setShapes(int shape, int pairedShape, float weight) {
  if (!_skinmesh) return;
  _skinmesh->setBlendShapeWeight(shape, weight);
  if (pairedShape != kNoShape) _skinmesh->setBlendShapeWeight(pairedShape, weight);
}

Routine FaceDisplay::EyesOpenLoop() {
  if (actived) co_return;
  actived = true;
  float eyelid = 0;  // the loop's own weight; an expression pausing the blink does not reset it
  auto setEyelid = [this](float w) {
    if (_skinmesh) _skinmesh->setBlendShapeWeight(eyesOpenCloseIndex, w);
  };
  for (;;) {
    if (stopEyes) {
      setEyelid(0);
      co_await waitSeconds(3);
      co_await nextPhysicsStep();
    } else if (eyelid < kFullWeight && !eyesOpen) {
      eyelid = lerp(eyelid, kFullWeight, movementLerp);
      setEyelid(eyelid);
      if (eyelid > kShapeUp) {
        eyesOpen = true;
        co_await waitSeconds(0.1f);
      }
      co_await nextPhysicsStep();
    } else if (eyelid > 0 && eyesOpen) {
      eyelid = lerp(eyelid, 0.0f, movementLerp);
      setEyelid(eyelid);
      if (eyelid < kShapeDown) {
        eyesOpen = false;
        co_await waitSeconds(2);
      }
      co_await nextPhysicsStep();
    } else {
      co_await nextPhysicsStep();
    }
  }
}

Routine FaceDisplay::OpenEmote(int spriteIndex) {
  if (!emoteSystem || !emotes) co_return;
  if (emotes->activeSelf()) {
    // Replace the showing picture at once; the older routine is left to finish on its own.
    emotes->setActive(false);
    start(OpenEmote(spriteIndex));
    co_return;
  }
  if (_emoteSprite && spriteIndex >= 0 && spriteIndex < int(spriteList.size()))
    _emoteSprite->sprite = spriteList[size_t(spriteIndex)];
  emotes->setLocalScale({0, 0, 0});
  emotes->setActive(true);
  co_await waitFor(scaleTo(emotes.get(), {1, 1, 1}, 1));
  co_await waitSeconds(0.5f);
  if (!emotes) co_return;
  co_await waitFor(scaleTo(emotes.get(), {0, 0, 0}, 1));
  if (emotes) emotes->setActive(false);
}

Routine FaceDisplay::PaintRedMyFace() {
  if (painted) co_return;
  painted = true;
  // The renderer owns its material instances, so the flush stays on this character.
  colorTo(myFace.get(), faceColor, 1, "_Tint", faceMaterialIndex);
  co_await waitSeconds(2);
  if (myFace) co_await waitFor(colorTo(myFace.get(), Color{1, 1, 1, 1}, 1, "_Tint", faceMaterialIndex));
  painted = false;
}

void FaceDisplay::describe(TypeBuilder<FaceDisplay>& t) {
  RD_FIELDS(FaceDisplay, _skinmesh, targetShape, angryIndex, happyIndex, confusedIndex, mouthOpenIndex,
            eyesOpenCloseIndex, movementLerp, eyesScale, emotes, _emoteSprite, spriteList, emoteSystem,
            myFace, faceMaterialIndex, stopEyes, eyesOpen, actived, faceColor, painted)
      .pictureOnly(kFrameCallback)  // the emote turning to the camera, the flush key
      // Blend shape indices: a mesh-less renderer grows its weights list to the index it is given.
      .range("angryIndex", 0, kMaxShapeIndex)
      .range("happyIndex", 0, kMaxShapeIndex)
      .range("confusedIndex", 0, kMaxShapeIndex)
      .range("mouthOpenIndex", 0, kMaxShapeIndex)
      .range("eyesOpenCloseIndex", 0, kMaxShapeIndex)
      .op("Angry", &FaceDisplay::Angry)
      .op("Happy", &FaceDisplay::Happy)
      .op("Confused", &FaceDisplay::Confused)
      .op("PaintRedMyFace", &FaceDisplay::PaintRedMyFace);
}

RD_COMPONENT(FaceDisplay)

}  // namespace rd
