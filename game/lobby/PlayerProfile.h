// PlayerProfile — who the player is in the lobby: a nickname and a flag, stored next to "Level"
// under "Nickname" (a string) and "Flag" (an index into the game's flag list).
//
//   PlayerProfile me = PlayerProfile::load(prefs(), int(flags.size()));
//   me.nickname = PlayerProfile::cleanNickname(typed);
//   me.save(prefs());
//
// An absent or damaged nickname (not a string, empty, nothing printable) reads as "Player"; a flag
// index outside the list reads as 0. Loading never writes the store.
#pragma once

#include <string>
#include <string_view>

namespace rd {

class PrefStore;

struct PlayerProfile {
  static constexpr const char* kNicknameKey = "Nickname";
  static constexpr const char* kFlagKey = "Flag";
  static constexpr const char* kDefaultNickname = "Player";
  static constexpr size_t kMaxNicknameLength = 12;  // characters, so the label fits over a head

  std::string nickname = kDefaultNickname;
  int flag = 0;

  // A nickname has been stored: the start panel was answered in this or an earlier launch.
  static bool answered(const PrefStore& prefs);
  static PlayerProfile load(const PrefStore& prefs, int flagCount);
  void save(PrefStore& prefs) const;
  // The typed text as a nickname: invalid UTF-8, control and format characters (U+200B, U+202E,
  // U+FEFF...) and characters the font cannot draw dropped, spaces trimmed at both ends, at most
  // kMaxNicknameLength characters. Empty when nothing printable is left.
  static std::string cleanNickname(std::string_view typed);
};

}  // namespace rd
