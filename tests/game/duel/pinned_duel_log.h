// The pinned duel: the hash of the headless log of
//   ringduel --headless --bot 0.8 --levels 5 --seed 11 --log-times
// with the wall-clock figures (wall_seconds, speedup) blanked. Any change to what the game logs, when
// it logs it, or how the bot's duel plays out changes it.
//
// Change it only on purpose: when a change to the game's feel, timings or log is intended, run the
// test, copy the hash it reports here, and give the reason in the commit message. A hash that moves
// while restructuring means the behaviour moved too.
#pragma once

#include <cstdint>

namespace rd::testing {

inline constexpr uint64_t kPinnedDuelLogHash = 0xaef880666ec223a1ULL;

}  // namespace rd::testing
