#pragma once
// Geocoding a batch of place queries against the offline place data, with
// the place source and its tables opened once for the whole batch.
#include <optional>
#include <vector>

#include "places/place_query.hpp"

namespace corvane {

// One answer per query, in order: the installed place-data pack, or the
// built-in tables when none is installed.
std::vector<std::optional<PlaceCoord>> geocode_offline_all(const std::vector<PlaceQuery>& queries);

}  // namespace corvane
