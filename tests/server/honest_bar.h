// HonestBar — an honest client's timing bar for the server tests, on the first duel as shipped: it
// arms, waits by its own clock until its needle reads in (or out of) the band, and taps. Like the
// game's bar it lets a moment pass before it arms again: the server judges an armed at the glass
// as it stood one round trip before, so an armed sent right behind the tap that moved the glass,
// before the client could have heard of the move, is judged at the speed of the glass before it.
//
//   HonestBar bar;
//   bar.throwOnce(client, /*n*/ 0, /*lead*/ 0, /*hit*/ true);
#pragma once

#include <chrono>
#include <thread>

#include "game/duel/NeedleSwing.h"
#include "game/duel/PlayerDisplay.h"
#include "server/duel_rules.h"
#include "tests/server/ws_client.h"

namespace rd::testing {

struct HonestBar {
  server::DuelRules rules = *server::RuleBook(RD_CONTENT_DIR).forLevel(0);
  float from = 0;
  void throwOnce(WsClient& c, int n, int lead, bool hit) {
    float speed = rules.swingSpeed(lead);
    // The middle of the first stretch that reads as wanted: a late thread here or there keeps the verdict.
    auto reads = [&](double at) {
      return PlayerDisplay::inGreenBand(needleAngle(float(at), speed, from), rules.minGreen, rules.maxGreen);
    };
    double begin = 0.3;
    while (reads(begin) != hit) begin += 0.005;
    double end = begin;
    while (reads(end + 0.005) == hit && end < begin + 1) end += 0.005;
    double t = (begin + end) / 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto armedAt = std::chrono::steady_clock::now();
    c.send(online::Armed{n});
    std::this_thread::sleep_until(armedAt + std::chrono::duration<double>(t));
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - armedAt).count();
    c.send(online::Tap{n, true, elapsed * 1000});
    from += float(elapsed) * speed;
  }
};

}  // namespace rd::testing
