// Which place a place text denotes, and the small lookups by entry key.
#include <algorithm>
#include <vector>

#include "model/place_name_key.hpp"
#include "places/gazetteer.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// The text up to (not including) its c-th comma: the first c comma parts
// joined with ",", which is the text's own prefix.
std::string_view first_parts(std::string_view text, std::size_t c) {
  // For "Lund,Skåne,Sverige" and c = 2 the loop stops at the second comma and gives "Lund,Skåne".
  // With fewer than c commas the whole text comes back.
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size(); ++at)
    if (text[at] == ',' && ++seen == c) break;
  return text.substr(0, at);
}

// The longest key of the two indexes, in bytes.
std::size_t longest_index_key(const Gazetteer& g) {
  // Stays 0 when both indexes are empty, and then no non-empty key fits.
  std::size_t longest = 0;
  for (const auto& [key, ids] : g.name_index) longest = std::max(longest, key.size());
  for (const auto& [key, target] : g.alias_index) longest = std::max(longest, key.size());
  return longest;
}

// Texts longer than this take the bounded walk below.
constexpr std::size_t kLongPlaceText = 4096;

// Finds the longest run of leading comma parts whose key is in an index, dropping parts from the
// right. `whole_key`, when given, receives the key of the full text even if nothing matches, which
// saves the caller from making it again.
std::optional<PrefixMatch> match_prefix(const Gazetteer& g, std::string_view text, bool accept_uncoordinated,
                                        std::string* whole_key) {
  const std::size_t n = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), ','));
  auto try_key = [&](std::size_t c, std::string& key) -> std::optional<PrefixMatch> {
    if (key.empty()) return std::nullopt;
    // An alias wins over a name with the same key, and its target is returned without checking
    // that it has an entry.
    if (!g.alias_index.empty()) {
      if (auto a = g.alias_index.find(key); a != g.alias_index.end())
        return PrefixMatch{a->second.target, c, true, std::move(key)};
    }
    const std::string* first = g.first_id_for_key(key);
    if (!first) return std::nullopt;
    auto e = g.entries.find(*first);
    if (e == g.entries.end()) return std::nullopt;
    // With `accept_uncoordinated` false, a shortened text matches only an entry that has a
    // coordinate, while the full text (c == n) matches either way. So "Lund,Skåne" is not cut down
    // to a "Lund" without a position.
    if (accept_uncoordinated || c == n || e->second.coord) return PrefixMatch{*first, c, false, std::move(key)};
    return std::nullopt;
  };
  if (text.size() <= kLongPlaceText) {
    for (std::size_t c = n; c >= 1; --c) {
      std::string key = place_name_key(c == n ? text : first_parts(text, c));
      // Copied before try_key runs, because a match moves the key into its result.
      if (c == n && whole_key) *whole_key = key;
      if (auto match = try_key(c, key)) return match;
    }
    return std::nullopt;
  }
  // A long text (a place of many thousand levels): making the key of every
  // prefix would cost the square of the text's length. A prefix's key never
  // gets shorter with more parts, and no key longer than the indexes'
  // longest can match: only the first prefixes up to the last that fits
  // are made, the same answer as the walk above.
  const std::size_t longest = longest_index_key(g);
  std::string whole = place_name_key(text);
  if (whole_key) *whole_key = whole;
  if (whole.size() <= longest)
    if (auto match = try_key(n, whole)) return match;
  std::vector<std::string> keys;  // keys[c - 1]: of the first c parts
  // There are n - 1 commas, so while c < n the search always finds one.
  for (std::size_t c = 1, from = 0; c < n; ++c) {
    const std::size_t comma = text.find(',', from);
    from = comma + 1;
    std::string key = place_name_key(text.substr(0, comma));
    // With prefix keys of 5, 12 and 30 bytes and a longest index key of 20, the first two are kept
    // and then tried as 12, 5.
    if (key.size() > longest) break;
    keys.push_back(std::move(key));
  }
  for (std::size_t c = keys.size(); c >= 1; --c)
    if (auto match = try_key(c, keys[c - 1])) return match;
  return std::nullopt;
}

}  // namespace

