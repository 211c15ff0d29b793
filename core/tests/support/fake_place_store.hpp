/*
 * Answers each place question from a public table that the test fills beforehand, so no answer is
 * computed from real place data. The tables are independent: an entry under a text in one says
 * nothing about that text in another, and a test fills each one its code will ask about. What ties
 * methods together is resolve_single, which narrows the answer of resolve_text, and records, which
 * decides for three methods whether an id is known. A lookup that finds no entry gives an empty
 * answer and not an error.
 */
#pragma once
// A place store of fixed answers, for tests of code that asks the vault's
// place store questions without depending on the place index.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/place_uses.hpp"
#include "places/place_query.hpp"

namespace corvane::testing {

struct FakePlaceStore : PlaceLookup {
  // The transparent comparator std::less<> lets find take the string_view arguments below as they
  // are, without building a std::string first.
  std::map<std::string, PlaceResolution, std::less<>> resolutions;  // text -> answer (None when absent)
  std::map<std::string, Located, std::less<>> located;              // text -> where it lies
  std::map<std::string, std::string, std::less<>> within;           // id -> enclosing id
  std::map<std::string, RegionCountry, std::less<>> regions;        // text -> region and country
  std::map<std::string, PlaceHierarchy, std::less<>> records;       // the ids the store holds
  std::vector<std::pair<std::string, std::string>> guessed;
  std::vector<NamesakeGroup> indistinguishable;
  std::vector<NamesakeGroup> namesakes;
  std::vector<PlaceUse> uses;                                       // the graph's places, whatever the graph
  std::map<std::string, PlaceCoord, std::less<>> coords;            // key -> coordinate to draw
  std::map<std::string, RegionCountry, std::less<>> key_regions;    // key -> region and country
  std::map<std::string, std::size_t, std::less<>> historical;       // key -> number of historical names

  PlaceResolution resolve_text(std::string_view text) const override {
    auto it = resolutions.find(text);
    return it == resolutions.end() ? PlaceResolution{} : it->second;
  }
  // Several candidates count as no answer, just like none. An entry of kind One must carry at
  // least one id, since front() is taken unchecked.
  std::optional<std::string> resolve_single(std::string_view text) const override {
    PlaceResolution r = resolve_text(text);
    if (r.kind != PlaceResolution::Kind::One) return std::nullopt;
    return r.ids.front();
  }
  std::optional<Located> locate_text(std::string_view text) const override {
    auto it = located.find(text);
    return it == located.end() ? std::nullopt : std::optional(it->second);
  }
  // Goes up one step only: with a -> b and b -> c in the table, asking for a gives b.
  std::optional<std::string> within_of_id(std::string_view id) const override {
    auto it = within.find(id);
    return it == within.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<RegionCountry> region_and_country_of_text(std::string_view text) const override {
    auto it = regions.find(text);
    return it == regions.end() ? std::nullopt : std::optional(it->second);
  }
  // The pointer leads into the caller's ref, not into records, so it lasts no longer than that ref
  // and its id.
  const std::string* linked_id_of_ref(const PlaceRef& ref) const override {
    if (!ref.id || !records.contains(ref.id->value)) return nullptr;
    return &ref.id->value;
  }
  std::optional<PlaceHierarchy> hierarchy_of_id(std::string_view id) const override {
    auto it = records.find(id);
    return it == records.end() ? std::nullopt : std::optional(it->second);
  }
  std::vector<std::pair<std::string, std::string>> guessed_coord_places() const override { return guessed; }
  std::vector<NamesakeGroup> find_indistinguishable_groups() const override { return indistinguishable; }
  std::vector<NamesakeGroup> find_namesake_groups() const override { return namesakes; }
  std::vector<PlaceUse> collect_place_uses(const FamilyTree&) const override { return uses; }
  // Joins the levels that are set, in the order levels() gives them: "A", unset, "B" becomes "A ·
  // B".
  std::optional<std::string> hierarchy_label(std::string_view key) const override {
    auto it = records.find(key);
    if (it == records.end()) return std::nullopt;
    std::string out;
    for (const auto& [level, t] : it->second.levels()) {
      if (!t) continue;
      if (!out.empty()) out += " \u00B7 ";
      out += *t;
    }
    // A record with no level set answers like an unknown key.
    return out.empty() ? std::nullopt : std::optional(out);
  }
  // The pointer leads into coords and holds until that entry is erased; adding other entries
  // leaves it valid.
  const PlaceCoord* coord_for_id(std::string_view key) const override {
    auto it = coords.find(key);
    return it == coords.end() ? nullptr : &it->second;
  }
  std::optional<RegionCountry> region_country_for_id(std::string_view key) const override {
    auto it = key_regions.find(key);
    return it == key_regions.end() ? std::nullopt : std::optional(it->second);
  }
  // A stored count of 0 answers the same as a missing key.
  bool has_historical_names_for_id(std::string_view key) const override {
    auto it = historical.find(key);
    return it != historical.end() && it->second > 0;
  }
};

}  // namespace corvane::testing
