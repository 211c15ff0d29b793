/*
 * Lists what can be asked of the query handler and what its background work answers, as one macro
 * table that is expanded in several places. Edits of the condition tree carry a NodePath to say
 * which node they mean, followed by the new value if there is one. A recomputation is answered by
 * one of two rows, which carry the same Index and JobToken, and only the successful one adds a
 * result.
 */
#pragma once
// The query handler's messages: panes, the condition tree, columns,
// sorting and grouping, saved queries, recomputation and the CSV export.
#include "gui/app/job_token.hpp"
#include "gui/app/messages/owner.hpp"
#include "gui/app/messages/records.hpp"
#include "gui/app/messages/types.hpp"
#include "gui/app/node_path.hpp"
#include "query/saved_query.hpp"

namespace corvane::ui {

// Where to write the CSV export, and the result it writes: the pane's
// shared, immutable result, turned into text by the write job.
using CsvTarget = std::pair<std::filesystem::path, Shared<QueryResult>>;

// ShowQuery has to stay first unless the group's default record is meant to change, since that
// record holds the first variant. A payload type with a comma outside parentheses needs an alias
// such as CsvTarget: the preprocessor would split a std::pair written out in the row at its comma
// and pass two broken types.
#define CORVANE_MSGS_QUERY(U, P, N)                                 \
  P(ShowQuery, QueryEntityKind)                                     \
  P(ShowPlaceQuery, std::string)                                    \
  U(QueryAddPane)                                                   \
  U(QueryClosePane)                                                 \
  P(QueryEntity, QueryEntityKind)                                   \
  P(QueryPreset, BuiltinId)                                         \
  P(QueryAddCondition, NodePath)                                    \
  P(QueryAddGroup, NodePath)                                        \
  P(QueryRemoveNode, NodePath)                                      \
  P(QuerySetConjunction, NodePath, Conjunction)                     \
  P(QueryNegateNode, NodePath, bool)                                \
  P(QueryLeafField, NodePath, QueryField)                           \
  P(QueryLeafOpChoice, NodePath, QueryOp, bool)                     \
  P(QueryLeafValue, NodePath, std::string)                          \
  P(QueryLeafValue2, NodePath, std::string)                         \
  P(QueryAddColumn, QueryField)                                     \
  P(QueryRemoveColumn, Index)                                       \
  P(QuerySort, QuerySortKey)                                        \
  P(QueryGroupBy, QueryGrouping)                                    \
  U(QueryShowMore)                                                  \
  U(QueryToggleQueries)                                             \
  U(QueryToggleFilters)                                             \
  P(QuerySaveName, std::string)                                     \
  U(QuerySaveCurrent)                                               \
  P(QueryLoadSaved, Index)                                          \
  P(QueryDeleteSaved, std::string)                                  \
  P(QueryDeleteSavedConfirmed, std::string)                         \
  P(QueryRecomputed, Index, JobToken, Shared<QueryResult>)          \
  P(QueryRecomputeFailed, Index, JobToken)                          \
  U(QueryExportCsv)                                                 \
  P(QueryExportCsvTo, std::optional<CsvTarget>)

// Defined just for the declaration below and removed after it, so that another header can define
// it for its own group.
#define CV_GROUP_NAME QueryMsgs
// The first argument repeats CV_GROUP_NAME, so both change together when the group is renamed.
CV_DECLARE_MSGS(QueryMsgs, CORVANE_MSGS_QUERY)
#undef CV_GROUP_NAME

}  // namespace corvane::ui