std::optional<PrefixMatch> Gazetteer::match_longest_prefix(std::string_view text, bool accept_uncoordinated) const {
  return match_prefix(*this, text, accept_uncoordinated, nullptr);
}

// Counts the qualifier keys that occur among the entry's `admin` values; an id without an entry
// scores 0.
std::size_t Gazetteer::qualifier_score(const std::vector<std::string>& qualifier_keys, std::string_view id) const {
  auto e = entries.find(id);
  if (e == entries.end()) return 0;
  const auto& admin = e->second.admin;
  return static_cast<std::size_t>(std::count_if(qualifier_keys.begin(), qualifier_keys.end(), [&](const std::string& k) {
    return std::find(admin.begin(), admin.end(), k) != admin.end();
  }));
}

// Narrows the places sharing the matched name by the comma parts that the match left unused. The
// ids that match the most of these qualifiers stay, in list order. Without qualifiers, or when
// none of them fits any namesake, the full list is returned, so the text stays ambiguous.
std::vector<std::string> Gazetteer::namesake_candidates(const PrefixMatch& match, std::string_view text) const {
  if (match.via_alias) return {match.id};
  // The namesakes are the list of the name that matched.
  auto it = name_index.find(match.name_key);
  // If the list no longer starts with the matched id, its namesakes say nothing about this match,
  // and the id stands alone.
  if (it == name_index.end() || it->second.empty() || it->second.front() != match.id) return {match.id};
  const auto& list = it->second;
  if (list.size() < 2) return list;

  std::vector<std::string> qualifiers;
  std::size_t part = 0, start = 0;
  // Running i up to text.size() treats the end as a comma, so the last part is handled too. For
  // "Lund,Skåne,Sverige" matched on 1 part, the qualifiers are the keys of "Skåne" and "Sverige".
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',') continue;
    if (part++ >= match.parts) {
      std::string k = place_name_key(text.substr(start, i - start));
      if (!k.empty()) qualifiers.push_back(std::move(k));
    }
    start = i + 1;
  }
  if (qualifiers.empty()) return list;

  std::vector<std::size_t> scores;
  scores.reserve(list.size());
  for (const auto& id : list) scores.push_back(qualifier_score(qualifiers, id));
  std::size_t best = *std::max_element(scores.begin(), scores.end());
  if (best == 0) return list;
  std::vector<std::string> out;
  // Scores of 2, 1 and 2 keep the first and third ids.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (scores[i] == best && entries.contains(list[i])) out.push_back(list[i]);
  return out;
}

// Resolves to place notes only: coordinates are not required, and candidates that are not note ids
// are dropped before counting. One note among three namesakes therefore gives One, not Many.
PlaceResolution Gazetteer::resolve_with_key(std::string_view text, std::string* whole_key) const {
  auto match = match_prefix(*this, text, true, whole_key);
  if (!match) return {};
  std::vector<std::string> ids;
  for (auto& id : namesake_candidates(*match, text))
    if (is_place_note_id(id)) ids.push_back(std::move(id));
  if (ids.empty()) return {};
  PlaceResolution r;
  r.kind = ids.size() == 1 ? PlaceResolution::Kind::One : PlaceResolution::Kind::Many;
  r.ids = std::move(ids);
  return r;
}

PlaceResolution Gazetteer::resolve_text(std::string_view text) const { return resolve_with_key(text, nullptr); }

PlaceResolution Gazetteer::resolve_text_keyed(std::string_view text, std::string& whole_key) const {
  return resolve_with_key(text, &whole_key);
}

// Looser than resolve_text: the answer need not be a place note, and among several candidates the
// first is taken instead of reporting ambiguity. In return, a shortened text needs an entry with a
// coordinate.
std::optional<std::string> Gazetteer::resolve_text_to_id(std::string_view text) const {
  auto match = match_longest_prefix(text, false);
  if (!match) return std::nullopt;
  auto candidates = namesake_candidates(*match, text);
  if (candidates.empty()) return match->id;
  return std::move(candidates.front());
}

// The pointer leads into `name_index`; copy the id before changing the index, as
// set_coord_for_name does.
const std::string* Gazetteer::first_id_for_key(std::string_view name_key) const {
  auto it = name_index.find(name_key);
  if (it == name_index.end() || it->second.empty()) return nullptr;
  return &it->second.front();
}

