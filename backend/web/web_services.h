// web_services.h — the game's services in a browser: log lines and analytics events are kept in the
// page's lists that tests read (window.ringduel.log(), .events()), haptics go to the vibration API,
// preferences to localStorage. The console printing itself is the shared ConsolePrinter's (stdout
// is the browser console); these sinks receive what it forwards.
//
//   rd::WebPrefs prefs;                       // one per page
//   session.printer().alsoAnalytics = &pageAnalytics;
//
// What it cannot do: vibrate where the browser has no vibration API (iOS Safari, desktops) or before
// the player's first touch; those impacts are skipped without a word. Preferences live per origin:
// the same game served from another address or port starts with an empty store.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/core/analytics.h"
#include "platform/core/haptics.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"

namespace rd {

class PageLog : public LogSink {
 public:
  void line(std::string_view text) override;
};

// Each event as {"status": "Start", "name": "..."}.
class PageAnalytics : public AnalyticsSink {
 public:
  void progression(ProgressStatus status, std::string_view name) override;
};

class VibrationHaptics : public HapticsSink {
 public:
  void impact(HapticStrength s) override;
};

// One localStorage item per key ("ringduel.<key>" holding the decimal integer or the string), so
// every set is one atomic write. An item read as an integer that is not one is reported and read as
// 0 (one past the int range reads saturated); when the browser refuses storage (private mode,
// quota) the values live on for this page only and the first refusal is reported. Reports go to
// console.warn. Keys declared with keepHighest() never go down: each set reads the stored value
// first, so a second tab still on an older level cannot lower the one another tab stored.
class WebPrefs : public PrefStore {
 public:
  int getInt(std::string_view key) const override;
  void setInt(std::string_view key, int value) override;
  std::string getString(std::string_view key) const override;
  void setString(std::string_view key, std::string value) override;
  bool hasKey(std::string_view key) const override;
  // A key whose stored value only ever rises, whichever tab writes it.
  void keepHighest(std::string_view key) { highest_.emplace(key); }

 private:
  void store(std::string_view key, std::string text);
  const std::optional<std::string>& lookup(std::string_view key) const;
  mutable std::map<std::string, std::optional<std::string>, std::less<>> cache_;  // what storage said, by key
  std::set<std::string, std::less<>> highest_;
  bool refusalReported_ = false;
};

}  // namespace rd
