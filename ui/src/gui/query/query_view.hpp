#pragma once
// The query screen ("Registry"): one or two panes side by side, each with its
// presets and saved queries, its condition tree and readable expression, its
// sort and grouping, and its results table. Pure functions of the panes;
// every control sends a query message, wrapped by the screen into
// QueryInPane with the pane's index.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/app/derived_records.hpp"
#include "gui/app/message.hpp"
#include "gui/app/node_path.hpp"
#include "gui/app/screens/query.hpp"
#include "query/eval_run.hpp"
#include "query/expression.hpp"
#include "query/saved_query.hpp"
#include "tk/element.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

// --- Labels and adapters

std::string sort_key_label(QuerySortKey key);
std::string grouping_label(QueryGrouping grouping);
// "▲" for the ascending keys, "▼" for the descending ones.
std::string_view sort_direction_mark(QuerySortKey key);

// An operator as the condition row offers it: negated or not.
struct OpChoice {
  bool negate = false;
  QueryOp op = QueryOp::Has;
  bool operator==(const OpChoice&) const = default;
};
std::string op_choice_label(OpChoice choice);
// The operator choices of a field (contains, equals and year_between each
// followed by their negation), and the index of the condition's own choice
// among them (appended when the field does not offer it).
std::pair<std::vector<OpChoice>, std::size_t> op_choices_for(const Filter& filter);

// Every message of pane `pane` goes to the dispatcher as QueryInPane.
Message query_pane_message_wrapper(std::size_t pane, Message message);

// The sortable header of a results column: plain muted text without sort
// keys, else a bare button that sorts by `first`, then `second`, then
// `first` again, marked while the pane sorts by either.
tk::Element sort_header_button(std::string label, std::optional<QuerySortKey> first,
                               std::optional<QuerySortKey> second, QuerySortKey current);
// The sort keys of a column header (none for an unsortable field).
std::optional<std::pair<QuerySortKey, QuerySortKey>> column_sort_keys(std::optional<QueryField> field);

// --- The parts of a pane

// The readable lines of the query's conditions, as the expression box
// shows them (the root's negation around them).
std::vector<corvane::ExpressionLine> pane_expression_lines(const FilterGroup& root);

tk::Element condition_row_view(const Filter& filter, const NodePath& path, QueryEntityKind entity,
                               const VaultTermIndex* pick_lists);
tk::Element condition_builder_view(const FilterGroup& group, const NodePath& path, QueryEntityKind entity,
                                   const VaultTermIndex* pick_lists, bool is_root);
// The results card's table: at most the pane's visible rows.
tk::Element query_results_table(const QueryPane& pane, const corvane::QueryResult& result);
// How many result lines (rows and group headings) the tables have built as
// widgets so far, for the tests that check that only the needed ones are.
std::uint64_t query_result_lines_built();

// One pane; `pick_lists` may be null (no suggestions).
tk::Element query_view(const QueryPane& pane, const VaultTermIndex* pick_lists, std::size_t pane_count);
// The whole screen: each pane in its card, messages wrapped with its index.
tk::Element query_screen_view(const QueryScreen& screen, const VaultTermIndex* pick_lists);

}  // namespace corvane::ui
