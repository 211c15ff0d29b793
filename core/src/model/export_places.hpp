#pragma once
// What the vault's place store knows of each place text an export writes:
// coordinates, and the enclosing region and country.
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "model/place_uses.hpp"

namespace corvane {

using PlaceCoordinatesTable = std::unordered_map<std::string, std::pair<double, double>>;
using PlaceRegionsTable =
    std::unordered_map<std::string, std::pair<std::optional<std::string>, std::optional<std::string>>>;

// Every place text the store can locate, except a text resolved to a single
// place that lies within another place.
PlaceCoordinatesTable export_place_coordinates(const FamilyTree& tree, const PlaceLookup& places);
// Every place text with a region or a country.
PlaceRegionsTable export_place_regions(const FamilyTree& tree, const PlaceLookup& places);

}  // namespace corvane
