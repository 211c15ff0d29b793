#pragma once
// The vault's saved queries in "queries.toml": the readers and writers of
// conditions, groups and whole entries, the file in both directions, and the
// query screen's helpers around it (blank query, insert-or-replace, keeping
// sort key and grouping among those the entity kind admits).
//
// The readers take values parsed with TomlDateTimes::SourceText, so a date
// or time stands where a string may; one failure anywhere in an entry ends
// that entry with one message.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "query/saved_query.hpp"
#include "result.hpp"
#include "toml_writer.hpp"

namespace corvane {

inline constexpr std::string_view kQueriesFileName = "queries.toml";

// The most "queries.toml" may hold to be read: 16 MiB. A saved query as
// written takes well under 10 KB even with dozens of conditions, so that is
// thousands of queries where a vault keeps tens; the save refuses more.
inline constexpr std::uint64_t kMaxQueriesFileBytes = 16u * 1024u * 1024u;

// The format sets no limit on nesting; groups nested deeper than this
// (the top-level group counts as the first) are refused by the readers
// with kQueryNestingMessage and are not walked by the expression text.
inline constexpr std::size_t kMaxQueryGroupNesting = 64;
inline constexpr std::string_view kQueryNestingMessage = "nesting deeper than 64 groups";

// A condition: a table (field, op, value, value2, negate) or an array of
// those in that order, at least field and op.
Result<Filter> read_filter(const TomlValue& value);
// A group: a table (conjunction, negate, children) or an array of those in
// that order.
Result<FilterGroup> read_filter_group(const TomlValue& value);
// The value of a group's `children`: an array of one-key tables, `leaf` or
// `group`. The nodes belong to a top-level group.
Result<std::vector<FilterNode>> read_filter_nodes(const TomlValue& value);

// Writers leave out every value equal to its default (an empty text, a false
// negate, the conjunction all, no children).
TomlTable write_filter(const Filter& filter);
void write_conjunction(TomlTable& table, Conjunction conjunction);
void write_filter_group(const FilterGroup& group, TomlTable& table);
void write_filter_nodes(TomlTable& table, const std::vector<FilterNode>& nodes);

// The list read from "queries.toml" in `vault_root`. Never fails: a missing,
// unreadable or non-UTF-8 file gives an empty list silently; a file that is
// not TOML gives an empty list and a warning; one over kMaxQueriesFileBytes
// is logged and set aside as "queries.toml.bad".
SavedQueryList load_saved_queries(const std::filesystem::path& vault_root);

// The file's text for the list: "query = []" for none, else one "[[query]]"
// section per entry (name, entity, columns, sort, group, then the filter
// tree's sections), in the pretty layout.
std::string saved_queries_toml_text(const SavedQueryList& list);

// Writes the whole list to "queries.toml" in `vault_root` atomically. A file
// there that did not read cleanly (not UTF-8, not TOML, an entry skipped) is
// first kept as "queries.toml.bad" (numbered when taken), so that what the
// reader could not take is not lost; when it cannot be kept, nothing is
// written and the error says so. A text over kMaxQueriesFileBytes is not
// written. On failure the old file stays as it was.
Status save_saved_queries(const std::filesystem::path& vault_root, const SavedQueryList& list);
// The same, for a caller that holds the vault's pass lock from before it
// read the list until its end.
class PassLock;
Status save_saved_queries(const std::filesystem::path& vault_root, const SavedQueryList& list, const PassLock& held);

// The blank query of the kind (SavedQuery::for_entity).
SavedQuery new_saved_query(QueryEntityKind kind);

// Resets a sort key or grouping that the query's entity kind does not admit
// to label_asc or none; admitted values and everything else stay.
void sanitize_query_sort_and_group(SavedQuery& query);

// Replaces the first entry with exactly the same name (bytes), else appends.
void upsert_saved_query(SavedQueryList& list, NamedQuery entry);

}  // namespace corvane
