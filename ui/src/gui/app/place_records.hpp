#pragma once
// What the window derives from the vault's places and keeps in the
// workspace: place uses and their counts, namesake groups, ambiguous texts
// (built by gui/state/place_state and gui/state/place_lists).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/place_uses.hpp"
#include "model/records.hpp"
#include "places/place_references.hpp"

namespace corvane::ui {

struct PlaceGroupMember {
  std::string id;
  std::optional<std::string> label;  // the hierarchy joined with " · "; absent without one
  bool has_coordinates = false;      // drawn on the map
  bool operator==(const PlaceGroupMember&) const = default;
};

struct PlaceDisplayGroup {
  std::string name;
  std::vector<PlaceGroupMember> members;  // in the group's order
  bool operator==(const PlaceDisplayGroup&) const = default;
};

struct AmbiguousPlaceText {
  std::string text;                     // trimmed, as first met
  std::vector<std::string> candidates;  // the ids it resolved to when first met
  std::uint64_t count = 0;
  bool operator==(const AmbiguousPlaceText&) const = default;
};

// Counts over the place uses: `off_map` leaves out the located ones,
// `unlocated` holds those neither located nor off the map, and
// `unlocated_resolved` those of them that name a place record.
struct PlaceCounts {
  std::uint64_t total = 0;
  std::uint64_t located = 0;
  std::uint64_t off_map = 0;
  std::uint64_t unlocated = 0;
  std::uint64_t unlocated_resolved = 0;
  bool operator==(const PlaceCounts&) const = default;
};

// What the backfill prompt states: place notes to create, facts to link.
struct BackfillCounts {
  std::uint64_t create = 0;
  std::uint64_t bind = 0;
  bool operator==(const BackfillCounts&) const = default;
};

struct PlaceStateMemo;
// What a patch of the place state reads (gui/state/place_state_memo.hpp).
// A cache: two states compare equal whatever memo they keep.
struct PlaceStateMemoSlot {
  std::shared_ptr<PlaceStateMemo> memo;
  bool operator==(const PlaceStateMemoSlot&) const { return true; }
};

struct PlaceDerivedState {
  std::vector<PlaceUse> place_uses;
  PlaceCounts place_counts;
  // Some top-level place sits on the map where the place data or a guess put it.
  bool auto_located_places_present = false;
  // The graph's place texts, then the gazetteer's texts of new place keys.
  std::vector<std::string> place_text_list;
  // Text -> the folded historical names of the place it resolves to.
  std::map<std::string, std::vector<std::string>> historical_name_variants;
  std::vector<PlaceDisplayGroup> namesake_groups;
  std::vector<PlaceDisplayGroup> indistinguishable_groups;
  // Unlinked texts naming several places, by place key.
  std::vector<AmbiguousPlaceText> ambiguous_place_uses;
  // Place id -> the fields using it, for the places shown expanded. The
  // place-duplicates list adds and removes the keys; a rebuild only drops
  // those whose group is gone.
  std::map<std::string, std::vector<PlaceFieldReference>> expanded_place_references;
  BackfillCounts backfill_counts;
  std::set<std::string> used_place_ids;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> place_pack_summary;  // places, aliases
  bool relief_installed = false;
  PlaceStateMemoSlot memo;
  bool operator==(const PlaceDerivedState&) const = default;
};

}  // namespace corvane::ui
