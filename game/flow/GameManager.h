// GameManager — the running state of a level and its three transitions: StartGame, LevelComplete and
// LevelFail. Each sends one analytics progression event and moves the camera; the end of a level
// also opens the HUD's finish panel. Sets the frame rate, screen sleep and time scale at start.
//
// The running flag is the guard that makes a level end once: the first of LevelComplete and
// LevelFail to arrive clears it, and later calls of either do nothing until the next StartGame.
#pragma once

#include "game/flow/Singleton.h"
#include "platform/core/behaviour.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

class PlayerDisplay;
class CameraDisplay;

class GameManager : public Behaviour {
 public:
  // Whether a level is being played: the live manager's isGameRunning (false without one).
  static bool running(Runtime& rt) {
    GameManager* game = instanceOf<GameManager>(rt).get();
    return game && game->isGameRunning;
  }

  Ref<Object> conffetti;       // the burst shown on completion; LevelManager::ResetLevel hides it
  bool isGameRunning = false;  // from StartGame until FinishTheGame
  bool waitIOPlayer = false;   // the lobby's waiting-for-opponent routine runs; read by nothing
  Ref<PlayerDisplay> player;   // set when the level's player comes from LevelManager::playerPrefab
  float gameSpeed = 0;         // time scale applied before the first frame unless exactly 1
  Ref<CameraDisplay> _camera;

  void onCreate() override;
  void onFirstFrame() override;

  void StartGame();
  void FinishTheGame();
  void LevelComplete();
  void LevelFail();

  static void describe(TypeBuilder<GameManager>& t);
};

}  // namespace rd
