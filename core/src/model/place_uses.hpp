#pragma once
// The places that the family graph uses, and the questions the graph asks of
// the vault's place store.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/place_hierarchy.hpp"
#include "model/records.hpp"

namespace corvane {

struct PlaceCoord;  // places/place_query.hpp: a coordinate record of the store

// One place of the graph as the store sees it: a place record with the
// facts that use it, or a text that resolves to no single place note.
struct PlaceUse {
  std::string name;
  std::optional<std::string> note_id;
  std::optional<std::string> qualifier;  // tells namesakes apart
  std::optional<std::string> within;     // the enclosing place whose coordinate stands in
  std::size_t uses = 0;
  bool has_map_coord = false;
  bool off_map = false;
  bool operator==(const PlaceUse&) const = default;
};

// How a place text resolves against the store: to one record, to several
// (an ambiguous text) or to none.
struct PlaceResolution {
  enum class Kind : std::uint8_t { One = 0, Many = 1, None = 2 };
  Kind kind = Kind::None;
  std::vector<std::string> ids;  // one for One, two or more for Many
  bool operator==(const PlaceResolution&) const = default;
};

// A name shared by two or more place records, with their ids.
struct NamesakeGroup {
  std::string name;
  std::vector<std::string> ids;
  bool operator==(const NamesakeGroup&) const = default;
};

// What the graph needs to ask of the vault's place store; the place index
// answers through this interface, so nothing that asks depends on its type.
class PlaceLookup {
 public:
  virtual ~PlaceLookup() = default;

  // The one place-note id a text resolves to; none for several or no matches.
  virtual std::optional<std::string> resolve_single(std::string_view text) const = 0;

  enum class LocatedBy : std::uint8_t { SingleResolution, Fallback };
  struct Located {
    LocatedBy by = LocatedBy::SingleResolution;
    std::string id;
    double lat = 0;
    double lon = 0;
  };
  // Where a text lies; none when it cannot be placed.
  virtual std::optional<Located> locate_text(std::string_view text) const = 0;
  // The id of the place that encloses the record with this id.
  virtual std::optional<std::string> within_of_id(std::string_view id) const = 0;

  using RegionCountry = std::pair<std::optional<std::string>, std::optional<std::string>>;
  virtual std::optional<RegionCountry> region_and_country_of_text(std::string_view text) const = 0;

  virtual PlaceResolution resolve_text(std::string_view text) const = 0;
  // The reference's own id when the store holds that record.
  virtual const std::string* linked_id_of_ref(const PlaceRef& ref) const = 0;
  // The administrative units of a record; none when the store lacks it.
  virtual std::optional<PlaceHierarchy> hierarchy_of_id(std::string_view id) const = 0;
  // The records whose coordinate was guessed from the largest of several
  // real places of one name: (id, name), by id.
  virtual std::vector<std::pair<std::string, std::string>> guessed_coord_places() const = 0;
  // Names of two or more records that their qualifiers cannot tell apart.
  virtual std::vector<NamesakeGroup> find_indistinguishable_groups() const = 0;
  // Names of two or more records that their qualifiers do tell apart.
  virtual std::vector<NamesakeGroup> find_namesake_groups() const = 0;