// The one test for a position fit to show: off-map entries and Guessed coordinates give null,
// although the entry may still hold a coordinate.
const PlaceCoord* Gazetteer::coord_for_id(std::string_view id) const {
  auto e = entries.find(id);
  if (e == entries.end() || !e->second.coord || e->second.off_map) return nullptr;
  if (e->second.coord->source == CoordSource::Guessed) return nullptr;
  return &*e->second.coord;
}

// The result points into `ref`, not into the gazetteer, so `ref` must outlive it. An id without an
// entry counts as no link, which lets locate_ref fall back to the text.
const std::string* Gazetteer::linked_id_of_ref(const PlaceRef& ref) const {
  if (!ref.id || !entries.contains(ref.id->value)) return nullptr;
  return &ref.id->value;
}

std::optional<PlaceHierarchy> Gazetteer::hierarchy_of_id(std::string_view id) const {
  auto e = entries.find(id);
  if (e == entries.end()) return std::nullopt;
  return e->second.hierarchy;
}

// None means either that there is no such entry or that the entry lies within no other place.
std::optional<std::string> Gazetteer::within_of_id(std::string_view id) const {
  auto e = entries.find(id);
  if (e == entries.end()) return std::nullopt;
  return e->second.within;
}

std::optional<std::string> Gazetteer::hierarchy_label(std::string_view id) const {
  auto e = entries.find(id);
  if (e == entries.end()) return std::nullopt;
  std::string out;
  // Levels without a text are skipped, so no separator is doubled or left at either end.
  for (const auto& [level, t] : e->second.hierarchy.levels()) {
    if (!t) continue;
    if (!out.empty()) out += " \u00B7 ";
    out += *t;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> Gazetteer::resolve_single(std::string_view text) const {
  auto r = resolve_text(text);
  if (r.kind != PlaceResolution::Kind::One) return std::nullopt;
  return std::move(r.ids.front());
}

std::optional<PlaceLookup::Located> Gazetteer::locate_text(std::string_view text) const {
  auto located = locate_place_text(text);
  if (!located) return std::nullopt;
  // The latitude and longitude are copied, so this result does not depend on the entry staying in
  // place.
  return Located{located->kind == LocatedPlace::Kind::Resolved ? LocatedBy::SingleResolution : LocatedBy::Fallback,
                 std::move(located->id), located->coord->lat, located->coord->lon};
}

// Follows the same order as locate_place_text, but needs no usable coordinate; an ambiguous text
// gives none.
std::optional<PlaceLookup::RegionCountry> Gazetteer::region_and_country_of_text(std::string_view text) const {
  std::optional<std::string> id;
  auto r = resolve_text(text);
  if (r.kind == PlaceResolution::Kind::One)
    id = std::move(r.ids.front());
  else if (r.kind == PlaceResolution::Kind::None)
    id = resolve_text_to_id(text);
  if (!id) return std::nullopt;
  return region_country_for_id(*id);
}

// Chooses region and country separately, the coordinate's text before the hierarchy's. A
// coordinate with only the country "Sverige" and a hierarchy with the region "Skåne" give both.
// Guessed coordinates count here, since coord_for_id is not asked.
std::optional<PlaceLookup::RegionCountry> Gazetteer::region_country_for_id(std::string_view id) const {
  auto e = entries.find(id);
  if (e == entries.end()) return std::nullopt;
  const GazetteerEntry& entry = e->second;
  auto pick = [](const std::optional<std::string>& from_coord, const std::optional<std::string>& from_levels) {
    return from_coord ? from_coord : from_levels;
  };
  const std::optional<std::string> none;
  const auto& c = entry.coord;
  return RegionCountry{pick(c ? c->region : none, entry.hierarchy.region),
                       pick(c ? c->country : none, entry.hierarchy.country)};
}

bool Gazetteer::has_historical_names_for_id(std::string_view id) const {
  auto e = entries.find(id);
  return e != entries.end() && !e->second.historical_names.empty();
}

}  // namespace corvane
