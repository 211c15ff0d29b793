#include "places/offline_geocoding.hpp"

#include "places/query.hpp"
#include "places/settle.hpp"

namespace corvane {

std::vector<std::optional<PlaceCoord>> geocode_offline_all(const std::vector<PlaceQuery>& queries) {
  std::vector<std::optional<PlaceCoord>> coords;
  coords.reserve(queries.size());
  PlaceSource offline = PlaceSource::installed();
  for (const auto& query : queries) coords.push_back(geocode_offline(offline, query));
  return coords;
}

}  // namespace corvane
