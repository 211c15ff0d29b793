#pragma once
// The query screen: side-by-side result panes, each with its saved query.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/job_token.hpp"
#include "gui/app/messages/types.hpp"
#include "query/eval_run.hpp"
#include "query/saved_query.hpp"

namespace corvane::ui {

// A fresh pane id from the process-wide counter (the first is 1). Results
// name their pane by id: panes close and reorder while a job runs.
std::uint64_t next_query_pane_id();

// Rows a pane shows after a new result, until the user asks for more.
inline constexpr std::uint64_t kQueryVisibleRows = 250;

struct QueryPane {
  corvane::SavedQuery query;
  std::uint64_t id = next_query_pane_id();
  // The pane's last result (none until computed) and its job's bookkeeping.
  JobSlot<Shared<corvane::QueryResult>> job;
  std::uint64_t visible_rows = kQueryVisibleRows;
  float scroll = 0.0f;  // relative scroll offset of the result list
  // This pane's copy of the vault's saved queries, in file order.
  corvane::SavedQueryList saved;
  std::string save_name;                  // the save-name field as typed
  std::optional<std::string> save_error;  // the last failed write of the file
  // The saved entry the edited query came from; cleared by every edit.
  std::optional<std::size_t> loaded_saved;
  // The preset last applied (an id of the preset table, which outlives
  // every pane); cleared by every edit.
  std::optional<std::string_view> preset;
  // The presets and saved queries start folded (a click on the card's
  // title opens them): open, they pushed the results below the fold of a
  // 1024 x 768 window.
  bool queries_collapsed = true;
  bool filters_collapsed = false;
  // The queries of the other kinds as they were left: a kind chosen again
  // comes back with its conditions, columns and order.
  std::map<corvane::QueryEntityKind, corvane::SavedQuery> other_kinds;

  // Fresh, not stale, not waiting and not failed: what an export writes.
  bool result_ready() const { return job.result && !job.dirty && !job.running && !job.failed; }

  // A result computed at once on the GUI thread.
  void store_now(corvane::QueryResult result) {
    job.store_now(std::make_shared<const corvane::QueryResult>(std::move(result)));
    visible_rows = kQueryVisibleRows;
    scroll = 0.0f;
  }
};

struct QueryScreen {
  std::vector<QueryPane> panes;
  std::size_t active_pane = 0;
};

}  // namespace corvane::ui
