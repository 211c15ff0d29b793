#pragma once
// Linking the family graph's bare place texts: which place each unlinked
// reference designates (an existing place note or a new one), and carrying
// that plan out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "model/records.hpp"
#include "notes/note_parsers.hpp"
#include "places/gazetteer.hpp"
#include "places/place_walk.hpp"

namespace corvane {

struct PlaceRefOwner {
  enum class Kind : std::uint8_t { Person = 0, Family = 1 };
  Kind kind = Kind::Person;
  std::string id;
  bool operator==(const PlaceRefOwner&) const = default;
};

struct PlaceRefTarget {
  enum class Kind : std::uint8_t { Existing = 0, New = 1 };
  Kind kind = Kind::Existing;
  std::string id;         // Existing: the place-note id
  std::size_t index = 0;  // New: the index into new_places
  bool operator==(const PlaceRefTarget&) const = default;
};

struct PlaceRefLink {
  PlaceRefOwner owner;
  PlaceRefSlot slot;
  PlaceRefTarget target;
  bool operator==(const PlaceRefLink&) const = default;
};

struct PlaceRefPlan {
  std::vector<PlaceNote> new_places;  // without ids, in the order their first reference was met
  std::vector<PlaceRefLink> links;    // in walk order
};

// Two unlinked references with the same name key and the same set of level
// keys share one new place.
using NewPlaceKey = std::pair<std::string, std::vector<std::string>>;
// Where an unlinked reference of `text`, resolved as `r`, is linked: to an
// existing place note (its id), to a new place (its key), or nowhere (a
// text without a usable name).
using UnlinkedPlaceTarget = std::variant<std::monostate, std::string, NewPlaceKey>;
UnlinkedPlaceTarget unlinked_place_target(const Gazetteer& g, std::string_view text, const PlaceResolution& r);

// The plan for every unlinked reference with a usable name. Persons, then
// families, each in id order, so new places are numbered the same on
// every run.
PlaceRefPlan collect_person_place_refs(const FamilyTree& tree, const Gazetteer& gazetteer);
// The same from references already gathered and resolved. A new place's
// levels are its text's, with the country a region at its end names (the
// built-in tables are read for that); a caller that only counts the plan
// asks for them as written.
struct PlaceRefTable;
enum class NewPlaceLevels : std::uint8_t { WithCountry, AsWritten };
PlaceRefPlan collect_person_place_refs(const PlaceRefTable& table,
                                       NewPlaceLevels levels = NewPlaceLevels::WithCountry);

// Numbers the plan's new places from the vault's place counter (or from
// the highest place id when the gazetteer has no vault), adds them to the
// gazetteer and links the references. Returns the new ids, one per new
// place. When the block of numbers would pass the largest 64-bit number no
// place is made, nothing is returned for them and their references stay
// unlinked (logged).
std::vector<std::string> materialize_place_notes(PlaceRefPlan plan, FamilyTree& tree, Gazetteer& gazetteer);

// The reference a link designates, or null when its owner, fact or place is
// gone.
PlaceRef* place_ref_at(FamilyTree& tree, const PlaceRefLink& link);

}  // namespace corvane
