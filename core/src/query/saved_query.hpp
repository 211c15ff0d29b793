#pragma once
// A saved query: the kind of record it lists, its tree of conditions, the
// result columns, the order and the grouping. Plain values; a copy is deep.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace corvane {

enum class QueryEntityKind : std::uint8_t { People = 0, Places = 1, Sources = 2, Research = 3 };

enum class QuerySortKey : std::uint8_t {
  LabelAsc = 0,
  LabelDesc = 1,
  YearAsc = 2,
  YearDesc = 3,
  CountDesc = 4,
  CountAsc = 5,
  LifespanAsc = 6,
  LifespanDesc = 7,
};

enum class QueryGrouping : std::uint8_t {
  None = 0,
  Surname = 1,
  BirthDecade = 2,
  BirthPlace = 3,
  Sex = 4,
  LifespanBand = 5,
  Country = 6,
  CoordStatus = 7,
  Category = 8,
  Repository = 9,
  Author = 10,
  Cited = 11,
  Status = 12,
};

enum class Conjunction : std::uint8_t { All = 0, Any = 1 };

enum class QueryOp : std::uint8_t {
  Has = 0,
  Lacks = 1,
  Contains = 2,
  Equals = 3,
  YearBefore = 4,
  YearAfter = 5,
  YearBetween = 6,
  AtLeast = 7,
  AtMost = 8,
};

enum class QueryField : std::uint8_t {
  // persons
  Name = 0,
  Surname = 1,
  GivenName = 2,
  MaidenName = 3,
  Sex = 4,
  BirthDate = 5,
  BirthPlace = 6,
  DeathDate = 7,
  DeathPlace = 8,
  Lifespan = 9,
  AnyPlace = 10,
  Tag = 11,
  Sources = 12,
  UnsourcedFacts = 13,
  ExplainedGaps = 14,
  ResearchFlag = 15,
  Parents = 16,
  Pedigree = 17,
  Marriage = 18,
  Media = 19,  // also of sources
  Notes = 20,  // also of sources
  // places
  PlaceName = 21,
  Coordinates = 22,
  Country = 23,
  Region = 24,
  UsesCount = 25,
  HistoricalNames = 26,
  // sources
  Title = 27,
  Category = 28,
  Author = 29,
  Url = 30,
  Repository = 31,
  CitationCount = 32,
  // research notes
  Status = 33,
  Question = 34,
  Conclusion = 35,
  Searches = 36,
  LinkedPeople = 37,
};
inline constexpr std::size_t kQueryFieldCount = 38;

// One condition. Texts are kept exactly as entered; a value the operator does
// not use is kept too.
struct Filter {
  QueryField field = QueryField::Name;
  QueryOp op = QueryOp::Has;
  std::string value;
  std::string value2;
  bool negate = false;
  bool operator==(const Filter&) const = default;
};

struct FilterNode;

// Children joined by all or any, the outcome inverted when negated. The group
// with all defaults is the empty group, which lets every record through.
struct FilterGroup {
  Conjunction conjunction = Conjunction::All;
  bool negate = false;
  std::vector<FilterNode> children;

  bool is_empty() const { return conjunction == Conjunction::All && !negate && children.empty(); }
  bool operator==(const FilterGroup&) const;
};

// A leaf holding one condition, or a nested group.
struct FilterNode {
  std::variant<Filter, FilterGroup> value;
  bool operator==(const FilterNode&) const = default;
};

inline bool FilterGroup::operator==(const FilterGroup& other) const {
  return conjunction == other.conjunction && negate == other.negate && children == other.children;
}

struct SavedQuery {
  QueryEntityKind entity = QueryEntityKind::People;
  FilterGroup root;
  std::vector<QueryField> columns;
  QuerySortKey sort = QuerySortKey::LabelAsc;
  QueryGrouping group = QueryGrouping::None;
  bool operator==(const SavedQuery&) const = default;

  // The blank query of a kind: the empty group, the kind's default columns,
  // label_asc and none.
  static SavedQuery for_entity(QueryEntityKind kind);
};

// The vault's saved queries, in the order of its file; a name may occur
// twice when the file has it twice.
struct NamedQuery {
  std::string name;
  SavedQuery query;
  bool operator==(const NamedQuery&) const = default;
};
using SavedQueryList = std::vector<NamedQuery>;

}  // namespace corvane
