// A small world for the runner's behaviours: a game manager (running or not), one runner object,
// and a finger that the test moves between frames.
#pragma once

#include "game/flow/GameManager.h"
#include "platform/core/runtime.h"

namespace rd::testing {

struct RunnerWorld {
  static constexpr float kFrame = 1.0f / 60.0f;
  Runtime rt;
  GameManager* game;
  Object* runner;

  explicit RunnerWorld(bool running = true, Services services = {})
      : rt(std::move(services)),
        game(rt.createObject("GameManager")->add<GameManager>()),
        runner(rt.createObject("Runner")) {
    game->isGameRunning = running;
    game->gameSpeed = 1;
  }
  void frame() { rt.frame(kFrame); }
  void down(float x, float y) {
    rt.input().pointerDown({x, y});
    frame();
  }
  void hold(float x, float y, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      rt.input().pointerMove({x, y});
      frame();
    }
  }
  void up() {
    rt.input().pointerUp();
    frame();
  }
};

}  // namespace rd::testing
