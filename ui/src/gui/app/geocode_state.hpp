#pragma once
// The window's geocoding records: which activity runs (one at a time), the
// online run's places and answers, and the look-ups the runs call, which
// tests replace.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "places/offline_geocoding.hpp"
#include "places/place_query.hpp"

namespace corvane::ui {

// None, an offline look-up (one job) or an online run with its counts.
struct GeocodeProgress {
  enum class Kind : std::uint8_t { None, OfflineLookup, OnlineRun };
  Kind kind = Kind::None;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  std::uint64_t found = 0;

  static GeocodeProgress offline() { return {Kind::OfflineLookup, 0, 0, 0}; }
  static GeocodeProgress online(std::uint64_t done, std::uint64_t total, std::uint64_t found) {
    return {Kind::OnlineRun, done, total, found};
  }
  bool none() const { return kind == Kind::None; }
  bool operator==(const GeocodeProgress&) const = default;
};

// The online run, one place per step, from its start to its finish.
struct GeocodeRun {
  std::vector<GeocodeTarget> targets;
  std::vector<GeocodeResult> results;  // one per answered step
  std::string language;
  std::optional<std::string> country_hint;  // for places naming neither region nor country
  std::size_t next = 0;
  std::uint64_t found = 0;
  std::uint64_t generation = 0;
  // Set when the run ends or is stopped; the step in flight reads it and
  // sends no further request.
  std::shared_ptr<std::atomic<bool>> stopped = std::make_shared<std::atomic<bool>>(false);
};

// The blocking look-ups the runs start on workers: the web services one
// place at a time, the offline data a batch at a time.
struct GeocodeLookups {
  std::function<std::optional<PlaceCoord>(const std::string& language, const PlaceQuery& query,
                                          const std::atomic<bool>& stop)>
      online;
  std::function<std::vector<GeocodeResult>(const std::vector<GeocodeTarget>& targets)> offline;
};

// geocode_place_online and geocode_targets_offline.
std::shared_ptr<const GeocodeLookups> default_geocode_lookups();

}  // namespace corvane::ui
