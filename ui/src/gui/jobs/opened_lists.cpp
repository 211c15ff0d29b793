#include "gui/jobs/opened_lists.hpp"

#include <future>
#include <utility>

#include <oneapi/tbb/parallel_invoke.h>

#include "gui/state/derived.hpp"
#include "gui/state/back_references.hpp"
#include "gui/state/derived_dashboard.hpp"
#include "gui/state/derived_order.hpp"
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

std::shared_ptr<OpenedLists> prepare_opened_lists(
    const FamilyTree& tree, const Gazetteer& places, const std::filesystem::path& root,
    std::vector<std::string> source_category_labels,
    std::span<const std::pair<const std::string, Person>* const> persons_in_id_order) {
  auto lists = std::make_shared<OpenedLists>();
  lists->language = current_language();
  lists->source_category_labels = std::move(source_category_labels);
  // One id order serves every list. The lists read the tree only and write
  // their own parts, so they are made side by side: each spreads its own
  // work over the pool too, and their steps that run on one thread alone
  // (sorts, the place state) leave the other threads to the rest. The
  // cited-by lists take their names from the rows, so they follow them,
  // beside the recent people, which are chosen from the rows; the
  // citations they are made from are gathered beside the rows.
  // The place state makes the term index's place lists, so the index
  // leaves them out rather than make them to be replaced.
  // The history comes from a child process: its own thread waits for it,
  // so that no thread of the pool sits idle meanwhile.
  auto history = std::async(std::launch::async, [&root] { return git_log_or_empty(git_log_entries(root)); });
  const TreeIdOrder order = tree_id_order(tree, persons_in_id_order);
  const std::string root_text = root.string();
  VaultTermIndex place_terms;
  CitedByIndex cited_by;
  oneapi::tbb::parallel_invoke(
      [&] {
        std::vector<RowName> names;
        CitationsBySource citations;
        oneapi::tbb::parallel_invoke([&] { lists->people_rows = people_list_rows(order, names); },
                                     [&] { citations = citations_by_source(order); });
        oneapi::tbb::parallel_invoke([&] { cited_by = cited_by_index(order, std::move(citations), names); },
                                     [&] {
                                       lists->recent_people = recent_people_rows(lists->people_rows, tree, order, names);
                                     });
      },
      [&] { lists->dashboard = compute_vault_dashboard_without_cited_by(tree, root_text, order); },
      [&] { lists->term_index = vault_terms_without_places(tree, order, lists->source_category_labels); },
      [&] { compute_place_state(tree, places, lists->place_state, place_terms, order); });
  lists->dashboard.cited_by = std::move(cited_by);
  lists->history_commits = history.get();
  lists->term_index.place_texts = std::move(place_terms.place_texts);
  lists->term_index.place_labels = std::move(place_terms.place_labels);
  lists->term_index.place_use_texts = std::move(place_terms.place_use_texts);
  return lists;
}

}  // namespace corvane::ui
