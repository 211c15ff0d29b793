#include "gui/jobs/opened_lists.hpp"

#include <utility>

#include "gui/state/derived.hpp"
#include "gui/state/derived_dashboard.hpp"
#include "gui/state/place_state.hpp"
#include "gui/state/recent_people.hpp"
#include "gui/state/term_index.hpp"
#include "i18n/locale.hpp"

namespace corvane::ui {

bool opened_lists_fit(const OpenedLists& lists, const std::vector<std::string>& labels) {
  return lists.language == current_language() && lists.source_category_labels == labels;
}

std::vector<GitCommit> git_log_or_empty(GitResult<std::vector<GitCommit>> log) {
  if (!log) return {};
  return std::move(*log);
}

std::shared_ptr<OpenedLists> prepare_opened_lists(const FamilyTree& tree, const Gazetteer& places,
                                                  const std::filesystem::path& root,
                                                  std::vector<std::string> source_category_labels) {
  auto lists = std::make_shared<OpenedLists>();
  lists->language = current_language();
  lists->source_category_labels = std::move(source_category_labels);
  lists->history_commits = git_log_or_empty(git_log_entries(root));
  lists->people_rows = people_list_rows(tree.persons);
  lists->recent_people = recent_people_rows(lists->people_rows, tree);
  lists->dashboard = compute_vault_dashboard(tree, root.string());
  lists->term_index = build_vault_term_index(tree, lists->source_category_labels);
  compute_place_state(tree, places, lists->place_state, lists->term_index);
  return lists;
}

}  // namespace corvane::ui
