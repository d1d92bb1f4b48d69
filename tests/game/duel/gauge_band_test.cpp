// The gauge's tick: one each time the needle's reading turns from falling to rising, none while
// the needle holds still, however long it holds.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/duel/BarController.h"
#include "game/duel/GaugeBand.h"
#include "platform/audio/audio.h"
#include "platform/core/runtime.h"

namespace rd {
namespace {

TEST(GaugeBand, TicksOnceAtEachTurnOfTheNeedleAndNeverWhileItHolds) {
  RecordingAudio out;
  Runtime rt;
  rt.facility<Audio>()->setOutput(&out);
  Object* bar = rt.createObject("Bar");
  Object* stick = rt.createObject("Stick", bar);
  bar->add<BarController>()->myStick = stick;
  bar->add<GaugeBand>();
  // The stick's x angle frame by frame: a larger angle reads lower on the gauge.
  struct Step {
    float angle;
    int ticksSoFar;
  } steps[] = {
      {10, 0}, {20, 0}, {30, 0},  // the reading falls
      {30, 0}, {30, 0}, {30, 0},  // and holds
      {20, 1}, {10, 1},           // rises: the needle turned
      {10, 1}, {10, 1},           // holds
      {20, 1}, {30, 1},           // falls: the other end's turn is silent
      {30, 1}, {20, 2},           // rises again
  };
  for (const Step& s : steps) {
    stick->setLocalEulerAngles({s.angle, 0, 0});
    rt.frame(1.0f / 60.0f);
    int ticks =
        int(std::count_if(out.plays.begin(), out.plays.end(), [](auto& p) { return p.sound == "tick"; }));
    EXPECT_EQ(ticks, s.ticksSoFar) << "after angle " << s.angle;
  }
}

}  // namespace
}  // namespace rd
