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

#include "model/records.hpp"

namespace corvane {

// What the graph needs to ask of the vault's place store; the place index
// answers through this interface.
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
    for (const auto& u : p.unresolved_links.marriages)
      for (const auto& e : u.events) event(PlaceOwnerKind::Person, id, e);
  }
  for (const auto& [id, f] : tree.families)
    for (const auto& e : f.events) event(PlaceOwnerKind::Family, id, e);
}

}  // namespace corvane
