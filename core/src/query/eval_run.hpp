#pragma once
// A saved query run over a loaded vault: the records of its entity kind that
// pass its conditions, one text cell per column, sorted and grouped.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gap_rules/gap_rules.hpp"
#include "model/place_uses.hpp"
#include "model/records.hpp"
#include "query/display.hpp"
#include "query/saved_query.hpp"

namespace corvane {

struct QueryRow {
  std::string id;                           // person, source or research id; a place's id, else its text
  std::optional<std::string> place_record;  // places only: the resolved place id
  std::string label;
  std::vector<std::string> cells;           // one per column; empty where nothing applies
  std::vector<QueryField> missing;          // the top-level "lacks" fields, the same on every row
  std::string birth;                        // persons: the stored birth date text
  std::string death;
  bool operator==(const QueryRow&) const = default;
};

struct QueryGroup {
  std::string key;
  std::vector<QueryRow> rows;
  bool operator==(const QueryGroup&) const = default;
};

struct QueryResult {
  QueryEntityKind entity = QueryEntityKind::People;
  std::vector<QueryField> columns;
  QueryGrouping group = QueryGrouping::None;
  std::size_t total = 0;
  std::vector<QueryGroup> groups;  // in display order
  bool operator==(const QueryResult&) const = default;
};

// Reads the tree, the place store and the rules only; cannot fail. An empty
// vault gives total 0 and no groups.
QueryResult run_saved_query(const FamilyTree& tree, const PlaceLookup& places, std::span<const GapRule> gap_rules,
                            const SavedQuery& query, const DateYearFunction& date_year);

// A group key read as a signed 32-bit decimal number (optional sign, digits
// only); none for the empty key and anything else.
std::optional<std::int32_t> read_group_number(std::string_view key);

}  // namespace corvane
