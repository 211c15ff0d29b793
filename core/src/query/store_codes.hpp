#pragma once
// The vocabularies of a saved query: the code of every value as
// queries.toml stores it, the readers of those codes with their refusal
// messages, and the constant lists of what each entity kind and field
// offers.
//
// A code is read from a string holding it, or from a table whose one key is
// the code and whose value is an empty table. Codes compare byte for byte;
// nothing is trimmed, folded or taken by position.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "query/saved_query.hpp"
#include "result.hpp"
#include "toml_writer.hpp"

namespace corvane {

// Static texts ("people", "label_asc", "birth_decade", "any", "birth_date",
// "year_between").
std::string_view query_entity_kind_code(QueryEntityKind kind);
std::string_view query_sort_key_code(QuerySortKey key);
std::string_view query_grouping_code(QueryGrouping grouping);
std::string_view conjunction_code(Conjunction conjunction);
std::string_view query_field_code(QueryField field);
std::string_view query_op_code(QueryOp op);

Result<QueryEntityKind> read_query_entity_kind(const TomlValue& value);
Result<QuerySortKey> read_query_sort_key(const TomlValue& value);
Result<QueryGrouping> read_query_grouping(const TomlValue& value);
Result<Conjunction> read_conjunction(const TomlValue& value);
Result<QueryField> read_query_field(const TomlValue& value);
Result<QueryOp> read_query_op(const TomlValue& value);
// A `columns` array: every element a field, in array order, repeats kept.
Result<std::vector<QueryField>> read_query_fields(const TomlValue& value);

// The value met, as the readers' messages name it: string "x" (escaped),
// integer `5`, floating point `1.0`, boolean `true`, sequence, map. A date
// or time counts as a string holding its TOML text.
std::string query_found_text(const TomlValue& value);

// The text of a string, or of a date or time (its TOML text); nothing for
// any other value. Saved queries take a date-time where a string stands.
std::optional<std::string> query_text_of(const TomlValue& value);

// A variant as the codes and the filter nodes are stored: a string is a
// name alone; a table of exactly one key is the name with the key's value
// as its content. Other values are refused as the code readers refuse them.
struct QueryVariant {
  std::string name;
  const TomlValue* content = nullptr;  // into the value read; null for the string form
};
Result<QueryVariant> read_query_variant(const TomlValue& value);

// What the query screen offers, in offering order; constant lists.
std::span<const QueryField> query_fields_for(QueryEntityKind kind);
std::span<const QueryOp> query_ops_for(QueryField field);
std::span<const QuerySortKey> query_sort_keys_for(QueryEntityKind kind);
std::span<const QueryGrouping> query_groupings_for(QueryEntityKind kind);

// The result columns of a blank query of that kind.
std::vector<QueryField> default_query_columns(QueryEntityKind kind);

}  // namespace corvane
