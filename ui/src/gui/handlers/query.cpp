#include "gui/handlers/query.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "gui/app/messages/query.hpp"
#include "gui/handlers/query_csv.hpp"
#include "gui/handlers/query_saved.hpp"
#include "gui/jobs/deliver.hpp"
#include "gui/jobs/vault_load.hpp"
#include "gui/state/panels.hpp"
#include "gui/state/tabs.hpp"
#include "query/presets.hpp"
#include "query/store.hpp"
#include "query/store_codes.hpp"

namespace corvane::ui {

namespace {

// --- The condition tree, addressed by child indexes from the root ---------

// The group the path leads to; none when a step is out of range or passes
// through a leaf.
FilterGroup* query_group_at(FilterGroup& root, const NodePath& path) {
  FilterGroup* group = &root;
  for (const Index step : path) {
    if (step >= group->children.size()) return nullptr;
    group = std::get_if<FilterGroup>(&group->children[step].value);
    if (!group) return nullptr;
  }
  return group;
}

// The node the path leads to; none for the empty path (the root is no node
// of a group) and for a path that cannot be followed.
FilterNode* query_node_at(FilterGroup& root, const NodePath& path) {
  if (path.empty()) return nullptr;
  FilterGroup* parent = query_group_at(root, NodePath(path.begin(), path.end() - 1));
  if (!parent || path.back() >= parent->children.size()) return nullptr;
  return &parent->children[path.back()];
}

Filter* query_leaf_at(FilterGroup& root, const NodePath& path) {
  FilterNode* node = query_node_at(root, path);
  return node ? std::get_if<Filter>(&node->value) : nullptr;
}

// A new condition: the entity's first field with that field's first operator.
Filter default_query_condition(QueryEntityKind entity) {
  Filter filter;
  const auto fields = query_fields_for(entity);
  if (!fields.empty()) filter.field = fields.front();
  const auto ops = query_ops_for(filter.field);
  if (!ops.empty()) filter.op = ops.front();
  return filter;
}

// --- The pane the messages act on ------------------------------------------

QueryScreen* active_query_screen(App& app) {
  VaultWorkspace* ws = app.workspace();
  return ws ? ws->main_tab.as<QueryScreen>() : nullptr;
}

QueryPane* active_query_pane(App& app) {
  QueryScreen* screen = active_query_screen(app);
  if (!screen || screen->active_pane >= screen->panes.size()) return nullptr;
  return &screen->panes[screen->active_pane];
}

// A pane with its query, evaluated at once on a small vault; on a large one
// it has no result, which the job starter takes up.
QueryPane new_query_pane(const VaultWorkspace& ws, SavedQuery query, SavedQueryList saved) {
  QueryPane pane;
  pane.query = std::move(query);
  pane.saved = std::move(saved);
  if (ws.tree->persons.size() <= kQueryPaneRecomputeLimit) recompute_query_pane(ws, pane);
  return pane;
}

// ShowQuery and ShowPlaceQuery: a fresh one-pane screen in the main tab,
// the saved queries read from the vault again. The screen it replaces (in
// front or parked) may hold the rows of a whole vault: a worker frees them.
tk::Task open_query_screen(App& app, SavedQuery query) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  std::vector<Shared<corvane::QueryResult>> replaced;
  for_each_screen_of_kind<QueryScreen>(*ws, [&](const QueryScreen& old) {
    for (const QueryPane& pane : old.panes)
      if (pane.job.result && *pane.job.result) replaced.push_back(*pane.job.result);
  });
  QueryScreen screen;
  screen.panes.push_back(new_query_pane(*ws, std::move(query), load_saved_queries(ws->vault_root)));
  app.founder_picker_open = false;
  hide_inspector_panel(*ws);
  app.show_screen_in_tab(std::move(screen));
  app.apply_view_panel_layout();
  if (replaced.empty()) return {};
  return free_off_gui_thread(std::move(replaced));
}

// An edit of the pane's query: the preset and the saved entry no longer
// describe it; then the result follows (the pane found again).
template <class Edit>
void edit_active_query(App& app, Edit&& edit) {
  QueryPane* pane = active_query_pane(app);
  if (!pane) return;
  edit(pane->query);
  pane->preset.reset();
  pane->loaded_saved.reset();
  if (QueryPane* again = active_query_pane(app)) recompute_query_pane(*app.workspace(), *again);
}

// The column edits keep the rows shown as they were.
template <class Edit>
void edit_query_columns(App& app, Edit&& edit) {
  QueryPane* pane = active_query_pane(app);
  if (!pane) return;
  const std::uint64_t shown = pane->visible_rows;
  edit_active_query(app, std::forward<Edit>(edit));
  if (QueryPane* again = active_query_pane(app)) again->visible_rows = shown;
}

// The tree and pane arms; false for a message that is none of them.
bool query_edit_arm(App& app, Message& message) {
  if (auto* m = message.get_if<m::QueryEntity>()) {
    const QueryEntityKind kind = m->v0;
    QueryPane* pane = active_query_pane(app);
    if (!pane) return true;
    if (pane->query.entity == kind) {
      edit_active_query(app, [&](SavedQuery& q) { q = SavedQuery::for_entity(kind); });
      return true;
    }
    // The query left is kept for its kind; the kind chosen takes back its own.
    std::map<QueryEntityKind, SavedQuery>& kept = pane->other_kinds;
    SavedQuery next = SavedQuery::for_entity(kind);
    if (auto found = kept.find(kind); found != kept.end()) {
      next = std::move(found->second);
      kept.erase(found);
    }
    kept.insert_or_assign(pane->query.entity, pane->query);
    edit_active_query(app, [&](SavedQuery& q) { q = std::move(next); });
    return true;
  }
  if (auto* m = message.get_if<m::QueryPreset>()) {
    QueryPane* pane = active_query_pane(app);
    if (!pane) return true;
    if (const QueryPresetEntry* entry = find_query_preset(m->v0)) {
      pane->query = entry->build();
      pane->preset = entry->id;
      pane->loaded_saved.reset();
    }
    recompute_query_pane(*app.workspace(), *pane);
    return true;
  }
  if (auto* m = message.get_if<m::QueryAddCondition>()) {
    edit_active_query(app, [&](SavedQuery& q) {
      if (FilterGroup* group = query_group_at(q.root, m->v0))
        group->children.emplace_back().value = default_query_condition(q.entity);
    });
    return true;
  }
  if (auto* m = message.get_if<m::QueryAddGroup>()) {
    edit_active_query(app, [&](SavedQuery& q) {
      if (FilterGroup* group = query_group_at(q.root, m->v0)) group->children.emplace_back().value = FilterGroup{};
    });
    return true;
  }
  if (auto* m = message.get_if<m::QueryRemoveNode>()) {
    edit_active_query(app, [&](SavedQuery& q) {
      if (m->v0.empty()) return;
      FilterGroup* parent = query_group_at(q.root, NodePath(m->v0.begin(), m->v0.end() - 1));
      if (parent && m->v0.back() < parent->children.size())
        parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(m->v0.back()));
    });
    return true;
  }
  if (auto* m = message.get_if<m::QuerySetConjunction>()) {
    edit_active_query(app, [&](SavedQuery& q) {
      if (FilterGroup* group = query_group_at(q.root, m->v0)) group->conjunction = m->v1;
    });
    return true;
  }
  if (auto* m = message.get_if<m::QueryNegateNode>()) {
    edit_active_query(app, [&](SavedQuery& q) {
      FilterNode* node = query_node_at(q.root, m->v0);
      if (!node) return;
      std::visit([&](auto& inner) { inner.negate = m->v1; }, node->value);
    });
    return true;
  }
  if (auto* m = message.get_if<m::QueryLeafField>()) {
    edit_active_query(app, [&](SavedQuery& q) {
      Filter* leaf = query_leaf_at(q.root, m->v0);
      if (!leaf) return;
      leaf->field = m->v1;
      const auto ops = query_ops_for(m->v1);
      if (!ops.empty()) leaf->op = ops.front();
      leaf->negate = false;
      leaf->value.clear();
      leaf->value2.clear();
    });
    return true;
  }
  if (auto* m = message.get_if<m::QueryLeafOpChoice>()) {
    edit_active_query(app, [&](SavedQuery& q) {
      if (Filter* leaf = query_leaf_at(q.root, m->v0)) {
        leaf->op = m->v1;
        leaf->negate = m->v2;
      }
    });
    return true;
  }
  if (auto* m = message.get_if<m::QueryLeafValue>()) {
    edit_active_query(app, [&](SavedQuery& q) {
      if (Filter* leaf = query_leaf_at(q.root, m->v0)) leaf->value = m->v1;
    });
    return true;
  }
  if (auto* m = message.get_if<m::QueryLeafValue2>()) {
    edit_active_query(app, [&](SavedQuery& q) {
      if (Filter* leaf = query_leaf_at(q.root, m->v0)) leaf->value2 = m->v1;
    });
    return true;
  }
  if (auto* m = message.get_if<m::QueryAddColumn>()) {
    edit_query_columns(app, [&](SavedQuery& q) {
      if (std::find(q.columns.begin(), q.columns.end(), m->v0) == q.columns.end()) q.columns.push_back(m->v0);
    });
    return true;
  }
  if (auto* m = message.get_if<m::QueryRemoveColumn>()) {
    edit_query_columns(app, [&](SavedQuery& q) {
      if (m->v0 < q.columns.size()) q.columns.erase(q.columns.begin() + static_cast<std::ptrdiff_t>(m->v0));
    });
    return true;
  }
  if (auto* m = message.get_if<m::QuerySort>()) {
    edit_active_query(app, [&](SavedQuery& q) { q.sort = m->v0; });
    return true;
  }
  if (auto* m = message.get_if<m::QueryGroupBy>()) {
    edit_active_query(app, [&](SavedQuery& q) { q.group = m->v0; });
    return true;
  }
  if (message.get_if<m::QueryShowMore>()) {
    if (QueryPane* pane = active_query_pane(app)) pane->visible_rows += kQueryVisibleRows;
    return true;
  }
  if (message.get_if<m::QueryToggleQueries>()) {
    if (QueryPane* pane = active_query_pane(app)) pane->queries_collapsed = !pane->queries_collapsed;
    return true;
  }
  if (message.get_if<m::QueryToggleFilters>()) {
    if (QueryPane* pane = active_query_pane(app)) pane->filters_collapsed = !pane->filters_collapsed;
    return true;
  }
  if (message.get_if<m::QueryAddPane>()) {
    QueryScreen* screen = active_query_screen(app);
    if (!screen || screen->panes.size() >= 2) return true;
    SavedQueryList saved = screen->panes.empty() ? SavedQueryList{} : screen->panes.front().saved;
    screen->panes.push_back(
        new_query_pane(*app.workspace(), SavedQuery::for_entity(QueryEntityKind::People), std::move(saved)));
    screen->active_pane = screen->panes.size() - 1;
    return true;
  }
  if (message.get_if<m::QueryClosePane>()) {
    QueryScreen* screen = active_query_screen(app);
    if (!screen || screen->panes.size() < 2) return true;
    if (screen->active_pane < screen->panes.size())
      screen->panes.erase(screen->panes.begin() + static_cast<std::ptrdiff_t>(screen->active_pane));
    screen->active_pane = 0;
    return true;
  }
  return false;
}

}  // namespace

