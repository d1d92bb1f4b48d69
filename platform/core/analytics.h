// analytics.h — progression events (a status and one progression name) for the analytics service.
//
//   analytics().progression(ProgressStatus::Start, "Start The Game");
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rd {

enum class ProgressStatus { Start, Complete, Fail };
inline const char* progressName(ProgressStatus s) {
  return s == ProgressStatus::Start ? "Start" : s == ProgressStatus::Complete ? "Complete" : "Fail";
}

class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  virtual void progression(ProgressStatus status, std::string_view name) = 0;
};

class RecordingAnalytics : public AnalyticsSink {
 public:
  struct Event {
    ProgressStatus status;
    std::string name;
  };
  void progression(ProgressStatus s, std::string_view n) override { events.push_back({s, std::string(n)}); }
  std::vector<Event> events;
};

}  // namespace rd
