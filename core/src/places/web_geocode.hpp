#pragma once
// What the window's web geocoding tasks share: the search text of a place,
// the form-encoded request parameters, the pacing of requests to a host,
// and the readers of the services' JSON hits. Nothing here sends anything.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "places/gazetteer.hpp"

namespace corvane {

struct PlaceCandidate {
  std::string label;  // "?" when the service gives none
  double lat = 0;
  double lon = 0;
  std::optional<std::string> region;
  std::optional<std::string> country;
  bool operator==(const PlaceCandidate&) const = default;
};

// "name, region, country" from the trimmed texts; county and parish are
// never sent.
std::string build_geocode_query(const PlaceQuery& query);

// application/x-www-form-urlencoded: letters, digits and "-._*" as they
// are, a space as "+", every other byte as "%XX".
std::string form_encode(std::string_view text);
// "q=<search text>&accept-language=<language>", form-encoded.
std::string build_geocode_form(const PlaceQuery& query, std::string_view accept_language);

// The monotonic clock a throttle reads and sleeps on; tests pass their own.
class GeocodeClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~GeocodeClock() = default;
  virtual time_point now() = 0;
  virtual void sleep_for(std::chrono::nanoseconds duration) = 0;
};
// The steady clock and a real sleep.
std::shared_ptr<GeocodeClock> system_geocode_clock();

// Pacing of one geocoding task's requests. The language is the task's own;
// the pace is kept per host for the whole process, so no two tasks together
// send one host more than one request per 1.1 seconds.
class GeocodeThrottle {
 public:
  static constexpr std::chrono::nanoseconds kInterval{1'100'000'000};

  // A blank language becomes "pl".
  GeocodeThrottle(std::string accept_language, std::string host,
                  std::shared_ptr<GeocodeClock> clock = system_geocode_clock());

  const std::string& accept_language() const { return accept_language_; }
  const std::string& host() const { return host_; }

  // Blocks until a request to the host may go out, then counts it as sent.
  // The first request to a host in the process never waits.
  void wait_turn();

 private:
  std::string accept_language_;
  std::string host_;
  std::shared_ptr<GeocodeClock> clock_;
};

// One hit of the search service (a JSON object with string "lat" and "lon",
// "display_name" and an "address" object); none when it is not one, or its
// coordinates are not numbers on the globe.
std::optional<PlaceCandidate> parse_web_geocode_hit(std::string_view hit_json);
// Every candidate of an answer (a JSON array of hits), in answer order.
std::vector<PlaceCandidate> parse_web_geocode_answer(std::string_view answer_json);
// (state, country) of a hit's "address" object, where they are strings.
std::pair<std::optional<std::string>, std::optional<std::string>> geocode_result_region_country(
    std::string_view hit_json);
// The coordinate of an online look-up from the first hit of a search
// answer (a JSON array): "lat" and "lon" strings, "display_name" when a
// string, region and country from "address"; later hits are never read.
// None when the first hit is unusable or its point is off the globe.
std::optional<PlaceCoord> read_search_first_hit(std::string_view answer_json);
// The same from the first feature of a GeoJSON answer (an object with
// "features"): "coordinates" longitude first, both JSON numbers; the label
// joins the string values of "name", "state" and "country" of "properties"
// with ", ", absent when none is a string. No region, no country.
std::optional<PlaceCoord> read_photon_first_feature(std::string_view answer_json);

// The place texts of the graph that the index cannot place: not resolved to
// an id, not to one record nor to several; one text per name key, in the
// order of distinct_place_texts.
std::vector<std::string> places_needing_geocoding(const FamilyTree& tree, const Gazetteer& index);

// The string members of an object among `names`, in the order of `names`.
std::vector<std::string> json_string_values(const std::vector<std::string_view>& names,
                                            std::optional<std::string_view> value_json);

}  // namespace corvane
