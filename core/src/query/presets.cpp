/*
 * Keeps the ready-made queries as a table of ids, label keys and builder functions. The builders
 * all end in make, which puts at most one condition in the root group. people_flag serves the
 * people queries that need just a field and a presence test; the other rows use lambdas because
 * they differ in columns, sort or operand, or have no condition. find_query_preset finds a row by
 * id, and its build function then gives the query.
 */
#include "query/presets.hpp"

#include <algorithm>
#include <utility>

namespace corvane {

namespace {

using F = QueryField;

// The default columns of each entity.
std::vector<QueryField> people_columns() { return {F::BirthDate, F::BirthPlace, F::DeathDate, F::DeathPlace}; }
std::vector<QueryField> place_columns() { return {F::UsesCount, F::Coordinates, F::Country}; }
std::vector<QueryField> source_columns() { return {F::Author, F::CitationCount, F::Repository}; }
std::vector<QueryField> research_columns() { return {F::Status, F::Question}; }

// Without a leaf the root stays the empty group, so the query lists all records of its kind. The
// root keeps the conjunction All, which makes no difference with a single child.
SavedQuery make(QueryEntityKind entity, std::optional<Filter> leaf, std::vector<QueryField> columns,
                QuerySortKey sort, QueryGrouping group) {
  SavedQuery q;
  q.entity = entity;
  if (leaf) q.root.children.emplace_back().value = std::move(*leaf);
  q.columns = std::move(columns);
  q.sort = sort;
  q.group = group;
  return q;
}

// The second value and the negation stay at their defaults, so a preset that looks for something
// absent says so with Lacks and not with negate.
Filter leaf(QueryField field, QueryOp op, std::string value = {}) { return Filter{field, op, std::move(value), {}, false}; }

// Field, operator and grouping are template parameters because the table stores plain function
// pointers: each instantiation is a function of its own and has nothing to capture.
template <QueryField Field, QueryOp Op, QueryGrouping Group = QueryGrouping::None>
SavedQuery people_flag() {
  return make(QueryEntityKind::People, leaf(Field, Op), people_columns(), QuerySortKey::LabelAsc, Group);
}

// The two lifespan presets share this builder.
SavedQuery people_lifespan(QueryOp op, std::string value, QuerySortKey sort) {
  // The lifespan takes the place of the two place columns, so the number that is tested and sorted
  // on can be seen in the result.
  return make(QueryEntityKind::People, leaf(F::Lifespan, op, std::move(value)),
              {F::BirthDate, F::DeathDate, F::Lifespan}, sort, QueryGrouping::None);
}

}  // namespace

// The size also stands in the header, so a new row means changing 21 in both places. With a row
// too few this still compiles, and the last entry has an empty id and a null build pointer. The
// lambdas must stay without captures, or they no longer convert to that pointer.
const std::array<QueryPresetEntry, 21> QUERY_PRESETS = {{
    {"people_no_birth_date", "query.preset.people_no_birth_date",
     people_flag<F::BirthDate, QueryOp::Lacks, QueryGrouping::Surname>},
    {"people_no_death_date", "query.preset.people_no_death_date", people_flag<F::DeathDate, QueryOp::Lacks>},
    {"people_no_birth_place", "query.preset.people_no_birth_place", people_flag<F::BirthPlace, QueryOp::Lacks>},
    {"people_unsourced", "query.preset.people_unsourced",
     people_flag<F::Sources, QueryOp::Lacks, QueryGrouping::Surname>},
    {"people_unsourced_facts", "query.preset.people_unsourced_facts", people_flag<F::UnsourcedFacts, QueryOp::Has>},
    {"people_explained_gaps", "query.preset.people_explained_gaps", people_flag<F::ExplainedGaps, QueryOp::Has>},
    {"people_no_parents", "query.preset.people_no_parents", people_flag<F::Parents, QueryOp::Lacks>},
    {"people_non_birth_children", "query.preset.people_non_birth_children",
     [] {
       // The tested field is also the first column, so each row shows why the person is listed.
       return make(QueryEntityKind::People, leaf(F::Pedigree, QueryOp::Has), {F::Pedigree, F::BirthDate, F::DeathDate},
                   QuerySortKey::LabelAsc, QueryGrouping::None);
     }},
    {"people_no_marriage", "query.preset.people_no_marriage", people_flag<F::Marriage, QueryOp::Lacks>},
    {"people_no_media", "query.preset.people_no_media", people_flag<F::Media, QueryOp::Lacks>},
    {"people_research_flag", "query.preset.people_research_flag", people_flag<F::ResearchFlag, QueryOp::Has>},
    {"people_by_surname", "query.preset.people_by_surname",
     [] {
       return make(QueryEntityKind::People, std::nullopt, people_columns(), QuerySortKey::LabelAsc,
                   QueryGrouping::Surname);
     }},
    {"people_longevity", "query.preset.people_longevity",
     [] { return people_lifespan(QueryOp::AtLeast, "90", QuerySortKey::LifespanDesc); }},
    {"people_died_young", "query.preset.people_died_young",
     [] { return people_lifespan(QueryOp::AtMost, "9", QuerySortKey::LifespanAsc); }},
    {"places_no_coords", "query.preset.places_no_coords",
     [] {
       // The one place preset that is not sorted by label: it asks for the highest counts first.
       return make(QueryEntityKind::Places, leaf(F::Coordinates, QueryOp::Lacks), place_columns(),
                   QuerySortKey::CountDesc, QueryGrouping::None);
     }},
    {"places_no_country", "query.preset.places_no_country",
     [] {
       return make(QueryEntityKind::Places, leaf(F::Country, QueryOp::Lacks), place_columns(), QuerySortKey::LabelAsc,
                   QueryGrouping::None);
     }},
    {"places_by_country", "query.preset.places_by_country",
     [] {
       return make(QueryEntityKind::Places, std::nullopt, place_columns(), QuerySortKey::LabelAsc,
                   QueryGrouping::Country);
     }},
    {"sources_uncited", "query.preset.sources_uncited",
     [] {
       // "Uncited" is put as a citation count of at most 0. The operand is text, as in any filter,
       // even where it stands for a number.
       return make(QueryEntityKind::Sources, leaf(F::CitationCount, QueryOp::AtMost, "0"), source_columns(),
                   QuerySortKey::LabelAsc, QueryGrouping::None);
     }},
    {"sources_by_repository", "query.preset.sources_by_repository",
     [] {
       return make(QueryEntityKind::Sources, std::nullopt, source_columns(), QuerySortKey::LabelAsc,
                   QueryGrouping::Repository);
     }},
    {"research_open", "query.preset.research_open",
     [] {
       return make(QueryEntityKind::Research, leaf(F::Status, QueryOp::Equals, "open"), research_columns(),
                   QuerySortKey::LabelAsc, QueryGrouping::Status);
     }},
    {"research_no_people", "query.preset.research_no_people",
     [] {
       return make(QueryEntityKind::Research, leaf(F::LinkedPeople, QueryOp::Lacks), research_columns(),
                   QuerySortKey::LabelAsc, QueryGrouping::None);
     }},
}};

// The pointer leads into the static table, so it stays valid and must not be freed. An unknown id
// gives null.
const QueryPresetEntry* find_query_preset(std::string_view id) {
  auto it = std::find_if(QUERY_PRESETS.begin(), QUERY_PRESETS.end(), [&](const auto& e) { return e.id == id; });
  return it == QUERY_PRESETS.end() ? nullptr : &*it;
}

}  // namespace corvane
