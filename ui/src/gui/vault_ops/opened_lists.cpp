/*
 * Gathers in one shared object the lists derived from a freshly loaded vault. The labels are
 * stored first because the term index reads them from the object.
 */
#include "gui/vault_ops/opened_lists.hpp"

#include <utility>

#include "gui/startup.hpp"
#include "gui/state/derived.hpp"
#include "gui/state/derived_dashboard.hpp"
#include "gui/state/place_state.hpp"
#include "gui/state/recent_people.hpp"
#include "gui/state/term_index.hpp"
#include "gui/vault_ops/apply_loaded.hpp"

namespace corvane::ui {

std::shared_ptr<OpenedLists> prepare_opened_lists(const LoadedVault& vault,
                                                  std::vector<std::string> source_category_labels) {
  auto lists = std::make_shared<OpenedLists>();
  lists->source_category_labels = std::move(source_category_labels);
  lists->history_commits = git_log_or_empty(git_log_entries(vault.vault_path));
  lists->people_rows = people_list_rows(vault.tree.persons);
  // The order matters from here: the recent people are picked using the rows just built, and the
  // place state further down is handed the finished term index.
  lists->recent_people = recent_people_rows(lists->people_rows, vault.tree);
  lists->dashboard = compute_vault_dashboard(vault.tree, vault.vault_path.string());
  lists->term_index = build_vault_term_index(vault.tree, lists->source_category_labels);
  compute_place_state(vault.tree, vault.places, lists->place_state, lists->term_index);
  return lists;
}

}  // namespace corvane::ui
