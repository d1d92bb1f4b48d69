// balance.h — `ringduel --balance [--seeds N]`: how hard each level of the list is, measured.
//
// Every level of the list is played from its start by bots of five skills (none, 0.3, 0.5, 0.8,
// perfect; app/bot.h), once per seed (1..N, 8 by default), headless and with fixed frames, so the
// same content gives the same figures. It prints one row per level: for each skill the share of
// wins and the median and 90th-percentile duration, in game seconds from tap-to-play to the level's
// end; then the duel levels' targets, each met or not; and writes the same figures as a small SVG
// chart (balance.svg in the current folder, or --screenshot's path with .svg).
//
// The targets: a perfect player wins every duel level in 20 to 45 s; a 0.8 player wins the first
// levels nearly always (90 %) and the last ones about half the time (35 to 65 %); no level's p90
// exceeds 90 s for any skill; and the 0.8 player's wins never rise by more than 15 points from one
// level to the next (the curve rises steadily). Levels without a duel arena (runner levels) get
// their row but no duration target. A level that has not ended after 300 s counts as a loss of 300 s.
//
// Exit code: 0 when every target holds, 1 when one does not, 2 on bad content or options.
#pragma once

#include "app/options.h"

namespace rd::app {

int runBalance(const Options& options);

}  // namespace rd::app
