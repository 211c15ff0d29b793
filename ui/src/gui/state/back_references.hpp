#pragma once
// The other direction of the links the family graph stores once: the events
// of other owners that name a person, the relations that point at a person,
// the persons that cite a source. Built whole from one tree, read-only after.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "gui/app/derived_records.hpp"
#include "gui/state/derived.hpp"
#include "gui/state/derived_order.hpp"
#include "model/records.hpp"

namespace corvane::ui {

// Files the event under each participant that is not one of `owner_ids`
// (the persons the owner stands for) and not named earlier in the same list.
// Participants are not looked up: an id naming no person still gets a list.
void add_shared_event_participants(SharedEventIndex& index, const EventOwnerRef& owner,
                                   std::span<const std::string> owner_ids, std::size_t event_index,
                                   const std::vector<std::string>& participants);

// Adds (source, id) for each of `owner_ids` when the citation names a
// source by id; free-text citations add nothing. The citation and the ids
// must outlive `pairs`.
void add_citation_backrefs(CitationPairs& pairs, std::span<const std::string_view> owner_ids,
                           const SourceCitation& citation);

// The cited-by order: the name without diacritics (case kept), then the id,
// both as bytes.
bool cited_by_entry_before(const CitedByEntry& a, const CitedByEntry& b);

// The name a cited-by entry shows: the formatted name, else the note title
// ("Unknown" for a person without a name).
std::string cited_by_name(const Person& person);

// The references the index holds for the person; empty when none.
std::span<const SharedEventRef> shared_event_refs_of(const SharedEventIndex& index, std::string_view person_id);
// The event a reference names, or nullptr when a record or a position is gone.
const Event* resolve_shared_event_ref(const FamilyTree& tree, const SharedEventRef& ref);

// The three indexes of one tree, persons and families visited in id order
// (so every list has one order).
SharedEventIndex shared_event_index(const FamilyTree& tree);
RelationBackrefIndex relation_backref_index(const FamilyTree& tree);
CitedByIndex cited_by_index(const FamilyTree& tree);
// The same on an id order already taken from `tree` (the dashboard takes
// one for all its parts).
SharedEventIndex shared_event_index(const TreeIdOrder& order);
RelationBackrefIndex relation_backref_index(const TreeIdOrder& order);
CitedByIndex cited_by_index(const TreeIdOrder& order);
// The same with the names the people rows already hold, one per person of
// `order` (update_people_list_rows gives them); a person not `named` gets
// its note title, as cited_by_name says.
CitedByIndex cited_by_index(const TreeIdOrder& order, std::span<const RowName> names);
// The citations the cited-by lists are made from, before any name is
// known: each (source, citing person) pair of `order`'s persons, and of the
// partners of its families, with the sources numbered. They need no names,
// so they can be gathered while the names are made.
struct CitationsBySource {
  struct Pair {
    std::uint32_t source, person;  // person: a position in the order
  };
  BackrefMap<std::uint32_t> source_numbers;
  std::vector<std::string_view> source_ids;  // by number; views of the map's keys
  std::vector<Pair> pairs;
};
CitationsBySource citations_by_source(const TreeIdOrder& order);
// cited_by_index(order, names) from the citations gathered for `order`.
CitedByIndex cited_by_index(const TreeIdOrder& order, CitationsBySource citations, std::span<const RowName> names);
// The same, taking from `previous` (the lists of an earlier build) every
// list that comes out exactly as it was, instead of making it again: after
// an edit most lists are unchanged. What is taken leaves `previous`.
CitedByIndex cited_by_index(const TreeIdOrder& order, std::span<const RowName> names, CitedByIndex& previous);

// The cited-by rule written out plainly: the (source, person) pairs in
// a hash set through add_citation_backrefs, one entry per pair that names a
// person, each list stably sorted with cited_by_entry_before. Slow on a
// large tree; cited_by_index must give exactly this (the tests compare).
CitedByIndex cited_by_index_reference(const FamilyTree& tree);

}  // namespace corvane::ui
