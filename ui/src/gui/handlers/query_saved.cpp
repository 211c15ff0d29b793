/*
 * Keeps the saved queries of all open panes in step with the vault's file. query_saved_arm picks
 * the action; saving and deleting load the file, change one entry, write it, and pass the list
 * through share_saved_list, while loading works from the pane's own copy. Panes remember their
 * loaded entry as an index, which holds only for the list it was taken from, so each exchange of
 * lists goes through the entry's name. The acting pane's own fields are set after sharing, because
 * sharing rewrites its loaded entry too.
 */
#include "gui/handlers/query_saved.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "gui/app/messages/query.hpp"
#include "gui/jobs/deliver.hpp"
#include "gui/state/tabs.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "query/store.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

// Exact, case-sensitive match; with duplicate names the first one wins.
std::optional<std::size_t> saved_index_named(const SavedQueryList& list, std::string_view name) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name) return i;
  return std::nullopt;
}

// The pane's loaded entry by name; none when it has none.
std::optional<std::string> loaded_saved_name(const QueryPane& pane) {
  // An index past the end counts as nothing loaded, so callers need no range check of their own.
  if (!pane.loaded_saved || *pane.loaded_saved >= pane.saved.size()) return std::nullopt;
  return pane.saved[*pane.loaded_saved].name;
}

// Writes `list`; the message a failed write shows, none on success.
std::optional<std::string> write_saved_list(const VaultWorkspace& ws, const SavedQueryList& list) {
  const Status written = save_saved_queries(ws.vault_root, list);
  if (written) return std::nullopt;
  return lookup_text_with_args("query.write_failed", {{"err", written.error().message}});
}

// Every pane of every open query screen takes `list`; its loaded entry is
// found again by name, except the name `dropped` (an entry just deleted).
void share_saved_list(VaultWorkspace& ws, const SavedQueryList& list, std::optional<std::string_view> dropped) {
  for_each_screen_of_kind<QueryScreen>(ws, [&](QueryScreen& screen) {
    for (QueryPane& pane : screen.panes) {
      // The name is copied out before the list is replaced, since the index means nothing in the
      // new one. With "B" loaded at 1 in A, B, C and A deleted, "B" is found again at 0. A name
      // missing from the new list leaves nothing loaded.
      const std::optional<std::string> name = loaded_saved_name(pane);
      pane.saved = list;
      pane.loaded_saved.reset();
      if (name && (!dropped || *name != *dropped)) pane.loaded_saved = saved_index_named(list, *name);
    }
  });
}

void save_current_query(App& app, QueryPane& pane) {
  // A name of blanks only trims to empty and saves nothing. The trimmed name is used for the entry
  // and for finding it again below, while the field keeps what was typed.
  const std::string name(text::trim(pane.save_name));
  if (name.empty()) return;
  VaultWorkspace& ws = *app.workspace();
  SavedQueryList list = load_saved_queries(ws.vault_root);
  upsert_saved_query(list, NamedQuery{name, pane.query});
  std::optional<std::string> error = write_saved_list(ws, list);
  // The list changes in memory also when the write failed: the entry stays
  // listed until the screen is opened again.
  share_saved_list(ws, list, std::nullopt);
  pane.save_error = std::move(error);
  pane.preset.reset();
  // Sharing has just restored the entry this pane had loaded before. A pane with "A" loaded that
  // saves as "B" would still point at "A" without this line.
  pane.loaded_saved = saved_index_named(pane.saved, name);
}

void delete_saved_query(App& app, QueryPane& pane, const std::string& name) {
  // A name this pane doesn't list is ignored, even if the file has it.
  if (!saved_index_named(pane.saved, name)) return;
  VaultWorkspace& ws = *app.workspace();
  SavedQueryList list = load_saved_queries(ws.vault_root);
  std::optional<std::string> error;
  // If the entry is already gone from the file, nothing is written and no error arises, but the
  // fresh list is still shared, so the entry leaves the panes too.
  if (auto at = saved_index_named(list, name)) {
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(*at));
    error = write_saved_list(ws, list);
  }
  share_saved_list(ws, list, name);
  pane.save_error = std::move(error);
}

// An index past the end changes nothing in the pane, yet the query is still recomputed. The stored
// query is sanitized after copying, so the pane's version may differ from the saved entry.
void load_saved_query(App& app, QueryPane& pane, std::size_t index) {
  if (index < pane.saved.size()) {
    pane.query = pane.saved[index].query;
    sanitize_query_sort_and_group(pane.query);
    pane.save_name = pane.saved[index].name;
    pane.preset.reset();
    pane.loaded_saved = index;
    pane.save_error.reset();
  }
  recompute_query_pane(*app.workspace(), pane);
}

}  // namespace

std::optional<tk::Task> query_saved_arm(App& app, Message& message, QueryPane* pane) {
  if (auto* m = message.get_if<m::QuerySaveName>()) {
    if (pane) pane->save_name = std::move(m->v0);
    return tk::Task{};
  }
  if (message.get_if<m::QuerySaveCurrent>()) {
    if (pane) save_current_query(app, *pane);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::QueryLoadSaved>()) {
    if (pane) load_saved_query(app, *pane, m->v0);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::QueryDeleteSaved>()) {
    if (!app.vault_open()) return tk::Task{};
    const std::string& name = m->v0;
    // The confirmation carries the name, not an index, so a list that changes while the question
    // is open can't make it delete a different entry.
    return app.open_confirm_overlay(lookup_text_with_args("query.delete_saved", {{"name", name}}),
                                    lookup_text_with_args("query.delete_confirm", {{"name", name}}),
                                    Message(m::QueryDeleteSavedConfirmed{name}));
  }
  if (auto* m = message.get_if<m::QueryDeleteSavedConfirmed>()) {
    if (pane) delete_saved_query(app, *pane, m->v0);
    return tk::Task{};
  }
  return std::nullopt;
}

}  // namespace corvane::ui
