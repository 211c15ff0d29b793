/*
 * Translates saved-query values between enumeration and stored code, and holds the constant lists
 * of what each entity kind and field offers. Writing indexes a code table by the value's number.
 * Reading first reduces a TOML value to a name with optional content, searches the same table for
 * that name and turns the index found back into the value, so both directions depend on one order.
 * The offering lists are separate from the code tables and may be ordered differently without
 * touching what is stored. The functions share nothing but constants, so they may be called in any
 * order.
 */
#include "query/store_codes.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace corvane {

namespace {

// Each table lists the codes in enumeration order: a value's number is its
// index, and the refusal message lists them in this order.
constexpr auto kEntityCodes = std::to_array<std::string_view>({"people", "places", "sources", "research"});
// The position here is the value's number, not the order of offering: count_desc stands before
// count_asc, and lifespan_asc before lifespan_desc, while the people list below offers the
// lifespan keys the other way round. Swapping two entries would swap the meaning of queries
// already saved.
constexpr auto kSortCodes = std::to_array<std::string_view>({"label_asc", "label_desc", "year_asc", "year_desc",
                                                             "count_desc", "count_asc", "lifespan_asc",
                                                             "lifespan_desc"});
constexpr auto kGroupingCodes = std::to_array<std::string_view>(
    {"none", "surname", "birth_decade", "birth_place", "sex", "lifespan_band", "country", "coord_status",
     "category", "repository", "author", "cited", "status"});
// The one table with two codes, so its refusals take the short form of expected_list: "`all` or
// `any`".
constexpr auto kConjunctionCodes = std::to_array<std::string_view>({"all", "any"});
// clang-format off
constexpr auto kFieldCodes = std::to_array<std::string_view>({
    "name",          "surname",          "given_name",     "maiden_name",     "sex",
    "birth_date",    "birth_place",      "death_date",     "death_place",     "lifespan",
    "any_place",     "tag",              "sources",        "unsourced_facts", "explained_gaps",
    "research_flag", "parents",          "pedigree",       "marriage",        "media",
    "notes",         "place_name",       "coordinates",    "country",         "region",
    "uses_count",    "historical_names", "title",          "category",        "author",
    "url",           "repository",       "citation_count", "status",          "question",
    "conclusion",    "searches",         "linked_people"});
// clang-format on
static_assert(kFieldCodes.size() == kQueryFieldCount);
// An inserted operation needs its code at the same position as in the enumeration; otherwise the
// later ones are written and read under their neighbour's code.
constexpr auto kOpCodes = std::to_array<std::string_view>({"has", "lacks", "contains", "equals", "year_before",
                                                           "year_after", "year_between", "at_least", "at_most"});

// A value whose number lies past the table gives an empty text instead of reading out of bounds.
// With kSortCodes, number 2 gives "year_asc" and number 8 gives "". The view points at a literal,
// so it stays valid for the whole run.
template <class E, std::size_t N>
std::string_view code_of(const std::array<std::string_view, N>& codes, E value) {
  auto index = static_cast<std::size_t>(value);
  return index < N ? codes[index] : std::string_view();
}

// "`a` or `b`" for two codes, "one of `a`, `b`, `c`" for more.
template <std::size_t N>
std::string expected_list(const std::array<std::string_view, N>& codes) {
  // Chosen at compile time from the table's length, so the branch for two codes is not
  // instantiated for the longer tables.
  if constexpr (N == 2) {
    return fmt::format("`{}` or `{}`", codes[0], codes[1]);
  } else {
    std::string out = "one of ";
    for (std::size_t i = 0; i < N; ++i) {
      if (i > 0) out += ", ";
      out += '`';
      out += codes[i];
      out += '`';
    }
    return out;
  }
}

// The reading rule shared by every code enumeration.
template <class E, std::size_t N>
Result<E> read_code(const TomlValue& value, const std::array<std::string_view, N>& codes) {
  // The shape of the value is settled first, so a value that is neither text nor a one-key table
  // is refused before any code is compared.
  auto variant = read_query_variant(value);
  if (!variant) return std::unexpected(std::move(variant.error()));
  for (std::size_t i = 0; i < N; ++i) {
    if (codes[i] != variant->name) continue;
    // The code carries no data: its content must be an empty table.
    const TomlValue* payload = variant->content;
    // The string form has no content and passes at once. In the table form `{ any = {} }` is
    // accepted, while `{ any = 1 }` fails with "invalid type: integer `1`, expected unit".
    if (payload && !(payload->is_table() && payload->as_table().empty()))
      return fail(fmt::format("invalid type: {}, expected unit", query_found_text(*payload)));
    // The inverse of code_of: the index is the value's number, which holds only while the table
    // follows the enumeration.
    return static_cast<E>(i);
  }
  // Reached only when no code matched, so for an unknown name the content is not looked at and the
  // message concerns the name alone.
  return fail(fmt::format("unknown variant `{}`, expected {}", variant->name, expected_list(codes)));
}

// A float as the messages print it: plain decimal notation, the shortest
// that reads back, ".0" added to a whole number.
std::string found_float(double value) {
  // Not-a-number and the infinities leave first, since the ".0" step at the end would otherwise be
  // applied to their text as well.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Fixed notation can be long: the largest double has 309 digits before the point, and the
  // tiniest values need over 320 characters. 400 holds either with its sign.
  std::array<char, 400> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  std::string out = ec == std::errc() ? std::string(buffer.data(), end) : fmt::format("{}", value);
  // to_chars writes 1.0 as "1", which would look like an integer in a message; it becomes "1.0",
  // while "2.5" already has its point and stays.
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

}  // namespace

std::string_view query_entity_kind_code(QueryEntityKind kind) { return code_of(kEntityCodes, kind); }
std::string_view query_sort_key_code(QuerySortKey key) { return code_of(kSortCodes, key); }
std::string_view query_grouping_code(QueryGrouping grouping) { return code_of(kGroupingCodes, grouping); }
std::string_view conjunction_code(Conjunction conjunction) { return code_of(kConjunctionCodes, conjunction); }
std::string_view query_field_code(QueryField field) { return code_of(kFieldCodes, field); }
std::string_view query_op_code(QueryOp op) { return code_of(kOpCodes, op); }

Result<QueryEntityKind> read_query_entity_kind(const TomlValue& value) {
  return read_code<QueryEntityKind>(value, kEntityCodes);
}
Result<QuerySortKey> read_query_sort_key(const TomlValue& value) { return read_code<QuerySortKey>(value, kSortCodes); }
Result<QueryGrouping> read_query_grouping(const TomlValue& value) {
  return read_code<QueryGrouping>(value, kGroupingCodes);
}
Result<Conjunction> read_conjunction(const TomlValue& value) {
  return read_code<Conjunction>(value, kConjunctionCodes);
}
Result<QueryField> read_query_field(const TomlValue& value) { return read_code<QueryField>(value, kFieldCodes); }
Result<QueryOp> read_query_op(const TomlValue& value) { return read_code<QueryOp>(value, kOpCodes); }

// The list is read whole or not at all: the first element that is not a field code ends the
// reading with that element's message, and the fields gathered so far are dropped.
Result<std::vector<QueryField>> read_query_fields(const TomlValue& value) {
  if (!value.is_array()) return fail(fmt::format("invalid type: {}, expected a sequence", query_found_text(value)));
  std::vector<QueryField> fields;
  fields.reserve(value.as_array().size());
  for (const TomlValue& element : value.as_array()) {
    auto field = read_query_field(element);
    if (!field) return std::unexpected(std::move(field.error()));
    fields.push_back(*field);
  }
  return fields;
}

Result<QueryVariant> read_query_variant(const TomlValue& value) {
  // Text is tried before the table form, so a date or time becomes a name here and is then refused
  // as an unknown variant rather than as a wrong type.
  if (auto text = query_text_of(value)) return QueryVariant{std::move(*text), nullptr};
  if (!value.is_table()) return fail(fmt::format("invalid type: {}, expected string or map", query_found_text(value)));
  const TomlTable& table = value.as_table();
  // Both an empty table and one with two or more keys are refused: without exactly one key there
  // is no telling which is the name.
  if (table.size() != 1) return fail("invalid value: map, expected map with a single key");
  // The name is copied but the content is a pointer into `value`, so the value must outlive the
  // variant and stay unchanged while the content is used.
  return QueryVariant{table.entries().front().first, &table.entries().front().second};
}

// Dates and times are rendered with the TOML writer's inline form, without quotes added here;
// callers that need quoting, such as query_found_text, add it themselves.
std::optional<std::string> query_text_of(const TomlValue& value) {
  switch (value.kind()) {
    case TomlValue::Kind::String: return value.as_string();
    case TomlValue::Kind::Date:
    case TomlValue::Kind::Time:
    case TomlValue::Kind::DateTime: return toml_inline_value(value);
    default: return std::nullopt;
  }
}

std::string query_found_text(const TomlValue& value) {
  switch (value.kind()) {
    case TomlValue::Kind::Integer: return fmt::format("integer `{}`", value.as_integer());
    case TomlValue::Kind::Float: return fmt::format("floating point `{}`", found_float(value.as_float()));
    case TomlValue::Kind::Boolean: return fmt::format("boolean `{}`", value.as_bool());
    case TomlValue::Kind::Array: return "sequence";
    case TomlValue::Kind::Table: return "map";
    // Strings, dates and times end here, the very kinds for which query_text_of has a text, so the
    // dereference holds. The two switches must be kept in step: a further kind without text needs
    // its own case above.
    default: return "string " + toml_quote(*query_text_of(value));
  }
}

// --- What each entity kind and field offers ---------------------------------------

namespace {

using F = QueryField;
// Notes and Media also stand in the sources list; query_ops_for takes no entity kind, so a shared
// field has the same operations in both.
constexpr std::array kPeopleFields = {
    F::Name,          F::Surname,      F::GivenName, F::MaidenName, F::Sex,      F::BirthDate, F::BirthPlace,
    F::DeathDate,     F::DeathPlace,   F::Lifespan,  F::AnyPlace,   F::Tag,      F::Sources,   F::UnsourcedFacts,
    F::ExplainedGaps, F::ResearchFlag, F::Parents,   F::Pedigree,   F::Marriage, F::Media,     F::Notes};
constexpr std::array kPlaceFields = {F::PlaceName, F::Coordinates, F::Country,
                                     F::Region,    F::UsesCount,   F::HistoricalNames};
// Notes before media, unlike their order in the enumeration.
constexpr std::array kSourceFields = {F::Title,      F::Category,      F::Author, F::Url,
                                      F::Repository, F::CitationCount, F::Notes,  F::Media};
constexpr std::array kResearchFields = {F::Status, F::Question, F::Conclusion, F::Searches, F::LinkedPeople};

using O = QueryOp;
constexpr std::array kTextOps = {O::Has, O::Lacks, O::Contains, O::Equals};
// Dates are compared by year only, so neither `contains` nor `equals` is offered for them.
constexpr std::array kDateOps = {O::Has, O::Lacks, O::YearBefore, O::YearAfter, O::YearBetween};
constexpr std::array kPedigreeOps = {O::Has, O::Lacks, O::Equals};
constexpr std::array kChoiceOps = {O::Equals};
// Counts offer bounds but no has or lacks; an exact number is expressed by two conditions, at
// least 3 and at most 3.
constexpr std::array kCountOps = {O::AtLeast, O::AtMost};
constexpr std::array kPresenceOps = {O::Has, O::Lacks};

using S = QuerySortKey;
// Every sort list holds LabelAsc and every grouping list holds None. The reset of a key or
// grouping that a kind does not admit relies on this, as it falls back to exactly those two.
constexpr std::array kPeopleSorts = {S::LabelAsc, S::LabelDesc,    S::YearAsc,
                                     S::YearDesc, S::LifespanDesc, S::LifespanAsc};
constexpr std::array kCountedSorts = {S::LabelAsc, S::LabelDesc, S::CountDesc, S::CountAsc};
constexpr std::array kResearchSorts = {S::LabelAsc, S::LabelDesc};

using G = QueryGrouping;
constexpr std::array kPeopleGroupings = {G::None, G::Surname, G::BirthDecade, G::BirthPlace, G::Sex, G::LifespanBand};
constexpr std::array kPlaceGroupings = {G::None, G::Country, G::CoordStatus};
constexpr std::array kSourceGroupings = {G::None, G::Category, G::Repository, G::Author, G::Cited};
constexpr std::array kResearchGroupings = {G::None, G::Status};

}  // namespace

// The span refers to a constant array that lives as long as the program, so callers may keep it.
// The empty span after the switch is met only by a number outside the enumeration.
std::span<const QueryField> query_fields_for(QueryEntityKind kind) {
  switch (kind) {
    case QueryEntityKind::People: return kPeopleFields;
    case QueryEntityKind::Places: return kPlaceFields;
    case QueryEntityKind::Sources: return kSourceFields;
    case QueryEntityKind::Research: return kResearchFields;
  }
  return {};
}

std::span<const QueryOp> query_ops_for(QueryField field) {
  switch (field) {
    case F::BirthDate:
    case F::DeathDate: return kDateOps;
    case F::Pedigree: return kPedigreeOps;
    case F::Sex:
    case F::Status: return kChoiceOps;
    case F::Lifespan:
    case F::UsesCount:
    case F::CitationCount: return kCountOps;
    case F::Sources:
    case F::UnsourcedFacts:
    case F::ExplainedGaps:
    case F::ResearchFlag:
    case F::Parents:
    case F::Marriage:
    case F::Media:
    case F::Coordinates:
    case F::HistoricalNames:
    case F::Searches:
    case F::LinkedPeople: return kPresenceOps;
    // Names, places, tags, notes and the other free texts fall through to here. A new field
    // without a case of its own is therefore offered the text operations, so a date, count or
    // presence field must be listed above.
    default: return kTextOps;
  }
}

std::span<const QuerySortKey> query_sort_keys_for(QueryEntityKind kind) {
  switch (kind) {
    case QueryEntityKind::People: return kPeopleSorts;
    case QueryEntityKind::Places:
    case QueryEntityKind::Sources: return kCountedSorts;
    case QueryEntityKind::Research: return kResearchSorts;
  }
  // A kind outside the enumeration gets the label-only list rather than an empty one, so a caller
  // still finds LabelAsc in it.
  return kResearchSorts;
}

std::span<const QueryGrouping> query_groupings_for(QueryEntityKind kind) {
  switch (kind) {
    case QueryEntityKind::People: return kPeopleGroupings;
    case QueryEntityKind::Places: return kPlaceGroupings;
    case QueryEntityKind::Sources: return kSourceGroupings;
    case QueryEntityKind::Research: return kResearchGroupings;
  }
  return kResearchGroupings;
}

// Each column named here is also in query_fields_for of the same kind, and should stay so when
// either list changes. The order is that of the columns, not of offering: places start with
// UsesCount, which the field list has fifth.
std::vector<QueryField> default_query_columns(QueryEntityKind kind) {
  switch (kind) {
    case QueryEntityKind::People: return {F::BirthDate, F::BirthPlace, F::DeathDate, F::DeathPlace};
    case QueryEntityKind::Places: return {F::UsesCount, F::Coordinates, F::Country};
    case QueryEntityKind::Sources: return {F::Author, F::CitationCount, F::Repository};
    case QueryEntityKind::Research: return {F::Status, F::Question};
  }
  return {};
}

}  // namespace corvane
