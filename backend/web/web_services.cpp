#include "backend/web/web_services.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "backend/web/page.h"

namespace rd {

namespace {
constexpr std::string_view kPrefix = "ringduel.";

std::string storageKey(std::string_view key) { return std::string(kPrefix) + std::string(key); }

std::optional<int> parseInt(const std::string& text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}
}  // namespace

void PageLog::line(std::string_view text) { web::keepLogLine(text); }

void PageAnalytics::progression(ProgressStatus status, std::string_view name) {
  nlohmann::json event = {{"status", progressName(status)}, {"name", std::string(name)}};
  // Replace invalid UTF-8 rather than throw: the web build has no exception handling.
  web::keepEvent(event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void VibrationHaptics::impact(HapticStrength s) { web::vibrate(s == HapticStrength::Light ? 15 : 40); }

int WebPrefs::getInt(std::string_view key) const { return lookup(key).value_or(0); }

bool WebPrefs::hasKey(std::string_view key) const { return lookup(key).has_value(); }

void WebPrefs::setInt(std::string_view key, int value) {
  cache_.insert_or_assign(std::string(key), value);
  if (!web::storageSet(storageKey(key), std::to_string(value)) && !refusalReported_) {
    refusalReported_ = true;
    web::consoleWarning("preferences: the browser refused to store them; they last until the page closes");
  }
}

std::optional<int> WebPrefs::lookup(std::string_view key) const {
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  std::optional<int> value;
  if (auto text = web::storageGet(storageKey(key))) {
    value = parseInt(*text);
    if (!value)
      web::consoleWarning("preferences: " + storageKey(key) + " holds \"" + *text +
                          "\", not an integer; reading it as absent");
  }
  cache_.emplace(std::string(key), value);
  return value;
}

}  // namespace rd
