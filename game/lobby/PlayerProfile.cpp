#include "game/lobby/PlayerProfile.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "platform/core/runtime.h"
#include "platform/render/text.h"

namespace rd {

namespace {

// One UTF-8 sequence starting at s[i]: its length, or 0 when it is not a valid, shortest encoding.
size_t sequenceLength(std::string_view s, size_t i, uint32_t& cp) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  // The shift leaves just the lead byte's payload bits. For the bytes C3 A9, n is 2, the mask is
  // 1F and cp starts at 3; the next byte makes it 3 << 6 | 29 hex, which is E9.
  cp = n == 1 ? c : c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (byte(i + k) & 0x3F);
  }
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// Unicode's format characters (category Cf): invisible, yet they reorder or hide the text around them
// (U+202E turns the rest of a label backwards).
bool formatCharacter(uint32_t cp) {
  static constexpr std::pair<uint32_t, uint32_t> kRanges[] = {
      {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
      {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
      {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
      {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
      {0xE0020, 0xE007F}};
  auto r = std::upper_bound(std::begin(kRanges), std::end(kRanges), cp,
                            [](uint32_t v, const auto& range) { return v < range.first; });
  return r != std::begin(kRanges) && cp <= std::prev(r)->second;
}

// A character a label over a head shows as itself: no control or format character, and one the font
// has (any other would be drawn as '?').
bool printable(uint32_t cp) {
  return cp >= 0x20 && !(cp >= 0x7F && cp <= 0x9F) && !formatCharacter(cp) && fontHas(cp);
}

}  // namespace

std::string PlayerProfile::cleanNickname(std::string_view typed) {
  std::string out;
  size_t characters = 0, keptEnd = 0;  // keptEnd: just after the last character that is not a space
  for (size_t i = 0; i < typed.size() && characters < kMaxNicknameLength;) {
    uint32_t cp = 0;
    size_t n = sequenceLength(typed, i, cp);
    if (n == 0) {
      // Skipping a single byte lets decoding resume at the next valid sequence.
      ++i;
      continue;
    }
    bool keep = printable(cp) && !(cp == ' ' && out.empty());
    if (keep) {
      out.append(typed.substr(i, n));
      ++characters;
      if (cp != ' ') keptEnd = out.size();
    }
    i += n;
  }
  // Cuts trailing spaces, though they have already counted towards the limit.
  out.resize(keptEnd);
  return out;
}

bool PlayerProfile::answered(const PrefStore& prefs) { return prefs.hasKey(kNicknameKey); }

PlayerProfile PlayerProfile::load(const PrefStore& prefs, int flagCount) {
  PlayerProfile p;
  std::string stored = cleanNickname(prefs.getString(kNicknameKey));
  if (!stored.empty()) p.nickname = stored;
  int flag = prefs.getInt(kFlagKey);
  p.flag = flag >= 0 && flag < flagCount ? flag : 0;
  return p;
}

void PlayerProfile::save(PrefStore& prefs) const {
  prefs.setString(kNicknameKey, nickname);
  prefs.setInt(kFlagKey, flag);
}

}  // namespace rd
