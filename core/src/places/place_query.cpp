/*
 * Cuts a place text at its commas and assigns the pieces to levels, counting from the end, where
 * the largest unit stands.
 */
#include "places/place_query.hpp"

#include "text.hpp"

namespace corvane {

std::vector<std::string_view> split_place_text(std::string_view text) {
  std::vector<std::string_view> pieces;
  while (true) {
    std::size_t comma = text.find(',');
    std::string_view piece = text::trim(text.substr(0, comma));
    if (!piece.empty()) pieces.push_back(piece);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return pieces;
}

PlaceQuery split_place_text_levels(std::string_view text) {
  PlaceQuery query;
  auto pieces = split_place_text(text);
  if (pieces.empty()) return query;
  query.name = std::string(pieces.front());
  std::optional<std::string>* by_distance_from_end[] = {&query.hierarchy.country, &query.hierarchy.region,
                                                        &query.hierarchy.county, &query.hierarchy.parish};
  // The name is never used as a level: "A, B, C" gives 2, so C is the country and B the region.
  // The return on empty pieces above keeps this subtraction from wrapping.
  std::size_t used = std::min<std::size_t>(pieces.size() - 1, 4);
  for (std::size_t i = 0; i < used; ++i) *by_distance_from_end[i] = std::string(pieces[pieces.size() - 1 - i]);
  return query;
}

}  // namespace corvane
