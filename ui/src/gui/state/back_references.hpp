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

#include "gui/state/derived.hpp"
#include "gui/state/derived_order.hpp"
#include "model/records.hpp"

namespace corvane::ui {

// Hash and equality that also take string_view, so lookups never copy.
struct BackrefKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class V>
using BackrefMap = std::unordered_map<std::string, V, BackrefKeyHash, std::equal_to<>>;

// Whose list an event sits in.
struct EventOwnerRef {
  enum class Kind : std::uint8_t {
    Person = 0,       // the person's `events`
    Family = 1,       // the family's `events`
    PersonUnion = 2,  // the `events` of the person's unresolved union number `union_index`
  };
  Kind kind = Kind::Person;
  std::string id;  // the person's or the family's
  std::size_t union_index = 0;
  bool operator==(const EventOwnerRef&) const = default;
};

struct SharedEventRef {
  EventOwnerRef owner;
  std::size_t event_index = 0;  // position in the owner's list
  bool operator==(const SharedEventRef&) const = default;
};

// Participant id, as written in an event -> the events of other owners
// naming it.
using SharedEventIndex = BackrefMap<std::vector<SharedEventRef>>;

struct RelationBackref {
  std::string person_id;
  std::size_t relation_index = 0;  // position in that person's `relations`
  bool operator==(const RelationBackref&) const = default;
};

// Relation target, as stored -> the relations pointing at it.
using RelationBackrefIndex = BackrefMap<std::vector<RelationBackref>>;

struct CitedByEntry {
  std::string person_id;
  std::string name;
  bool operator==(const CitedByEntry&) const = default;
};

// Source key ("@" id "@") -> the persons citing it, in cited_by_entry_before
// order.
using CitedByIndex = BackrefMap<std::vector<CitedByEntry>>;

// Source id (as citations write it, without "@") -> the ids of the persons
// citing it, each once. Views into the tree the pairs are taken from.
using CitationPairs = BackrefMap<std::unordered_set<std::string_view>>;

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
