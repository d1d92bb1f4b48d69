// FakeMatch — a match elsewhere for the duel tests: it judges the duel, answers each tap as told
// (or never), and, as the online match does, may set the bar's swing when the bar arms.
//
//   auto* match = rt.createObject("Match")->add<FakeMatch>();
//   match->answer = std::nullopt;  // no verdict ever comes
#pragma once

#include <optional>
#include <string>

#include "game/duel/BarController.h"
#include "game/flow/RemoteMatch.h"
#include "platform/animation/animation.h"

namespace rd {

struct FakeMatch : RemoteMatch {
  std::optional<bool> answer;    // the verdict on every tap; nullopt: none comes
  BarController* bar = nullptr;  // when set, its swing runs at armedSpeed from each arming
  float armedSpeed = 0.8f;
  int armings = 0, taps = 0;

  void onCreate() override { claimInstance(static_cast<RemoteMatch&>(*this)); }
  bool Find() override { return false; }
  bool looking() const override { return false; }
  void dressOpponent() override {}
  std::string finishNote() const override { return {}; }
  bool judges() const override { return true; }
  void barArmed() override {
    ++armings;
    if (bar && bar->_animator) bar->_animator->speed = armedSpeed;
  }
  void tapped(bool) override { ++taps; }
  std::optional<bool> verdict() const override { return taps > 0 ? answer : std::nullopt; }
  std::optional<bool> takeOpponentThrow() override { return std::nullopt; }
  void throwerReady(bool) override {}
};

}  // namespace rd
