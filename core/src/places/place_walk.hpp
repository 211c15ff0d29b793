#pragma once
// The walk over every place reference of the family graph, in id order, so
// that nothing built from it depends on the order of the graph's hash maps.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "model/records.hpp"

namespace corvane {

// Where a reference sits in its owner; indexes are positions at the time of
// the walk.
struct PlaceRefSlot {
  enum class Kind : std::uint8_t { Birth = 0, Death = 1, EventAt = 2, AttributeAt = 3, UnresolvedUnionEventAt = 4 };
  Kind kind = Kind::Birth;
  std::size_t index = 0;  // event or attribute; the union for UnresolvedUnionEventAt
  std::size_t event = 0;  // the union's event for UnresolvedUnionEventAt
  bool operator==(const PlaceRefSlot&) const = default;
};

// The records of a hash map keyed by id, in byte order of the ids.
template <class Map>
std::vector<const typename Map::value_type*> records_in_id_order(const Map& map) {
  std::vector<const typename Map::value_type*> out;
  out.reserve(map.size());
  for (const auto& item : map) out.push_back(&item);
  std::sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  return out;
}

using PersonEntry = decltype(FamilyTree::persons)::value_type;
using FamilyEntry = decltype(FamilyTree::families)::value_type;

// Every person's references (birth, death, events, attributes, the events
// of unresolved unions), then every family's events, each with a place:
// on_person(person, slot, reference), on_family(family, slot, event); the
// records in the order given.
template <class PersonFn, class FamilyFn>
void walk_place_refs(std::span<const PersonEntry* const> persons, std::span<const FamilyEntry* const> families,
                     PersonFn&& on_person, FamilyFn&& on_family) {
  using Slot = PlaceRefSlot::Kind;
  for (const auto* item : persons) {
    const Person& p = item->second;
    auto visit = [&](const std::optional<PlaceRef>& place, PlaceRefSlot slot) {
      if (place) on_person(p, slot, *place);
    };
    if (p.birth) visit(p.birth->place, {Slot::Birth});
    if (p.death) visit(p.death->place, {Slot::Death});
    for (std::size_t i = 0; i < p.events.size(); ++i) visit(p.events[i].place, {Slot::EventAt, i});
    for (std::size_t i = 0; i < p.attributes.size(); ++i) visit(p.attributes[i].place, {Slot::AttributeAt, i});
    const auto& unions = p.unresolved_links().marriages;
    for (std::size_t u = 0; u < unions.size(); ++u)
      for (std::size_t e = 0; e < unions[u].events.size(); ++e)
        visit(unions[u].events[e].place, {Slot::UnresolvedUnionEventAt, u, e});
  }
  for (const auto* item : families) {
    const Family& f = item->second;
    for (std::size_t i = 0; i < f.events.size(); ++i)
      if (f.events[i].place) on_family(f, PlaceRefSlot{Slot::EventAt, i}, f.events[i]);
  }
}

// walk_place_refs over the persons and then the families in id order.
template <class PersonFn, class FamilyFn>
void walk_place_refs_in_id_order(const FamilyTree& tree, PersonFn&& on_person, FamilyFn&& on_family) {
  walk_place_refs(records_in_id_order(tree.persons), records_in_id_order(tree.families),
                  std::forward<PersonFn>(on_person), std::forward<FamilyFn>(on_family));
}

}  // namespace corvane