QueryPane* App::find_query_pane(std::uint64_t pane_id) {
  VaultWorkspace* ws = workspace();
  if (!ws) return nullptr;
  QueryPane* found = nullptr;
  for_each_screen_of_kind<QueryScreen>(*ws, [&](QueryScreen& screen) {
    for (QueryPane& pane : screen.panes)
      if (!found && pane.id == pane_id) found = &pane;
  });
  return found;
}

HandlerOutcome handle_query_message(App& app, Message message) {
  if (auto* m = message.get_if<m::ShowQuery>()) {
    return HandlerOutcome::consumed(open_query_screen(app, SavedQuery::for_entity(m->v0)));
  }
  if (auto* m = message.get_if<m::ShowPlaceQuery>()) {
    SavedQuery query = SavedQuery::for_entity(QueryEntityKind::People);
    Filter filter;
    filter.field = QueryField::AnyPlace;
    filter.op = QueryOp::Equals;
    filter.value = std::move(m->v0);
    query.root.children.emplace_back().value = std::move(filter);
    return HandlerOutcome::consumed(open_query_screen(app, std::move(query)));
  }
  if (auto* m = message.get_if<m::QueryRecomputed>()) {
    tk::Task freeing;
    if (QueryPane* pane = app.find_query_pane(m->v0)) {
      // A plain pointer, not an optional one: GCC's flow analysis takes an
      // optional shared pointer moved out of here as maybe uninitialised.
      Shared<corvane::QueryResult> replaced = pane->job.result ? *pane->job.result : nullptr;
      if (deliver_result(app, pane->job, m->v1, std::move(m->v2))) {
        pane->visible_rows = kQueryVisibleRows;
        pane->scroll = 0.0f;
        // The rows of a whole vault take milliseconds to free: a worker
        // drops the replaced result, not the GUI thread.
        if (replaced) freeing = free_off_gui_thread(std::move(replaced));
      }
    }
    return HandlerOutcome::consumed(std::move(freeing));
  }
  if (auto* m = message.get_if<m::QueryRecomputeFailed>()) {
    tk::Task wake;
    if (QueryPane* pane = app.find_query_pane(m->v0)) wake = deliver_failure(app, pane->job, m->v1);
    return HandlerOutcome::consumed(std::move(wake));
  }
  if (query_edit_arm(app, message)) return HandlerOutcome::consumed();
  if (auto task = query_saved_arm(app, message, active_query_pane(app))) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = query_csv_arm(app, message, active_query_pane(app))) return HandlerOutcome::consumed(std::move(*task));
  return HandlerOutcome::pass(std::move(message));
}

}  // namespace corvane::ui
