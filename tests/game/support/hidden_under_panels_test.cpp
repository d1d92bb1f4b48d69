// The main menu's tutorial hand (and its words) goes out of sight while the settings card or the
// name-and-flag card is open over it, and comes back when the card closes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/flow/SettingsPanel.h"
#include "game/lobby/LobbyLink.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/runtime.h"

namespace rd {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(HiddenUnderPanels, TheTutorialHandHidesWhileACardCoversIt) {
  MemoryPrefStore store;
  store.setString("Nickname", "Me");  // a returning player: no name card at launch
  RecordingLog log;
  Runtime rt(Services{.log = &log, .prefs = &store, .contentRoot = RD_CONTENT_DIR});
  ASSERT_EQ(rt.loadScene("scenes/game.json"), std::vector<std::string>{});
  rt.frame(kFrame);
  Object* hand = rt.find("Canvas/Tutorial/Hand");
  Object* hint = rt.find("Canvas/Tutorial/Hint");
  ASSERT_TRUE(hand && hint);
  ASSERT_TRUE(hand->activeInHierarchy()) << "the main menu shows the hand";

  SettingsPanel* settings = rt.find("Canvas")->get<SettingsPanel>();
  LobbyLink* lobby = rt.find("Canvas")->get<LobbyLink>();
  ASSERT_TRUE(settings && lobby);
  struct Card {
    const char* name;
    std::function<void()> open, close;
  } cards[] = {
      {"settings", [&] { settings->Open(); }, [&] { settings->Close(); }},
      {"name and flag", [&] { lobby->OpenProfile(); }, [&] { rt.find("Lobby/Start")->setActive(false); }},
  };
  for (const Card& card : cards) {
    SCOPED_TRACE(card.name);
    card.open();
    rt.frame(kFrame);
    EXPECT_FALSE(hand->activeInHierarchy());
    EXPECT_FALSE(hint->activeInHierarchy());
    card.close();
    rt.frame(kFrame);
    EXPECT_TRUE(hand->activeInHierarchy());
    EXPECT_TRUE(hint->activeInHierarchy());
  }
}

}  // namespace
}  // namespace rd
