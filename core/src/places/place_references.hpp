#pragma once
// Which persons use one place.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"
#include "places/gazetteer.hpp"
#include "places/person_place_refs.hpp"
#include "places/place_walk.hpp"

namespace corvane {

struct PlaceReference {
  std::string person_id;
  // 0 birth, 1 death, 2 a family's Marriage event, 3 any other fact.
  std::uint8_t kind = 3;
  bool operator==(const PlaceReference&) const = default;
};

// Every person whose facts are linked to `target`, or unlinked with a text
// that resolves to exactly that place, once, with the kind of the first such
// fact; family facts count for both partners. Persons, then families, each
// in id order.
std::vector<PlaceReference> find_place_references(const FamilyTree& tree, const Gazetteer& gazetteer,
                                                  std::string_view target);

// One field of a person or family that holds a place reference.
struct PlaceFieldReference {
  PlaceRefOwner owner;
  PlaceRefSlot slot;
  bool operator==(const PlaceFieldReference&) const = default;
};

// Every field whose reference points to `target`: linked to it, or unlinked
// with a text that resolves to exactly that place. Persons (birth, death,
// events, attributes, the events of unresolved unions), then families'
// events, each in id order.
std::vector<PlaceFieldReference> find_place_field_references(const FamilyTree& tree, const Gazetteer& gazetteer,
                                                             std::string_view target);

}  // namespace corvane
