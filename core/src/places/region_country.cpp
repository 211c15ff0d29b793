/*
 * Decides what the last piece of a place text is, a country, a region or neither, and splits the
 * text into levels accordingly. RegionNames turns the admin tables into lookups by name and code,
 * and readings collects what a piece could mean. country_context_of first counts the countries of
 * texts that can be read only one way; read_last_piece then uses those counts to settle the
 * ambiguous ones. The context must therefore be built before texts are split with it.
 */
#include "places/region_country.hpp"

#include <algorithm>
#include <mutex>
#include <variant>

#include "model/place_name_key.hpp"
#include "places/country_scope.hpp"
#include "places/table_text.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// "US\tNV" -> ("US", "NV"); the rest after a second tab is left out.
std::pair<std::string_view, std::string_view> region_key_parts(std::string_view key) {
  const std::size_t tab = key.find('\t');
  if (tab == std::string_view::npos) return {key, {}};
  std::string_view rest = key.substr(tab + 1);
  // Without a second tab, find gives npos and substr keeps the whole rest.
  return {key.substr(0, tab), rest.substr(0, rest.find('\t'))};
}

// A code a person writes for a region: two or three ASCII letters (postal
// codes such as NV); the numeric GeoNames codes are no words of a text.
bool is_letter_code(std::string_view code) {
  return code.size() >= 2 && code.size() <= 3 &&
         std::all_of(code.begin(), code.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

template <class Region>
void add_region(std::vector<Region>& list, Region region) {
  // Keeps the order of first insertion. Duplicates must stay out because read_last_piece accepts a
  // lone region without asking the context.
  if (std::find(list.begin(), list.end(), region) == list.end()) list.push_back(std::move(region));
}

}  // namespace

// Names and letter codes share admin1_, so one piece can be looked up first by its place key and
// then by its upper-case code.
RegionNames::RegionNames(const AdminNameTable& table) : table_(table) {
  for (const auto& [key, code] : table.admin1_by_name) {
    auto [country, name] = region_key_parts(key);
    add_region(admin1_[std::string(name)], Region{std::string(country), code});
  }
  for (const auto& [key, code] : table.admin1_by_code) {
    if (!is_letter_code(code)) continue;
    auto [country, upper] = region_key_parts(key);
    add_region(admin1_[std::string(upper)], Region{std::string(country), code});
  }
  for (const auto& [key, code] : table.admin2_by_name) {
    auto [country, admin1] = region_key_parts(key);
    // The 2 stands for the two tabs: in "US\tNV\tclark" the name starts at 2 + 2 + 2 = 6. The key
    // must hold both tabs, since substr throws when the start lies past the end.
    std::string_view name = std::string_view(key).substr(country.size() + admin1.size() + 2);
    add_region(admin2_[std::string(name)], Region{std::string(country), std::string(admin1)});
  }
}

// Gives an empty string for an unknown code, which read_last_piece takes as undecidable.
std::string RegionNames::country_name(const std::string& code) const {
  auto it = table_.country_names_by_code.find(places_detail::ascii_upper(code));
  return it == table_.country_names_by_code.end() ? std::string() : it->second.en;
}

// Collects the possible meanings without choosing: a country and first-level regions may both be
// set. Second-level regions appear only when neither of those was found.
RegionNames::Readings RegionNames::readings(std::string_view last_piece) const {
  Readings found;
  const std::string_view piece = text::trim(last_piece);
  if (piece.empty()) return found;
  if (auto scope = resolve_country_scope(table_, piece)) {
    if (const auto* country = std::get_if<CountryScope::Country>(&scope->form))
      found.country = places_detail::ascii_upper(country->record->country);
    else
      found.former_state = true;
    // A former state ends the reading, so no region of the same name can compete with it.
    if (found.former_state) return found;
  }
  const std::string key = place_name_key(piece);
  // Copies the list, so regions added below by code do not change the index.
  if (auto it = admin1_.find(key); it != admin1_.end()) found.admin1 = it->second;
  // A code as people write it: "NV", "nv", "D.C.".
  std::string code;
  for (char c : piece)
    if (c != '.') code.push_back(c);
  if (is_letter_code(code))
    if (auto it = admin1_.find(places_detail::ascii_upper(code)); it != admin1_.end())
      for (const auto& region : it->second) add_region(found.admin1, region);
  // Second-level names are a last resort; otherwise a county of the same name would make a plain
  // country or state ambiguous.
  if (!found.country && found.admin1.empty())
    if (auto it = admin2_.find(key); it != admin2_.end()) found.admin2 = it->second;
  return found;
}

// Gives a country only when every reading agrees on it, so an ambiguous piece adds nothing to the
// context it would later be judged by.
std::string RegionNames::sole_country(std::string_view last_piece) const {
  const Readings found = readings(last_piece);
  if (found.former_state) return {};
  std::string sole = found.country.value_or("");
  for (const auto* regions : {&found.admin1, &found.admin2})
    for (const Region& region : *regions) {
      const std::string code = places_detail::ascii_upper(region.country);
      if (sole.empty()) sole = code;
      // For "GA", Gabon sets `sole` to GA, then Georgia brings US, and the answer is empty.
      if (sole != code) return {};
    }
  return sole;
}

std::vector<std::string> RegionNames::missing_levels(std::string_view last_piece, const CountryContext& context) const {
  return read_last_piece(last_piece, context).missing;
}

// Settles the readings in steps: former state, plain country, lone region, then the weight of the
// context. `missing` lists the levels above the piece that the text leaves out, narrowest first,
// the country last.
RegionNames::LastPiece RegionNames::read_last_piece(std::string_view last_piece, const CountryContext& context) const {
  using Kind = LastPiece::Kind;
  const Readings found = readings(last_piece);
  // A former state counts as a country, so the text is split as written.
  if (found.former_state) return {Kind::Country, {}};
  // The regions that lie in the country the piece names are that country.
  std::vector<Region> regions;
  // A region inside the named country is no rival to it; only regions elsewhere make the piece
  // ambiguous.
  for (const auto* list : {&found.admin1, &found.admin2})
    for (const Region& region : *list)
      if (!found.country || places_detail::ascii_upper(region.country) != *found.country) regions.push_back(region);
  if (regions.empty()) return {found.country ? Kind::Country : Kind::Unknown, {}};
  // Several readings ("GA": Gabon or Georgia; "Maryland": a state or a
  // county of Liberia): the country the file's other places lie in decides.
  std::optional<Region> chosen;
  // One region and no country leaves nothing to weigh, so this holds even with an empty context.
  if (regions.size() == 1 && !found.country) {
    chosen = regions.front();
  } else {
    std::uint64_t best = 0;
    bool tie = false;
    auto weigh = [&](const std::string& country, const Region* region) {
      const std::uint64_t count = context.of(places_detail::ascii_upper(country));
      // A country that no other text points to cannot win, nor can it cause a tie.
      if (count == 0) return;
      if (count > best) {
        best = count;
        tie = false;
        // An empty `chosen` with a nonzero `best` means that the piece's reading as a country
        // leads.
        chosen = region ? std::optional<Region>(*region) : std::nullopt;
      } else if (count == best) {
        // Two regions of one country leave its region open, not its country.
        const bool same_country = region && chosen && places_detail::ascii_upper(chosen->country) ==
                                                           places_detail::ascii_upper(region->country);
        if (!same_country) tie = true;
      }
    };
    // With counts of 2 for Gabon and 5 for the US, "GA" first sets best to 2 with no region, then
    // 5 replaces it and Georgia is chosen. At 5 each it is a tie and the piece stays Unknown.
    if (found.country) weigh(*found.country, nullptr);
    for (const Region& region : regions) weigh(region.country, &region);
    if (best == 0 || tie) return {Kind::Unknown, {}};
    if (!chosen) return {Kind::Country, {}};
  }
  std::string country = country_name(chosen->country);
  if (country.empty()) return {Kind::Unknown, {}};
  // readings fills admin2 only while admin1 is empty, so here the chosen region is a first-level
  // one and lacks just its country.
  if (!found.admin1.empty()) return {Kind::Region, {std::move(country)}};
  // A second-level region also lacks the first-level region above it, whose name is looked up by
  // country and code.
  auto admin1 = table_.admin1_names_by_code.find(
      admin_key(places_detail::ascii_upper(chosen->country), places_detail::ascii_upper(chosen->admin1)));
  if (admin1 == table_.admin1_names_by_code.end() || admin1->second.en.empty()) return {Kind::Region, {std::move(country)}};
  return {Kind::Region, {admin1->second.en, std::move(country)}};
}

// Built on the first call and then shared; call_once lets several threads make that first call
// together.
const RegionNames& builtin_region_names() {
  static std::once_flag once;
  static std::unique_ptr<RegionNames> names;
  std::call_once(once, [] { names = std::make_unique<RegionNames>(builtin_admin_names()); });
  return *names;
}

CountryContext country_context_of(const std::vector<std::string_view>& texts, const RegionNames& regions) {
  CountryContext context;
  for (std::string_view text : texts) {
    const std::vector<std::string_view> pieces = split_place_text(text);
    // A lone piece is the place's own name and says nothing about a country.
    if (pieces.size() < 2) continue;
    // Uses sole_country rather than read_last_piece, which would need the context still being
    // built.
    if (std::string country = regions.sole_country(pieces.back()); !country.empty()) context.count(country);
  }
  return context;
}

// Fills levels from the country down, putting in the levels the text leaves out. "Reno, NV", with
// NV read as the US state, gets the name of the US as country, "NV" as region and "Reno" as name.
PlaceQuery split_place_text_levels_with_country(std::string_view text, const RegionNames& regions,
                                                const CountryContext& context) {
  std::vector<std::string_view> pieces = split_place_text(text);
  if (pieces.size() < 2) return split_place_text_levels(text);
  const RegionNames::LastPiece last = regions.read_last_piece(pieces.back(), context);
  // A country at the end reads as written.
  if (last.kind == RegionNames::LastPiece::Kind::Country) return split_place_text_levels(text);
  PlaceQuery query;
  query.name = std::string(pieces.front());
  std::optional<std::string>* by_distance_from_end[] = {&query.hierarchy.country, &query.hierarchy.region,
                                                        &query.hierarchy.county, &query.hierarchy.parish};
  // A piece that is no country, or that cannot be decided, is kept one
  // level lower, the country left empty.
  std::size_t level = last.kind == RegionNames::LastPiece::Kind::Unknown ? 1 : 0;
  // `missing` runs from narrow to broad, so it is read backwards to put the country first.
  for (auto it = last.missing.rbegin(); it != last.missing.rend() && level < 4; ++it)
    *by_distance_from_end[level++] = *it;
  // Stops at index 1 because piece 0 is the name. For an undecided "A, B, C", level starts at 1: C
  // becomes the region, B the county, and the country stays empty. Pieces beyond the fourth level
  // are dropped.
  for (std::size_t i = pieces.size() - 1; i >= 1 && level < 4; --i) *by_distance_from_end[level++] = std::string(pieces[i]);
  return query;
}

}  // namespace corvane
