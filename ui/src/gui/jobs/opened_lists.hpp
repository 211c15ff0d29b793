#pragma once
// What the window derives from a vault it has just read, made by the opening
// job on its worker: applying the vault on the GUI thread then moves these
// into the workspace instead of walking the whole tree there.
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gui/app/derived_records.hpp"
#include "gui/app/place_records.hpp"
#include "vault/git_history.hpp"

namespace corvane {
class Gazetteer;
}  // namespace corvane

namespace corvane::ui {

struct OpenedLists {
  // The language the lists' texts are in and the source-category labels the
  // term index was built with: a language changed since the job started
  // makes the lists unusable, even where its labels read the same.
  std::string language;
  std::vector<std::string> source_category_labels;
  std::vector<GitCommit> history_commits;
  std::vector<PersonListRow> people_rows;
  RecentPeopleRows recent_people;
  VaultDashboard dashboard;
  VaultTermIndex term_index;  // with the place texts and labels of place_state
  PlaceDerivedState place_state;
};

// Whether lists made on the job's worker can be taken as they are by a
// window whose source categories read `labels` in the language now set.
bool opened_lists_fit(const OpenedLists& lists, const std::vector<std::string>& labels);

// The history entries, or none on any git error (not logged: a vault
// without history simply shows none).
std::vector<GitCommit> git_log_or_empty(GitResult<std::vector<GitCommit>> log);

// The lists of a vault's tree and place index as just read (`root` the
// vault's folder), as build_workspace and the place state's rebuild after
// it would make them. They are read from the tree where it lies: the
// workspace takes the tree by a move, which leaves every record where it is.
// `persons_in_id_order`, when given, as tree_id_order takes it.
std::shared_ptr<OpenedLists> prepare_opened_lists(
    const FamilyTree& tree, const Gazetteer& places, const std::filesystem::path& root,
    std::vector<std::string> source_category_labels,
    std::span<const std::pair<const std::string, Person>* const> persons_in_id_order = {});

}  // namespace corvane::ui
