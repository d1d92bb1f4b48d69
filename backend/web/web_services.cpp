/*
 * Carries the game's log lines, analytics events, vibration and preferences to the browser through
 * the page calls. Preferences sit behind a cache: lookup fills it from localStorage on a key's
 * first use, and store writes to both. Numbers are kept as decimal text and parsed when read.
 */
#include "backend/web/web_services.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <nlohmann/json.hpp>

#include "backend/web/page.h"

namespace rd {

namespace {
constexpr std::string_view kPrefix = "ringduel.";

std::string storageKey(std::string_view key) { return std::string(kPrefix) + std::string(key); }

// A stored decimal whole number; one past the int range reads saturated, so progress never wraps.
std::optional<int> parseInt(const std::string& text) {
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Checked before the range error, because from_chars passes over all the digits even when they
  // overflow: "12x" is refused, while twenty nines reach the next test and saturate. 3000000000
  // fits a long long and is clamped to INT_MAX at the end.
  if (text.empty() || end != text.data() + text.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) return text[0] == '-' ? INT_MIN : INT_MAX;
  if (ec != std::errc()) return std::nullopt;
  return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}
}  // namespace

void PageLog::line(std::string_view text) { web::keepLogLine(text); }

void PageAnalytics::progression(ProgressStatus status, std::string_view name) {
  nlohmann::json event = {{"status", progressName(status)}, {"name", std::string(name)}};
  // Replace invalid UTF-8 rather than throw: the web build has no exception handling.
  web::keepEvent(event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The result is ignored, so a device that cannot vibrate simply stays still.
void VibrationHaptics::impact(HapticStrength s) { web::vibrate(s == HapticStrength::Light ? 15 : 40); }

int WebPrefs::getInt(std::string_view key) const {
  const std::optional<std::string>& text = lookup(key);
  if (!text) return 0;
  std::optional<int> value = parseInt(*text);
  if (!value)
    web::consoleWarning("preferences: " + storageKey(key) + " holds \"" + *text +
                        "\", not an integer; reading it as 0");
  return value.value_or(0);
}

std::string WebPrefs::getString(std::string_view key) const { return lookup(key).value_or(std::string()); }

bool WebPrefs::hasKey(std::string_view key) const { return lookup(key).has_value(); }

void WebPrefs::setInt(std::string_view key, int value) {
  // For a key in highest_, writing 5 over a stored 7 writes nothing and puts 7 in the cache, so
  // later reads give 7. A stored text that is no number does not hold the write back.
  if (highest_.count(key)) {
    // What another tab stored since this one last looked wins when it is higher.
    std::optional<std::string> stored = web::storageGet(storageKey(key));
    std::optional<int> theirs = stored ? parseInt(*stored) : std::nullopt;
    if (theirs && *theirs > value) {
      cache_.insert_or_assign(std::string(key), std::move(stored));
      return;
    }
  }
  store(key, std::to_string(value));
}

void WebPrefs::setString(std::string_view key, std::string value) { store(key, std::move(value)); }

void WebPrefs::store(std::string_view key, std::string text) {
  bool stored = web::storageSet(storageKey(key), text);
  // Cached even when the browser refused it, so the value still reads back during this visit. It
  // comes after the write because the text is moved away here.
  cache_.insert_or_assign(std::string(key), std::move(text));
  if (!stored && !refusalReported_) {
    refusalReported_ = true;
    web::consoleWarning("preferences: the browser refused to store them; they last until the page closes");
  }
}

// An absent key is cached as well, so reads do not notice what another tab stores afterwards. The
// reference points into cache_, and a later write to the same key changes what it shows.
const std::optional<std::string>& WebPrefs::lookup(std::string_view key) const {
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  return cache_.emplace(std::string(key), web::storageGet(storageKey(key))).first->second;
}

}  // namespace rd