  // Every place the graph uses, once, with its number of uses.
  virtual std::vector<PlaceUse> collect_place_uses(const FamilyTree& tree) const = 0;
  // The present levels of a record's hierarchy joined with " · ".
  virtual std::optional<std::string> hierarchy_label(std::string_view key) const = 0;
  // The coordinate to draw a record at: present, not guessed, not off the
  // map; null otherwise. Points into the store.
  virtual const PlaceCoord* coord_for_id(std::string_view key) const = 0;
  // The region and country of a record: each from its coordinate when set
  // there, else from its hierarchy; none when the store lacks the record.
  virtual std::optional<RegionCountry> region_country_for_id(std::string_view key) const = 0;
  // Whether the record lists at least one historical name.
  virtual bool has_historical_names_for_id(std::string_view key) const = 0;
};

// The answers of a vault without a place store: nothing resolves, nothing is
// grouped.
class NoPlaceRecords : public PlaceLookup {
 public:
  std::optional<std::string> resolve_single(std::string_view) const override { return std::nullopt; }
  std::optional<Located> locate_text(std::string_view) const override { return std::nullopt; }
  std::optional<std::string> within_of_id(std::string_view) const override { return std::nullopt; }
  std::optional<RegionCountry> region_and_country_of_text(std::string_view) const override { return std::nullopt; }
  PlaceResolution resolve_text(std::string_view) const override { return {}; }
  const std::string* linked_id_of_ref(const PlaceRef&) const override { return nullptr; }
  std::optional<PlaceHierarchy> hierarchy_of_id(std::string_view) const override { return std::nullopt; }
  std::vector<std::pair<std::string, std::string>> guessed_coord_places() const override { return {}; }
  std::vector<NamesakeGroup> find_indistinguishable_groups() const override { return {}; }
  std::vector<NamesakeGroup> find_namesake_groups() const override { return {}; }
  std::vector<PlaceUse> collect_place_uses(const FamilyTree&) const override { return {}; }
  std::optional<std::string> hierarchy_label(std::string_view) const override { return std::nullopt; }
  const PlaceCoord* coord_for_id(std::string_view) const override { return nullptr; }
  std::optional<RegionCountry> region_country_for_id(std::string_view) const override { return std::nullopt; }
  bool has_historical_names_for_id(std::string_view) const override { return false; }
};

struct PlaceUsage {
  std::string text;   // trimmed text of the chosen spelling
  std::size_t uses = 0;
  bool operator==(const PlaceUsage&) const = default;
};

// Distinct places of the graph (persons that are not research persons, and
// families), sorted by text. Of several spellings with one key, the smallest
// trimmed text in byte order is shown.
std::vector<PlaceUsage> place_name_usage(const FamilyTree& tree);
std::vector<std::string> place_names_in_use(const FamilyTree& tree);

enum class PlaceOwnerKind : std::uint8_t { Person, Family };

// Adds the place-note id behind one reference: its own id, else the single id
// its text resolves to.
void collect_used_place_id(std::set<std::string>& ids, const PlaceLookup& places,
                           const PlaceRef& reference);

// One use of a place as the place index judges it.
struct PlaceUseStatus {
  bool placed = false;
  bool off_map = false;
  bool has_resolved_id = false;
};

struct PlaceStatusCounts {
  std::size_t total = 0;
  std::size_t placed = 0;
  std::size_t off_map = 0;
  std::size_t missing = 0;
  std::size_t missing_linked = 0;
  bool operator==(const PlaceStatusCounts&) const = default;
};

PlaceStatusCounts count_place_coordinate_status(const std::vector<PlaceUseStatus>& uses);

// Calls fn(owner kind, owner id, reference) for every place reference of the
// graph: persons (birth, death, events, attributes, union records' events),
// then families' events.
template <class Fn>
void for_each_place_reference(const FamilyTree& tree, Fn&& fn) {
  auto event = [&](PlaceOwnerKind k, const std::string& owner, const Event& e) {
    if (e.place) fn(k, owner, *e.place);
  };
  for (const auto& [id, p] : tree.persons) {
    if (p.birth) event(PlaceOwnerKind::Person, id, *p.birth);
    if (p.death) event(PlaceOwnerKind::Person, id, *p.death);
    for (const auto& e : p.events) event(PlaceOwnerKind::Person, id, e);
    for (const auto& a : p.attributes)
      if (a.place) fn(PlaceOwnerKind::Person, id, *a.place);
    for (const auto& u : p.unresolved_links().marriages)
      for (const auto& e : u.events) event(PlaceOwnerKind::Person, id, e);
  }
  for (const auto& [id, f] : tree.families)
    for (const auto& e : f.events) event(PlaceOwnerKind::Family, id, e);
}

}  // namespace corvane
