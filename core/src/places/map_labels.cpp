/*
 * Builds the map's label table in two passes over the gazetteer's place choices. The first pass
 * splits each name and counts the countries that last pieces name, and a ranking then picks at
 * most one prevailing country. The second pass writes the labels and shortens the names whose
 * stored code matches it. Both passes index the same parallel vectors, so the choices must keep
 * their order in between.
 */
#include "places/map_labels.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "places/country_scope.hpp"
#include "places/place_query.hpp"
#include "places/table_text.hpp"

namespace corvane {

namespace {

using places_detail::ascii_upper;

constexpr std::size_t kLeastPrevailingCount = 3;

// The code of the country (not a former state) that the text names, in
// ASCII upper case.
std::optional<std::string> country_code(const AdminNameTable& table, std::string_view text) {
  auto scope = resolve_country_scope(table, text);
  if (!scope || scope->is_codes()) return std::nullopt;
  return ascii_upper(std::get<CountryScope::Country>(scope->form).record->country);
}

std::string joined_without_last(const std::vector<std::string_view>& pieces) {
  std::string out;
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    if (i > 0) out += ", ";
    out += pieces[i];
  }
  return out;
}

}  // namespace

PlaceMapLabels place_map_labels(const Gazetteer& gazetteer, const AdminNameTable& table) {
  std::vector<PlaceChoice> choices = gazetteer.place_choices();

  // Each name is split and looked up once; the code is kept for shortening.
  std::vector<std::vector<std::string_view>> pieces(choices.size());
  std::vector<std::optional<std::string>> codes(choices.size());
  std::unordered_map<std::string, std::size_t> counts;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    pieces[i] = split_place_text(choices[i].name);
    // A one-piece name gets no code, so a bare country name is neither counted nor shortened to
    // nothing.
    if (pieces[i].size() < 2) continue;
    codes[i] = country_code(table, pieces[i].back());
    if (codes[i]) ++counts[*codes[i]];
  }

  // Ties sort by code, so the order does not depend on the hash map. Counts of 5 and 4 give a
  // winner, 4 and 4 give none, and a lone 2 is too few.
  std::vector<std::pair<std::string, std::size_t>> ranked(counts.begin(), counts.end());
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    return a.first < b.first;
  });
  std::optional<std::string> prevailing;
  if (!ranked.empty() && ranked[0].second >= kLeastPrevailingCount &&
      (ranked.size() == 1 || ranked[0].second > ranked[1].second))
    prevailing = ranked[0].first;

  PlaceMapLabels labels;
  labels.reserve(choices.size());
  for (std::size_t i = 0; i < choices.size(); ++i) {
    PlaceChoice& choice = choices[i];
    // The test of prevailing must come first: two empty optionals compare equal, so without it a
    // name with no code would lose its last piece.
    std::string short_name = prevailing && codes[i] == prevailing ? joined_without_last(pieces[i]) : choice.name;
    PlaceLabelKey key = choice.note_id ? PlaceLabelKey{PlaceLabelKey::Form::Note, std::move(*choice.note_id)}
                                       : PlaceLabelKey{PlaceLabelKey::Form::Entry, std::string(choice.id)};
    labels.insert_or_assign(std::move(key),
                            PlaceMapLabel{choice.name, std::move(short_name), std::move(choice.qualifier)});
  }
  return labels;
}

}  // namespace corvane
