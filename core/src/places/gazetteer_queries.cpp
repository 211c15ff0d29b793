// Read-only questions the map and the place handlers ask the gazetteer.
#include <algorithm>
#include <map>

#include "places/gazetteer.hpp"
#include "places/place_choices.hpp"
#include "text.hpp"

namespace corvane {

std::optional<LocatedPlace> Gazetteer::locate_ref(const PlaceRef& ref) const {
  if (const std::string* id = linked_id_of_ref(ref)) {
    // A linked place is where its entry says, or nowhere: its text is not tried.
    const PlaceCoord* c = coord_for_id(*id);
    // The coordinate is also null for an entry that is off the map or only has a Guessed position,
    // see coord_for_id.
    if (!c) return std::nullopt;
    return LocatedPlace{LocatedPlace::Kind::Resolved, *id, c};
  }
  return locate_place_text(ref.text);
}

// Tries the strict resolution to place notes first and the looser resolve_text_to_id only when
// that finds nothing. An ambiguous text, or a single note without a usable coordinate, ends the
// search: falling back there would put the place at a position its own entry does not give. The
// returned coordinate points into `entries` and lasts only as long as that entry is unchanged.
std::optional<LocatedPlace> Gazetteer::locate_place_text(std::string_view text) const {
  auto r = resolve_text(text);
  switch (r.kind) {
    case PlaceResolution::Kind::One:
      if (const PlaceCoord* c = coord_for_id(r.ids.front()))
        return LocatedPlace{LocatedPlace::Kind::Resolved, std::move(r.ids.front()), c};
      return std::nullopt;
    case PlaceResolution::Kind::Many: return std::nullopt;
    case PlaceResolution::Kind::None: break;
  }
  auto id = resolve_text_to_id(text);
  if (!id) return std::nullopt;
  const PlaceCoord* c = coord_for_id(*id);
  if (!c) return std::nullopt;
  return LocatedPlace{LocatedPlace::Kind::Matched, std::move(*id), c};
}

std::optional<std::string> Gazetteer::prevailing_country() const {
  // The keys are views into the entries' own strings, so a text is copied only for the final
  // answer.
  std::map<std::string_view, std::size_t> counts;  // texts as written, trimmed
  for (const auto& [key, e] : entries) {
    if (!e.coord || !e.coord->country) continue;
    std::string_view t = text::trim(*e.coord->country);
    if (!t.empty()) ++counts[t];
  }
  const std::pair<const std::string_view, std::size_t>* best = nullptr;
  for (const auto& item : counts)
    if (!best || item.second > best->second) best = &item;  // ties: the smallest text, met first
  // A country needs at least three entries to prevail: with counts of 2 and 1 there is no answer,
  // with 3 and 2 the first is returned.
  if (!best || best->second <= 2) return std::nullopt;
  return std::string(best->first);
}

std::vector<std::pair<std::string, std::string>> Gazetteer::guessed_coord_places() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [key, e] : entries)
    if (e.coord && e.coord->source == CoordSource::Guessed) out.emplace_back(key, e.raw_first_seen);
  // Sorting by key makes the order independent of the hash map.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<RecheckPlace> Gazetteer::places_to_recheck() const {
  std::vector<RecheckPlace> out;
  for (const auto& [key, e] : entries) {
    // Only a position of the entry's own can be rechecked, and the next line limits that to
    // GeoNames and Guessed sources, so a Manual coordinate is never listed.
    if (e.within || e.off_map || !e.coord) continue;
    if (e.coord->source != CoordSource::GeoNames && e.coord->source != CoordSource::Guessed) continue;
    out.push_back(RecheckPlace{key, e.raw_first_seen, e.hierarchy});
  }
  std::sort(out.begin(), out.end(), [](const RecheckPlace& a, const RecheckPlace& b) { return a.key < b.key; });
  return out;
}

std::unordered_map<PlaceLabelKey, std::string, PlaceLabelKeyHash> Gazetteer::within_links() const {
  std::unordered_map<PlaceLabelKey, std::string, PlaceLabelKeyHash> out;
  for (const auto& [key, e] : entries)
    if (e.within && is_place_note_id(key)) out.emplace(PlaceLabelKey{PlaceLabelKey::Form::Note, key}, *e.within);
  return out;
}

bool Gazetteer::has_historical_names() const {
  return std::any_of(entries.begin(), entries.end(), [](const auto& item) { return !item.second.historical_names.empty(); });
}

std::vector<PlaceUse> Gazetteer::collect_place_uses(const FamilyTree& tree) const {
  // The qualified name picks the free function; unqualified, the call would find this member
  // instead.
  return corvane::collect_place_uses(tree, *this);
}

}  // namespace corvane
