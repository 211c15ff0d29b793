#pragma once
// Every place reference of the family graph, in walk order, with each
// distinct text keyed and resolved against the place index once. Several
// passes over the references (the place uses, the pick-list texts, the
// linking plan) each need every reference; sharing one table spares them
// the id sort, the walk and above all resolving the same texts again.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/place_uses.hpp"
#include "model/records.hpp"
#include "places/place_walk.hpp"

namespace corvane {

class Gazetteer;

inline constexpr std::uint32_t kNoPlaceLink = UINT32_MAX;

struct PlaceRefRow {
  const Person* person = nullptr;  // the owner when a person
  const Family* family = nullptr;  // the owner when a family
  const Event* event = nullptr;    // the family's event holding the reference
  const PlaceRef* ref = nullptr;
  PlaceRefSlot slot;
  std::uint32_t text = 0;  // index into PlaceRefTable::texts
  std::uint32_t link = kNoPlaceLink;  // index into PlaceRefTable::links, when linked
};

// A distinct id the references link to.
struct PlaceRefId {
  std::string_view id;     // as met first; points into the graph
  bool in_index = false;   // the place index holds an entry of that id
};

struct PlaceRefText {
  std::string_view text;  // as met first; points into the graph
  std::string name_key;   // place_name_key of the whole text
  // Filled only for texts of some reference that is not linked to an
  // existing entry (the only ones anyone resolves); None otherwise.
  PlaceResolution resolution;
  bool resolved = false;
};

// The graph and the place index must outlive the table and stay unchanged.
struct PlaceRefTable {
  PlaceRefTable(const FamilyTree& tree, const Gazetteer& gazetteer);
  // The same from the tree's records already in id order, as
  // records_in_id_order gives them (a caller that holds that order).
  PlaceRefTable(const FamilyTree& tree, const Gazetteer& gazetteer, std::span<const PersonEntry* const> persons,
                std::span<const FamilyEntry* const> families);

  const FamilyTree& tree;
  const Gazetteer& gazetteer;
  std::vector<PlaceRefRow> rows;    // persons, then families, each in id order
  std::vector<PlaceRefText> texts;  // distinct texts, in order of first use
  std::vector<PlaceRefId> links;  // distinct linked ids, in order of first use

  const PlaceRefText& text_of(const PlaceRefRow& row) const { return texts[row.text]; }
};

}  // namespace corvane
