/*
 * Builds two tables keyed by place text by asking the place lookup about each text the tree uses;
 * a text without an answer gets no row.
 */
#include "model/export_places.hpp"

namespace corvane {

PlaceCoordinatesTable export_place_coordinates(const FamilyTree& tree, const PlaceLookup& places) {
  PlaceCoordinatesTable table;
  for (const auto& text : place_names_in_use(tree)) {
    auto located = places.locate_text(text);
    if (!located) continue;
    // The enclosing place matters for a single resolution alone; a text located in another way
    // keeps its coordinates.
    if (located->by == PlaceLookup::LocatedBy::SingleResolution && places.within_of_id(located->id)) continue;
    table.emplace(text, std::make_pair(located->lat, located->lon));
  }
  return table;
}

PlaceRegionsTable export_place_regions(const FamilyTree& tree, const PlaceLookup& places) {
  PlaceRegionsTable table;
  for (const auto& text : place_names_in_use(tree)) {
    auto pair = places.region_and_country_of_text(text);
    if (pair && (pair->first || pair->second)) table.emplace(text, std::move(*pair));
  }
  return table;
}

}  // namespace corvane
