#pragma once
// The timeline screen's layout: a lane per person with its event markers,
// the years it spans and the installed eras drawn behind the lanes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/records.hpp"

namespace corvane::ui {

// One installed era pack: its name and its first and last year.
struct EraBand {
  std::string name;
  std::int32_t from = 0;
  std::int32_t to = 0;
  bool operator==(const EraBand&) const = default;
};

struct EventMarker {
  std::int32_t year = 0;
  EventKind kind = EventKind::Other;
  std::optional<std::string> place;
  bool operator==(const EventMarker&) const = default;
};

struct Lane {
  std::string person_id;
  std::string name;
  std::optional<std::int32_t> birth;
  std::optional<std::int32_t> death;
  std::vector<EventMarker> events;
  std::int32_t start = 0;  // birth, else the first marker
  std::int32_t end = 0;    // death, else the last marker
  bool operator==(const Lane&) const = default;
};

struct TimelineLayout {
  std::vector<Lane> lanes;
  std::optional<std::string> focus_name;
  std::int32_t min_year = 0;
  std::int32_t max_year = 0;
  std::vector<EraBand> bands;
  bool operator==(const TimelineLayout&) const = default;
};

}  // namespace corvane::ui
