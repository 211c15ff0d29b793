/*
 * Supplies the default online and offline place look-ups for geocoding runs.
 */
#include "gui/app/geocode_state.hpp"

#include "places/web_geocode_search.hpp"

namespace corvane::ui {

std::shared_ptr<const GeocodeLookups> default_geocode_lookups() {
  // Built on the first call, then shared by all callers.
  static const auto lookups = std::make_shared<const GeocodeLookups>(GeocodeLookups{
      [](const std::string& language, const PlaceQuery& query, const std::atomic<bool>& stop) {
        WebGeocodeOptions options;
        // Passed by address, so setting the flag mid-search is seen.
        options.stop = &stop;
        return geocode_place_online(language, query, options);
      },
      [](const std::vector<GeocodeTarget>& targets) { return geocode_targets_offline(targets); },
  });
  return lookups;
}

}  // namespace corvane::ui
