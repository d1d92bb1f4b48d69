// The aim line: the sampled arc against the quadratic formula, its dots, hiding, the one-instance
// rule, and the game scene showing it while the player aims.
#include <gtest/gtest.h>

#include <memory>

#include "game/duel/AimLineDisplay.h"
#include "game/duel/AimLineManager.h"
#include "game/duel/BarController.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/duel/RingDisplay.h"
#include "game/flow/LevelManager.h"
#include "platform/core/codec.h"
#include "platform/core/reflect.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rd {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

Template dotTemplate() {
  auto data = std::make_shared<TemplateData>();
  data->path = "test/dot.json";
  data->root = std::make_shared<const Json>(Json{{"name", "Dot"}});
  return Template{data};
}

struct AimLine {
  Runtime rt;
  Object* start = rt.createObject("Start");
  Object* peak = rt.createObject("Peak");
  Object* end = rt.createObject("End");
  AimLineManager* aim = nullptr;

  explicit AimLine(float vertexCount) {
    Object* o = rt.createObject("AimLine");
    o->setActive(false);
    aim = o->add<AimLineManager>();
    aim->startPoint = start;
    aim->peakPoint = peak;
    aim->endPoint = end;
    aim->_lineRenderer = o->add<LineRenderer>();
    aim->vertexCount = vertexCount;
    aim->point2YPosition = 2;
    aim->spherePrefab = dotTemplate();
    end->setPosition({4, 0, 0});
    o->setActive(true);
    rt.frame(kFrame);  // the dots are made before the first frame
  }
  int activeDots() const {
    int n = 0;
    for (auto& d : aim->sphereList) n += d && d->activeSelf();
    return n;
  }
};

// B(t) = lerp(lerp(S, P, t), lerp(P, E, t), t) with S (0,0,0), P (2,2,0), E (4,0,0): (4t, 4t(1-t), 0).
Vec3 arc(float t) { return {4 * t, 4 * t * (1 - t), 0}; }

TEST(AimLine, SamplesTheQuadraticArcAndPlacesOneDotPerStep) {
  struct Case {
    float vertexCount;
    size_t points, dots;
  } cases[] = {
      {4, 5, 4},     // t = 0, 0.25, 0.5, 0.75, 1: the end point is sampled but gets no dot
      {10, 10, 10},  // single-precision steps of 0.1 overshoot 1: the last point is near t = 0.9
      {10.5f, 11, 11}, {1, 2, 1}, {0, 1, 0},  // no step: the start point alone
      {-2, 1, 0},  // a negative count would never end the sampling; it samples the start alone
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.vertexCount);
    AimLine a(c.vertexCount);
    EXPECT_EQ(a.aim->sphereList.size(), c.dots);
    EXPECT_EQ(a.activeDots(), 0) << "made hidden";
    a.aim->SetLine();
    EXPECT_NEAR((a.peak->position() - Vec3{2, 2, 0}).length(), 0, 1e-5f);
    ASSERT_EQ(a.aim->pointList.size(), c.points);
    float step = c.vertexCount > 0 ? 1 / c.vertexCount : 0;
    for (size_t i = 0; i < c.points; ++i)
      EXPECT_NEAR((a.aim->pointList[i] - arc(float(i) * step)).length(), 0, 1e-4f) << i;
    EXPECT_EQ(a.aim->_lineRenderer->points, a.aim->pointList);
    EXPECT_EQ(a.activeDots(), int(c.dots));
    for (size_t i = 0; i < c.dots; ++i)
      EXPECT_NEAR((a.aim->sphereList[i]->position() - a.aim->pointList[i]).length(), 0, 1e-5f);
  }
  AimLine four(4);
  four.aim->SetLine();
  std::vector<Vec3> expected{{0, 0, 0}, {1, 0.75f, 0}, {2, 1, 0}, {3, 0.75f, 0}, {4, 0, 0}};
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR((four.aim->pointList[i] - expected[i]).length(), 0, 1e-5f) << i;
}

TEST(AimLine, HideEmptiesTheLineAndHidesEveryDotAndShowingAgainReusesThem) {
  AimLine a(4);
  a.aim->SetLine();
  a.aim->ResetEndPoint();
  EXPECT_EQ(a.aim->pointList.size(), 5u) << "ResetEndPoint changes nothing";
  a.aim->HideLine();
  EXPECT_EQ(a.activeDots(), 0);
  EXPECT_EQ(a.aim->_lineRenderer->positionCount(), 0);
  a.end->setPosition({0, 0, 8});
  a.aim->SetLine();
  EXPECT_EQ(a.aim->sphereList.size(), 4u);
  EXPECT_EQ(a.activeDots(), 4);
  EXPECT_NEAR((a.aim->pointList.back() - Vec3{0, 0, 8}).length(), 0, 1e-5f) << "rebuilt from scratch";
}

TEST(AimLine, ASecondAimLineRemovesItself) {
  AimLine a(4);
  Object* other = a.rt.createObject("Other");
  other->setActive(false);
  other->add<AimLineManager>()->vertexCount = 4;
  Ref<Object> second = other;
  other->setActive(true);
  a.rt.frame(kFrame);
  EXPECT_FALSE(second);
  EXPECT_EQ(instanceOf<AimLineManager>(a.rt).get(), a.aim);
}

// The game scene as shipped: the arc shows from the ring in the hand to the peg while the bar is
// armed, and hides at the throw.
TEST(AimLineInGame, ShowsWhileThePlayerAimsAndHidesAtTheThrow) {
  for (bool switchedOff : {false, true}) {
    SCOPED_TRACE(switchedOff ? "switched off by the level" : "shown");
    MemoryPrefStore store;
    store.setString("Nickname", "Tester");  // a returning player: the lobby asks for no name
    Runtime rt(Services{.prefs = &store, .contentRoot = RD_CONTENT_DIR});
    ASSERT_EQ(rt.loadScene("scenes/game.json"), std::vector<std::string>{});
    rt.frame(kFrame);
    GameAreaDisplay* area = instanceOf<LevelManager>(rt)->_area.get();
    ASSERT_TRUE(area);
    area->object().get<AimLineDisplay>()->showAimLine = !switchedOff;
    AimLineManager* aim = instanceOf<AimLineManager>(rt).get();
    ASSERT_TRUE(aim);
    rt.find("Canvas/MainMenu/TapToPlay")->get<UiButton>()->click();
    auto armed = [&] {
      return area->bar->working && area->_player->shooting && area->_player->myRing &&
             area->_player->myRing->handed;
    };
    for (int i = 0; i < 600 && !armed(); ++i) rt.frame(kFrame);
    ASSERT_TRUE(armed());
    rt.frame(kFrame);
    LineRenderer* line = aim->_lineRenderer.get();
    if (switchedOff) {
      EXPECT_EQ(line->positionCount(), 0);
      continue;
    }
    ASSERT_GT(line->positionCount(), 2);
    EXPECT_NEAR((line->points.front() - area->_player->myRing->object().position()).length(), 0, 1e-4f);
    EXPECT_GT(aim->peakPoint->position().y, 1.3f) << "the peak stands above the counter";
    EXPECT_TRUE(aim->sphereList.front()->activeSelf());
    rt.input().pointerDown({270, 300});
    rt.input().pointerUp({270, 300});
    rt.frame(kFrame);
    EXPECT_EQ(line->positionCount(), 0) << "hidden at the throw";
    EXPECT_FALSE(aim->sphereList.front()->activeSelf());
  }
}

}  // namespace
}  // namespace rd
