// A duel level built in code for the duel tests: the managers, the camera rig with the bar's mount,
// the arena with its timing bar, marker, pegs and glass track, and both sides with their rigs and
// rings. Everything is made under an inactive root and switched on by begin(), so that every
// creation step sees the configured fields, as with a spawned level template. One frame of 0.02 s
// runs exactly one physics step.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/duel/AnimatorController.h"
#include "game/duel/BarController.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/GlassDisplay.h"
#include "game/duel/GlassPositioner.h"
#include "game/duel/MarkFadeOut.h"
#include "game/duel/PersonDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/duel/RingDisplay.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "platform/animation/animation.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace rd::test {

constexpr float kStep = 0.02f;

struct DuelSide {
  Object* object = nullptr;
  AnimatorController* rig = nullptr;
  RingDisplay* ring = nullptr;
  Object* peg = nullptr;  // the "Success" volume; its origin is where a pinned ring rests
};

struct DuelWorld {
  RecordingLog log;
  RecordingAnalytics events;
  Runtime rt{Services{.log = &log, .analytics = &events}};
  Object* root = rt.createObject("Scene");
  GameManager* game = nullptr;
  LevelManager* levels = nullptr;
  Object* mount = nullptr;
  GameAreaDisplay* arena = nullptr;
  BarController* bar = nullptr;
  Object* stick = nullptr;
  GlassDisplay* glass = nullptr;
  std::vector<GlassPositioner*> slots;
  Object* testGlassPos = nullptr;
  DuelSide playerSide, personSide;
  PlayerDisplay* player = nullptr;
  PersonDisplay* person = nullptr;

  // A track of slots -half .. half along z.
  explicit DuelWorld(int half = 3) {
    root->setActive(false);
    game = make("GameManager")->add<GameManager>();
    game->gameSpeed = 1;
    levels = make("LevelManager")->add<LevelManager>();
    levels->glassMode = true;
    testGlassPos = make("TestGlassPos");
    testGlassPos->setPosition({0.3f, 1.5f, 0});
    levels->testGlassPos = testGlassPos;

    Object* camera = make("Camera");
    camera->add<Camera>();
    camera->setPosition({0, 3, -3});
    mount = make("BarMount", make("BarRig", camera));
    mount->setLocalPosition({0, -0.3f, 0.8f});

    // The sides come before the arena, so that they have registered when the glass looks them up.
    playerSide = side("Player", true, {0, 1, -2});
    personSide = side("Person", false, {0, 1, 2});
    player = playerSide.object->add<PlayerDisplay>();
    player->myColor = {0.2f, 0.4f, 1, 1};
    player->minGreenAngle = 80;
    player->maxGreenAngle = 100;
    person = personSide.object->add<PersonDisplay>();
    person->myColor = {1, 0.4f, 0.2f, 1};

    Object* area = make("Arena");
    arena = area->add<GameAreaDisplay>();
    Object* barObject = make("Bar", area);
    barObject->setActive(false);
    barObject->setLocalScale({0.2f, 0.2f, 0.2f});
    bar = barObject->add<BarController>();
    stick = make("Stick", barObject);
    stick->add<Animator>();
    bar->myStick = stick;
    bar->speedRate = 0.25f;
    arena->bar = bar;

    glass = make("Glass", area)->add<GlassDisplay>();
    glass->object().add<RigidBody>()->setKinematic(true);
    glass->object().add<BoxCollider>();
    glass->myWater = make("Water", &glass->object());
    glass->waterVfx = make("Splash", &glass->object());
    glass->waterVfx->setActive(false);
    arena->_glass = glass;
    for (int i = -half; i <= half; ++i) {
      Object* s = make("Slot" + std::to_string(i), area);
      s->setPosition({0, 1, 0.5f * float(i)});
      GlassPositioner* slot = s->add<GlassPositioner>();
      slot->myPositionIndex = i;
      slot->duration = 0.5f;
      if (i != 0) slot->myRenderer = s->add<MeshRenderer>();
      slots.push_back(slot);
      arena->positionsList.push_back(slot);
    }
    arena->glassPosition = make("GlassTake", area);
    arena->glassPositionForEnemy = make("GlassTakeForEnemy", area);

    Object* marker = make("Marker", area);
    MarkFadeOut* mark = marker->add<MarkFadeOut>();
    mark->bg = make("Plate", marker)->add<SpriteRenderer>();
    mark->positive = make("Hit", marker)->add<SpriteRenderer>();
    mark->negative = make("Miss", marker)->add<SpriteRenderer>();
    arena->mark = mark;

    ringAndPeg(playerSide, true);
    ringAndPeg(personSide, false);
    arena->playerPerfectPos = playerSide.peg;
    arena->enemyPerfectPos = personSide.peg;
  }

  Object* make(const std::string& name, Object* parent = nullptr) {
    return rt.createObject(name, parent ? parent : root);
  }

  // A character with its rig and markers.
  DuelSide side(const std::string& name, bool isPlayer, Vec3 at) {
    DuelSide s;
    s.object = make(name);
    s.object->setPosition(at);
    s.rig = s.object->add<AnimatorController>();
    s.rig->player = isPlayer;
    s.rig->ikPositioner = make("Positioner", s.object);
    for (auto [field, marker] : {std::pair{&AnimatorController::handWaitPos, "HandWait"},
                                 {&AnimatorController::shootPos, "ShootPos"},
                                 {&AnimatorController::firstShootPos, "FirstShootPos"},
                                 {&AnimatorController::finalPos, "FinalPos"},
                                 {&AnimatorController::ringHandPos, "RingHand"},
                                 {&AnimatorController::glassReference, "GlassHand"},
                                 {&AnimatorController::handFacePos, "HandFace"}})
      s.rig->*field = make(marker, s.object);
    return s;
  }

  // The side's ring resting in front of it on the arena, and its peg beyond that.
  void ringAndPeg(DuelSide& s, bool isPlayer) {
    float toward = isPlayer ? 1.0f : -1.0f;
    Vec3 at = s.object->position();
    const std::string& name = s.object->name;
    Object* ring = make(name + "Ring", &arena->object());
    ring->setPosition(at + Vec3{0.3f, 0, 0.3f * toward});
    RigidBody* body = ring->add<RigidBody>();
    body->useGravity = false;
    ring->add<SphereCollider>()->radius = 0.05f;
    s.ring = ring->add<RingDisplay>();
    s.ring->playerRing = isPlayer;
    s.peg = make(name + "Peg", &arena->object());
    s.peg->setPosition(at + Vec3{0, 0.2f, 1.0f * toward});
    s.peg->tag = "Success";
    BoxCollider* volume = s.peg->add<BoxCollider>();
    volume->isTrigger = true;
    volume->size = {0.2f, 0.2f, 0.2f};
  }

  void begin() {
    root->setActive(true);
    run(kStep);
  }
  void startGame() { game->StartGame(); }
  void run(float seconds) {
    for (int i = 0, n = int(seconds / kStep + 0.5f); i < n; ++i) rt.frame(kStep);
  }
  int count(const std::string& line) const {
    return int(std::count(log.lines.begin(), log.lines.end(), line));
  }
  int eventCount(ProgressStatus s) const {
    return int(
        std::count_if(events.events.begin(), events.events.end(), [s](auto& e) { return e.status == s; }));
  }
};

}  // namespace rd::test
