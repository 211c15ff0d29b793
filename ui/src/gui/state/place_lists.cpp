/*
 * Turns places and references into the rows of the place-duplicates list: groups with labels,
 * counts of ambiguous texts and a sort key for owners.
 */
#include "gui/state/place_lists.hpp"

#include "model/place_name_key.hpp"
#include "text.hpp"

namespace corvane::ui {

std::vector<PlaceDisplayGroup> label_place_groups(const std::vector<NamesakeGroup>& groups,
                                                  const PlaceLookup& places) {
  std::vector<PlaceDisplayGroup> out;
  out.reserve(groups.size());
  for (const NamesakeGroup& group : groups) {
    PlaceDisplayGroup& shown = out.emplace_back();
    shown.name = group.name;
    shown.members.reserve(group.ids.size());
    // Groups and members keep the order they came in; a member is marked as having a coordinate
    // when the lookup finds one for its id.
    for (const std::string& id : group.ids)
      shown.members.push_back(PlaceGroupMember{id, places.hierarchy_label(id), places.coord_for_id(id) != nullptr});
  }
  return out;
}

void tally_ambiguous_place_text(const PlaceLookup& places, AmbiguousPlaceTally& tally, const PlaceRef& reference) {
  if (reference.id) return;
  PlaceResolution resolved = places.resolve_text(reference.text);
  if (resolved.kind != PlaceResolution::Kind::Many) return;
  // The first text met under a key supplies the wording and the candidates; later ones with that
  // key only raise the count.
  auto [it, inserted] = tally.try_emplace(place_name_key(reference.text));
  if (inserted) {
    it->second.text = std::string(text::trim(reference.text));
    it->second.candidates = std::move(resolved.ids);
  }
  ++it->second.count;
}

// A surname of " Nowak " gives "nowak"; a blank surname with the maiden name "Lis" gives "lis".
// The id is the last part, so persons with equal names still have a fixed order.
PlaceReferenceOwnerKey place_reference_owner_key(const FamilyTree& tree, std::string_view owner_id) {
  auto it = tree.persons.find(std::string(owner_id));
  if (it == tree.persons.end()) return {{}, {}, std::string(owner_id)};
  const PersonName& name = it->second.name;
  PlaceReferenceOwnerKey key;
  std::string_view surname = name.surname ? text::trim(*name.surname) : std::string_view();
  // An empty surname gives way to the maiden name, even an empty one.
  if (!surname.empty())
    key.family_name = text::to_lower(surname);
  else if (name.maiden)
    key.family_name = text::to_lower(text::trim(*name.maiden));
  key.given = name.given.value_or(std::string());
  key.id = std::string(owner_id);
  return key;
}

// Builds both keys anew on each call, so a long sort does better to compute the keys once
// beforehand.
bool place_reference_before(const FamilyTree& tree, const PlaceReference& a, const PlaceReference& b) {
  return place_reference_owner_key(tree, a.person_id) < place_reference_owner_key(tree, b.person_id);
}

}  // namespace corvane::ui
