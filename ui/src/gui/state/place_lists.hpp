#pragma once
// Lists derived from the vault's places for the place-duplicates list:
// namesake groups with their labels, place texts that name several places,
// and the order of the persons using one place.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/place_records.hpp"
#include "model/place_uses.hpp"
#include "model/records.hpp"
#include "places/place_references.hpp"

namespace corvane::ui {

std::vector<PlaceDisplayGroup> label_place_groups(const std::vector<NamesakeGroup>& groups,
                                                  const PlaceLookup& places);

// place_name_key of the text -> its tally.
using AmbiguousPlaceTally = std::map<std::string, AmbiguousPlaceText>;

// Counts a reference that is not linked to a place note and whose text
// resolves to several place notes; any other reference leaves the tally.
void tally_ambiguous_place_text(const PlaceLookup& places, AmbiguousPlaceTally& tally, const PlaceRef& reference);

struct PlaceReferenceOwnerKey {
  std::string family_name;  // surname (else maiden name), trimmed and lower-cased
  std::string given;        // as stored
  std::string id;
  auto operator<=>(const PlaceReferenceOwnerKey&) const = default;
};

// The owner's key; an id naming no person (a family, a missing person) has
// only the id, so it sorts first.
PlaceReferenceOwnerKey place_reference_owner_key(const FamilyTree& tree, std::string_view owner_id);

// By the owners' keys, text by text as bytes.
bool place_reference_before(const FamilyTree& tree, const PlaceReference& a, const PlaceReference& b);

}  // namespace corvane::ui
