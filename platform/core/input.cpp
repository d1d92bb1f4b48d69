/*
 * Looks up a Key from its text name, handling single characters by arithmetic and longer names by
 * an exact, case-sensitive table match.
 */
#include "platform/core/input.h"

#include <cstring>

namespace rd {

Key keyFromName(const char* name) {
  if (!name || !*name) return Key::None;
  if (!name[1]) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    // Needs A to Z to be consecutive in Key: 'c' becomes 'C', offset 2, hence Key::C.
    if (c >= 'A' && c <= 'Z') return Key(int(Key::A) + (c - 'A'));
    if (c >= '0' && c <= '9') return Key(int(Key::Num0) + (c - '0'));
    return Key::None;
  }
  static const struct {
    const char* n;
    Key k;
  } named[] = {{"Space", Key::Space}, {"Up", Key::Up},       {"Down", Key::Down},    {"Left", Key::Left},
               {"Right", Key::Right}, {"Enter", Key::Enter}, {"Escape", Key::Escape}};
  for (auto& e : named)
    if (std::strcmp(e.n, name) == 0) return e.k;
  return Key::None;
}

}  // namespace rd
