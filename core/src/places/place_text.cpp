// Splitting a comma-separated place text into its name and levels.
#include "places/gazetteer.hpp"
#include "text.hpp"

namespace corvane {

// The pieces are trimmed views into `text`, so the caller must keep its characters alive while
// using them.
std::vector<std::string_view> split_place_text(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // Runs one step past the end so that the end closes the last piece as a comma would; "a, ,b"
  // gives "a" and "b".
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',') continue;
    std::string_view piece = text::trim(text.substr(start, i - start));
    if (!piece.empty()) out.push_back(piece);
    start = i + 1;
  }
  return out;
}

PlaceQuery split_place_text_levels(std::string_view text) {
  auto pieces = split_place_text(text);
  PlaceQuery q;
  if (pieces.empty()) return q;
  q.name = std::string(pieces.front());
  const std::size_t n = pieces.size();
  // From the end: country, region, county, parish.
  std::optional<std::string>* levels[] = {&q.hierarchy.country, &q.hierarchy.region, &q.hierarchy.county,
                                          &q.hierarchy.parish};
  // With six pieces A to F, k is min(5, 4) = 4: F is the country, E the region, D the county, C
  // the parish, and B is dropped.
  const std::size_t k = std::min<std::size_t>(n - 1, 4);
  for (std::size_t j = 0; j < k; ++j) *levels[j] = std::string(pieces[n - 1 - j]);
  return q;
}

}  // namespace corvane
