#pragma once
// The query screen: side-by-side result panes, each with its saved query.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "query/eval_run.hpp"
#include "query/saved_query.hpp"

namespace corvane::ui {

struct QueryPane {
  corvane::SavedQuery query;
  // The core's result (not the job message's record of the same name).
  std::optional<corvane::QueryResult> result;
  // Raised with every new result, so views and jobs can tell results apart.
  std::uint64_t revision = 0;
  // Stale: the result no longer matches the graph; pending: a recompute job
  // runs for it.
  bool stale = false;
  bool pending = false;
  float scroll = 0.0f;  // relative scroll offset of the result list
};

struct QueryScreen {
  std::vector<QueryPane> panes;
  std::size_t active_pane = 0;
};

}  // namespace corvane::ui
