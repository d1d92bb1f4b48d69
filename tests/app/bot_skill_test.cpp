// The --bot option's skill: a plain decimal from 0 to 1, as every number option takes, or a name.
#include <gtest/gtest.h>

#include <string>

#include "app/bot.h"

namespace rd::app {
namespace {

TEST(BotSkill, OnlyPlainDecimalsFromZeroToOneOrNamesAreSkills) {
  for (const char* good : {"0", "0.5", "1", "1.0", ".25", "perfect", "none", "casual"}) {
    std::string error;
    EXPECT_TRUE(Bot::named(good, 1, error)) << good << ": " << error;
  }
  for (const char* bad : {"", " 0.5", "0.5 ", "0x1p-1", "1e0", "+0.5", "-0", "nan", "inf", "1.5", "0..5"}) {
    std::string error;
    EXPECT_FALSE(Bot::named(bad, 1, error)) << "'" << bad << "'";
    EXPECT_NE(error.find("is not a skill from 0 to 1"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace rd::app
