/*
 * Decides one frame of play at a time and turns the decision into pointer or text input.
 * beforeFrame tries its cases in a fixed order (finished level, start panel, tap-to-play, runner
 * pilot, timing bar), and the first that applies takes the frame. Waits are kept as points in game
 * time and compared with now_, which beforeFrame refreshes first. A negative startAfter_ or
 * finishSeenAt_ means no such wait is running.
 */
#include "app/bot.h"

#include <cmath>

#include "app/numbers.h"
#include "game/duel/BarController.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/duel/RingDisplay.h"
#include "game/flow/CanvasManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/lobby/IoCanvasManager.h"
#include "game/lobby/StartPanel.h"
#include "platform/animation/animation.h"
#include "platform/core/runtime.h"
#include "platform/ui/ui.h"

namespace rd::app {
namespace {

// A person takes a moment to see the bar is ready, and longer to read the finish panel.
constexpr float kReactMin = 0.25f, kReactMax = 0.6f;
constexpr float kMenuMin = 0.6f, kMenuMax = 1.2f;
constexpr float kFinishMin = 1.5f, kFinishMax = 2.5f;
constexpr const char* kNickname = "RingBot";

}  // namespace

std::optional<Bot> Bot::named(const std::string& text, uint64_t seed, std::string& error) {
  if (std::optional<HumanModel> human = humanModelNamed(text)) return Bot(*human, seed);
  if (text == "perfect") return Bot(1.0f, seed);
  if (text == "none") return Bot(kNeverTaps, seed);
  // A plain decimal, as every number option takes: no blanks, hex or exponents.
  std::optional<double> v = plainDecimal(text);
  if (!v || *v > 1) {
    error = "--bot: '" + text +
            "' is not a skill from 0 to 1, 'perfect', 'none', 'newcomer', 'casual' or 'expert'";
    return std::nullopt;
  }
  return Bot(float(*v), seed);
}

Bot::Bot(float skill, uint64_t seed) : skill_(skill), seed_(seed), random_(seed * 2654435761u + 97) {}

// Skill 1 lets this bot past the skill_ >= 0 check in front of the pilot; on the bar, eye_ takes
// over before skill_ is read. The delegated constructor must run first, because playRunnerAs uses
// seed_.
Bot::Bot(const HumanModel& model, uint64_t seed) : Bot(1.0f, seed) {
  playRunnerAs(model);
  eye_.emplace(model, seed);
}

void Bot::tap(Runtime& rt, float x, float y, float lead) {
  rt.input().pointerDown({x, y}, lead);
  rt.input().pointerUp({x, y});
}

bool Bot::tapObject(Runtime& rt, const Object* o) {
  std::optional<Vec2> at = o && o->activeInHierarchy() ? screenCenterOf(*o) : std::nullopt;
  if (at) tap(rt, at->x, at->y);
  return bool(at);
}

bool Bot::answerStartPanel(Runtime& rt) {
  IoCanvasManager* lobby = instanceOf<IoCanvasManager>(rt).get();
  Object* panel = lobby ? lobby->startRect.get() : nullptr;
  StartPanel* start = panel && panel->activeInHierarchy() ? panel->get<StartPanel>() : nullptr;
  if (!start || !start->nickField) return false;
  // Drawn once per step and cleared when the step is due, so focusing the field, typing and
  // pressing play each get their own 0.6 to 1.2 s. Waiting still returns true, which keeps
  // beforeFrame from going on to its later cases.
  if (startAfter_ < 0) startAfter_ = now_ + random_.range(kMenuMin, kMenuMax);
  if (now_ < startAfter_) return true;
  startAfter_ = -1;
  UiSystem* ui = rt.facility<UiSystem>();
  UiInputField* field = start->nickField.get();
  if (!field->text.empty())
    tapObject(rt, start->playButton.get());
  else if (ui && ui->focusedField() == field)
    rt.input().textTyped(kNickname);
  else
    tapObject(rt, &field->object());
  return true;
}

bool Bot::tapButton(Runtime& rt, bool next) {
  CanvasManager* hud = instanceOf<CanvasManager>(rt).get();
  if (!hud) return false;
  Object* button = (next ? hud->nextLevelButton : hud->retryLevelButton).get();
  if (!button || !button->activeInHierarchy()) return false;
  std::optional<Vec2> at = screenCenterOf(*button);
  if (!at) return false;
  tap(rt, at->x, at->y);
  return true;
}

void Bot::beforeFrame(Runtime& rt, int finishedLevels) {
  now_ = rt.time().time;
  if (finishedLevels > handledLevels_) {
    pilot_.release(rt);
    // Drawn once per finished level. If neither button can be tapped when the wait ends, the time
    // stays in the past and each later frame tries again.
    if (finishSeenAt_ < 0) finishSeenAt_ = now_ + random_.range(kFinishMin, kFinishMax);
    if (now_ < finishSeenAt_) return;
    // Next after a win, retry after a loss: whichever the finish panel offers.
    if (tapButton(rt, true) || tapButton(rt, false)) {
      ++handledLevels_;
      ++movedOn_;
      finishSeenAt_ = -1;
      armedSeen_ = false;
    }
    return;
  }
  if (answerStartPanel(rt)) return;
  GameManager* game = instanceOf<GameManager>(rt).get();
  if (!game) return;
  if (!game->isGameRunning) {
    CanvasManager* hud = instanceOf<CanvasManager>(rt).get();
    Object* play = hud ? hud->tapToPlayButton.get() : nullptr;
    if (!play || !play->activeInHierarchy()) return;
    if (startAfter_ < 0) startAfter_ = now_ + random_.range(kMenuMin, kMenuMax);
    if (now_ < startAfter_) return;
    if (std::optional<Vec2> at = screenCenterOf(*play)) tap(rt, at->x, at->y);
    startAfter_ = -1;
    return;
  }
  // The skill test comes first so that a bot with skill -1 never reaches the pilot. When the pilot
  // returns true, the bar is left alone for this frame.
  if (skill_ >= 0 && pilot_.play(rt, [this] { return skill_ >= 1 || random_.value() < skill_; })) return;
  playBar(rt);
}

void Bot::playBar(Runtime& rt) {
  if (eye_) {
    Vec2 screen = rt.screenSize();
    if (std::optional<float> lead = eye_->touch(rt)) tap(rt, screen.x * 0.5f, screen.y * 0.5f, *lead);
    return;
  }
  LevelManager* levels = instanceOf<LevelManager>(rt).get();
  GameAreaDisplay* area = levels ? levels->_area.get() : nullptr;
  BarController* bar = area ? area->bar.get() : nullptr;
  PlayerDisplay* player = area ? area->_player.get() : nullptr;
  RingDisplay* ring = player ? player->myRing.get() : nullptr;
  // A person taps a ready bar whose stick swings, not a frozen one.
  bool ready = bar && bar->working && bar->myStick && bar->_animator && bar->_animator->speed > 0 &&
               bar->object().activeInHierarchy() && player->shooting && ring && ring->handed;
  if (!ready) {
    armedSeen_ = false;
    return;
  }
  if (skill_ < 0) return;
  // Delay and aim are drawn once per arming. Drawing them again every frame would make the result
  // depend on how long the stick stays in the band, not just on skill_.
  if (!armedSeen_) {
    armedSeen_ = true;
    tapAfter_ = now_ + random_.range(kReactMin, kReactMax);
    aimForBand_ = skill_ >= 1 || random_.value() < skill_;
  }
  if (now_ < tapAfter_) return;
  // A stick reading of 330 degrees becomes 30, the form compared with the green limits.
  float angle = std::fabs(bar->myStick->localEulerAngles().x - 360.0f);
  bool inBand = angle >= player->minGreenAngle && angle <= player->maxGreenAngle;
  // A bot aiming to miss waits for the stick to be outside the band, just as one aiming to hit
  // waits for it to be inside.
  if (inBand != aimForBand_) return;
  Vec2 screen = rt.screenSize();
  tap(rt, screen.x * 0.5f, screen.y * 0.5f);
  armedSeen_ = false;
}

}  // namespace rd::app
