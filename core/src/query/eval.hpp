#pragma once
// The condition tree of a saved query, prepared once per run and tested
// against one person, place, source or research note at a time; and the
// person facts that both the conditions and the result columns read.
//
// Pure functions over read-only data: any thread may run them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "gap_rules/gap_rules.hpp"
#include "i18n/search_key.hpp"
#include "model/place_uses.hpp"
#include "model/records.hpp"
#include "query/display.hpp"
#include "query/saved_query.hpp"

namespace corvane {

// A leaf with its value folded, split into words and read as years and as a
// whole number, once. Borrows the query's Filter, which must outlive it.
struct CompiledFilter {
  SearchKey key;
  std::optional<std::int32_t> year;
  std::optional<std::int32_t> year2;
  const Filter* filter = nullptr;
  std::int64_t number = 0;  // 0 when the value is no whole number
};

struct CompiledNode;

// Never empty: a group none of whose children survive is dropped.
struct CompiledGroup {
  std::vector<CompiledNode> children;
  Conjunction conjunction = Conjunction::All;
  bool negate = false;
};

struct CompiledNode {
  std::variant<CompiledFilter, CompiledGroup> value;
};

// None when no condition survives: then every record passes.
std::optional<CompiledGroup> compile_filter_group(const FilterGroup& group);
// None when the leaf or the nested group is dropped (a blank value for
// contains, equals, at_least, at_most; no readable year for the year
// operators; a group left empty, whatever its negation).
std::optional<CompiledNode> compile_filter_node(const FilterNode& node);

// A year as typed: an optional sign and ASCII digits, surrounding white space
// allowed, within 32 bits.
std::optional<std::int32_t> read_query_year(std::string_view text);

// The code word of a sex that equals compares and group keys use: "m", "f", "u".
std::string_view query_sex_word(Sex sex);

// What a condition on one row is tested against.
struct PersonConditionContext {
  const FamilyTree& tree;
  GapRuleContext gaps;
  const Person& person;
  const DateYearFunction& date_year;
};

struct PlaceConditionContext {
  std::string_view key;          // the resolved place id, else the place's name key
  std::string_view search_text;  // the place text, a space and its hierarchy label
  const std::optional<std::string>& region;
  const std::optional<std::string>& country;
  const PlaceUse& use;
  const PlaceLookup& places;
  const PlaceCoord* coord = nullptr;
};

struct SourceConditionContext {
  const Source& source;
  std::int64_t citations = 0;
};

bool eval_person_condition(const CompiledNode& node, const PersonConditionContext& row);
bool eval_place_condition(const CompiledNode& node, const PlaceConditionContext& row);
bool eval_source_condition(const CompiledNode& node, const SourceConditionContext& row);
bool eval_research_condition(const CompiledNode& node, const ResearchNote& row);
// The same for a compiled root group.
bool eval_person_condition(const CompiledGroup& group, const PersonConditionContext& row);
bool eval_place_condition(const CompiledGroup& group, const PlaceConditionContext& row);
bool eval_source_condition(const CompiledGroup& group, const SourceConditionContext& row);
bool eval_research_condition(const CompiledGroup& group, const ResearchNote& row);

// The three shared tests, before the leaf's negation.
bool match_text_condition(const CompiledFilter& filter, std::optional<std::string_view> text);
bool match_date_condition(const CompiledFilter& filter, std::optional<std::string_view> date,
                          const DateYearFunction& date_year);
bool match_text_list_condition(const CompiledFilter& filter, const std::vector<std::string_view>& texts);

// Place texts of the person's facts, trimmed, blank ones left out: birth,
// death, events, attributes, the events of unresolved unions, then the events
// of the families the person is a spouse in (list order). Views into the tree.
std::vector<std::string_view> person_place_texts(const FamilyTree& tree, const Person& person);
// A citation on the person, on any of its facts, on an unresolved union or its
// events, or on an event of a family it is a spouse in (not the family's own).
bool person_has_citations(const FamilyTree& tree, const Person& person);
// A fact with content, no citation and no explanation (see the evidence rules).
bool person_has_unsourced_facts(const FamilyTree& tree, const Person& person, const GapRuleContext& gaps);
// A fact with content and no citation that a marker or a gap rule explains.
bool person_has_explained_gaps(const FamilyTree& tree, const Person& person, const GapRuleContext& gaps);
// The non-birth kinds of the person's child links, ascending, without repeats.
std::vector<ChildKind> person_pedigree_kinds(const FamilyTree& tree, const Person& person);

}  // namespace corvane
