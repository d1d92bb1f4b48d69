// The face: expression blends step by step, Angry's guard, emote replacement, the flush's guard.
#include <gtest/gtest.h>

#include <functional>

#include "game/characters/FaceDisplay.h"
#include "platform/render/render.h"

namespace rd {
namespace {

constexpr float kStep = 0.02f;  // one frame of this length runs exactly one physics step
enum Shape { kAngry, kHappy, kConfused, kMouth, kEyes };  // blend-shape indices

struct FaceTest : ::testing::Test {
  // Members initialise in declaration order, so the runtime must stay ahead of the objects created
  // from it.
  Runtime rt;
  Sprite pictures[3];
  Object* character = rt.createObject("Character");
  SkinnedMeshRenderer* mesh = character->add<SkinnedMeshRenderer>();
  Object* holder = rt.createObject("Emotes", character);
  SpriteRenderer* picture = holder->add<SpriteRenderer>();
  FaceDisplay* face = nullptr;

  FaceTest() {
    // The picture starts hidden, so a test that later finds it active knows that an emote switched
    // it on.
    holder->setActive(false);
    face = character->add<FaceDisplay>();
    // Both references name the same renderer, so weight() and tint() read back from one mesh
    // whichever of them the face writes through.
    face->_skinmesh = mesh;
    face->myFace = mesh;
    face->angryIndex = kAngry;
    face->happyIndex = kHappy;
    face->confusedIndex = kConfused;
    face->mouthOpenIndex = kMouth;
    face->eyesOpenCloseIndex = kEyes;
    // Each step closes a tenth of the distance to the target, so a rise towards 100 goes 10, 19,
    // 27.1 and so on. The step counts and peak values expected below all follow from this number.
    face->movementLerp = 0.1f;
    face->emotes = holder;
    face->_emoteSprite = picture;
    face->spriteList = {&pictures[0], &pictures[1], &pictures[2]};
    face->emoteSystem = true;
    face->faceColor = {1, 0.3f, 0.3f, 1};
  }
  // Adding a half rounds to the nearest whole frame, so 0.2 s is 10 frames even if the float
  // division lands just under 10.
  void run(float seconds) {
    for (int i = 0, n = int(seconds / kStep + 0.5f); i < n; ++i) rt.frame(kStep);
  }
  float weight(Shape s) const { return mesh->blendShapeWeight(s); }
  Color tint() const { return mesh->materials[0].color("_Tint"); }
};

// After n steps the weight is 100 * (1 - 0.9^n): 97.97 at step 37 and 98.18 at step 38, where the
// rise ends. Falling from there it is 3.03 after 33 steps and 2.73 after 34, and then it is set to
// 0.
TEST_F(FaceTest, ExpressionRisesIn38StepsHoldsAndFallsIn34) {
  struct Case {
    const char* name;
    std::function<Routine(FaceDisplay&)> expression;
    Shape shape;
    Shape paired;  // driven together with shape, or the same
    int emote;
    float hold;
    bool flushes;
  } cases[] = {
      {"Angry", &FaceDisplay::Angry, kAngry, kAngry, 0, 2, true},
      {"Happy", &FaceDisplay::Happy, kHappy, kHappy, 1, 2, false},
      {"Confused", &FaceDisplay::Confused, kConfused, kMouth, 2, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starter runs the expression up to its first wait before it returns, so the checks below need
    // no frame in between.
    face->Starter(c.expression(*face));
    EXPECT_TRUE(face->stopEyes);
    EXPECT_EQ(picture->sprite, &pictures[c.emote]);
    EXPECT_EQ(face->painted, c.flushes);

    // The first rise step has already happened here, so index 0 holds step 1 and index 37 holds
    // step 38. Only changes are recorded; frames that repeat the 38th value are counted as the
    // hold.
    std::vector<float> distinct{weight(c.shape)};
    int framesAtTop = 0;
    while (distinct.back() != 0 || distinct.size() == 1) {
      rt.frame(kStep);
      EXPECT_EQ(weight(c.paired), weight(c.shape));
      if (weight(c.shape) != distinct.back())
        distinct.push_back(weight(c.shape));
      else if (distinct.size() == 38)
        ++framesAtTop;
      // A correct curve has 73 values, so this ends the loop early if the weight keeps changing
      // without reaching 0.
      ASSERT_LT(distinct.size(), 80u);
    }
    // These are 38 rising values, 34 falling ones and the final 0.
    ASSERT_EQ(distinct.size(), 38u + 34u + 1u);
    EXPECT_NEAR(distinct[37], 98.18f, 0.01f) << "the 38th step is the first at 98 or more";
    EXPECT_NEAR(distinct[38 + 33], 2.73f, 0.01f) << "the 34th fall step is the first at 3 or less";
    EXPECT_NEAR(framesAtTop * kStep, c.hold, 0.05f);
    // The shape paired with the tested one is skipped because it moves on purpose, as the mouth
    // does with Confused. The eyes shape is not checked.
    for (Shape other : {kAngry, kHappy, kConfused, kMouth})
      if (other != c.shape && other != c.paired) {
        EXPECT_EQ(weight(other), 0) << "shape " << other;
      }
    EXPECT_FALSE(face->stopEyes);
    run(3.5f);  // let the emote and any flush finish before the next case
  }
}

TEST_F(FaceTest, AngryIsDroppedWhileAnyExpressionRunsOthersAlwaysStart) {
  face->Starter(face->Happy());
  // Ten frames leave Happy still rising, so the Angry request meets a running expression.
  run(0.2f);
  face->Starter(face->Angry());
  EXPECT_EQ(picture->sprite, &pictures[1]) << "no angry emote";
  EXPECT_FALSE(face->painted) << "no flush";
  run(1);
  EXPECT_EQ(weight(kAngry), 0);

  face->Starter(face->Confused());
  EXPECT_EQ(picture->sprite, &pictures[2]) << "Confused starts over a running expression";
}

TEST_F(FaceTest, EmoteRequestedWhileAnotherShowsReplacesItAndPopsInAgain) {
  face->start(face->OpenEmote(0));
  run(1.2f);
  ASSERT_TRUE(holder->activeSelf());
  EXPECT_NEAR(holder->localScale().x, 1, 1e-3f);

  face->start(face->OpenEmote(2));
  EXPECT_TRUE(holder->activeSelf());
  EXPECT_EQ(picture->sprite, &pictures[2]);
  EXPECT_EQ(holder->localScale().x, 0) << "pops in again from scale 0";
  run(0.5f);
  EXPECT_GT(holder->localScale().x, 0);

  face->emoteSystem = false;
  // This wait lets the second emote finish, so the hidden holder below is not confused with one
  // that is still showing.
  run(4);
  face->start(face->OpenEmote(1));
  EXPECT_FALSE(holder->activeSelf()) << "without the emote system no picture shows";
}

TEST_F(FaceTest, FlushRequestedWhileFlushingIsDroppedAndPlaysAgainAfterwards) {
  rt.input().keyDown(Key::R);
  run(kStep);
  ASSERT_TRUE(face->painted);
  run(1.5f);
  EXPECT_EQ(tint(), face->faceColor) << "flushed after 1 s";
  rt.input().keyDown(Key::R);  // dropped: a second flush would hold the tint until 4.5 s
  run(2.5f);
  EXPECT_EQ(tint(), (Color{1, 1, 1, 1})) << "back to white 3 s after the first request";
  EXPECT_FALSE(face->painted);

  // This third request comes after the first flush has cleared its flag, which shows that the
  // guard does not stay set.
  rt.input().keyDown(Key::R);
  run(0.5f);
  EXPECT_TRUE(face->painted);
  EXPECT_LT(tint().g, 1) << "the flush plays again";
}

}  // namespace
}  // namespace rd
