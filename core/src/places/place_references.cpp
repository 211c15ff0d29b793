/*
 * Finds the uses of one place by walking the tree's place references in id order and testing each
 * against the target. Both searches apply the same test: a linked reference is judged by its id
 * alone, and an unlinked one has its text resolved against the gazetteer on the spot. One search
 * reduces the hits to persons, the other keeps the owner and slot of each hit.
 */
#include "places/place_references.hpp"

#include <unordered_set>

#include "places/place_walk.hpp"

namespace corvane {

std::vector<PlaceReference> find_place_references(const FamilyTree& tree, const Gazetteer& gazetteer,
                                                  std::string_view target) {
  std::vector<PlaceReference> out;
  // Holds views of id strings inside the tree, which must not change during the walk.
  std::unordered_set<std::string_view> listed;
  auto is_target = [&](const PlaceRef& ref) {
    if (ref.id) return ref.id->value == target;
    auto r = gazetteer.resolve_text(ref.text);
    // An ambiguous text counts for no place, even if the target is among its candidates.
    return r.kind == PlaceResolution::Kind::One && r.ids.front() == target;
  };
  auto list = [&](const std::string& person, std::uint8_t kind) {
    // A person born and married in the target arrives here twice and keeps kind 0, since persons
    // are walked before families.
    if (listed.insert(person).second) out.push_back(PlaceReference{person, kind});
  };

  walk_place_refs_in_id_order(
      tree,
      [&](const Person& p, PlaceRefSlot slot, const PlaceRef& ref) {
        if (!is_target(ref)) return;
        using Slot = PlaceRefSlot::Kind;
        // An event of an unresolved union gives 3 even when it is a marriage; 2 comes only from
        // family records.
        list(p.id, slot.kind == Slot::Birth ? 0 : slot.kind == Slot::Death ? 1 : 3);
      },
      [&](const Family& f, PlaceRefSlot, const Event& e) {
        if (!is_target(*e.place)) return;
        std::uint8_t kind = e.kind == EventKind::Marriage ? 2 : 3;
        if (f.partner1) list(*f.partner1, kind);
        if (f.partner2) list(*f.partner2, kind);
      });
  return out;
}

std::vector<PlaceFieldReference> find_place_field_references(const FamilyTree& tree, const Gazetteer& gazetteer,
                                                             std::string_view target) {
  std::vector<PlaceFieldReference> out;
  auto is_target = [&](const PlaceRef& ref) {
    if (ref.id) return ref.id->value == target;
    auto r = gazetteer.resolve_text(ref.text);
    return r.kind == PlaceResolution::Kind::One && r.ids.front() == target;
  };
  walk_place_refs_in_id_order(
      tree,
      [&](const Person& p, PlaceRefSlot slot, const PlaceRef& ref) {
        if (is_target(ref)) out.push_back({{PlaceRefOwner::Kind::Person, p.id}, slot});
      },
      [&](const Family& f, PlaceRefSlot slot, const Event& e) {
        if (is_target(*e.place)) out.push_back({{PlaceRefOwner::Kind::Family, f.id}, slot});
      });
  return out;
}

}  // namespace corvane
