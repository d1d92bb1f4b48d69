// balance.h — `ringduel --balance [--seeds N]`: how hard each level of the list is, measured.
//
// Every level of the list is played from its start by eight bots (app/bot.h): the coin-flip skills
// none, 0.3, 0.5, 0.8 and perfect, and the three human models newcomer, casual and expert
// (app/human_model.h), once per seed (1..N, 8 by default), headless and with fixed frames, so the
// same content gives the same figures. It prints one row per level: for each bot the share of wins
// and the median and 90th-percentile duration, in game seconds from tap-to-play to the level's end;
// then the targets, each met or not; and writes the same figures as a small SVG chart (balance.svg
// in the current folder, or --screenshot's path with .svg).
//
// The targets: a perfect player wins every duel level in 20 to 45 s; a newcomer wins the first duel
// on at least 70 % of seeds with a median of at most 45 s; an expert wins every duel level on at
// least 90 %; a casual player's median duel (all duel levels' plays together) lasts 30 to 60 s; no
// level's p90 exceeds 90 s for a human model; no duel leaves a human model 3 s or more with neither
// a throw to tap (the bar armed and swinging, the ring in hand) nor the glass moving; and on each
// runner level a newcomer wins at least 60 %, a casual player 80 % and an expert 95 % of seeds. The
// coin-flip columns are there to compare with; no target reads them. A level that has not ended
// after 300 s counts as a loss of 300 s.
//
// Exit code: 0 when every target holds, 1 when one does not, 2 on bad content or options.
#pragma once

#include "app/options.h"

namespace rd::app {

int runBalance(const Options& options);

}  // namespace rd::app
