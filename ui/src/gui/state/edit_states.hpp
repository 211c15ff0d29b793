#pragma once
// The working copies of the person edit form, one per note id, and the graph
// patches some of them carry: records an edit in progress has displaced,
// written back when the edit is left.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "edit/draft.hpp"
#include "gui/app/edit_state.hpp"
#include "model/records.hpp"
#include "tk/text_editor.hpp"

namespace corvane::ui {

struct App;

// A fresh patch sequence number, from one process-wide counter.
std::uint64_t next_patch_sequence();

// Whether two patches touch a family or a person in common.
bool patches_overlap(const GraphPatch& a, const GraphPatch& b);

// What differs between the baseline and the current draft: changed rows per
// list and the single fields that changed.
struct PersonFieldDiff {
  std::uint64_t events = 0;
  std::uint64_t attributes = 0;
  std::uint64_t tags = 0;
  std::uint64_t properties = 0;
  std::uint64_t other_relations = 0;
  std::uint64_t parent_couples = 0;
  std::uint64_t unions = 0;
  std::uint64_t children = 0;
  std::uint64_t citations = 0;
  std::uint64_t evidence_gaps = 0;
  std::uint64_t media = 0;
  bool given_name = false;
  bool surname = false;
  bool birth_surname = false;
  bool nickname = false;
  bool sex = false;
  bool research = false;
  bool no_descendants = false;
  bool birth_date = false;
  bool birth_place = false;
  bool birth_note = false;
  bool deceased = false;
  bool death_date = false;
  bool death_place = false;
  bool death_note = false;
  bool death_cause = false;
  bool birth_key_stop = false;
  bool death_key_stop = false;
  bool notes = false;
  // Note keys of fields changed both in the form and in the file, as the
  // last move onto the file found them: each is marked on its field.
  std::set<std::string> both_ways;

  // The eleven counts plus the number of set flags.
  std::uint64_t total() const;
  bool operator==(const PersonFieldDiff&) const = default;
};

PersonFieldDiff person_field_diff(const PersonDraft& baseline, const PersonDraft& current);
std::uint64_t count_changed_event_rows(const std::vector<EventRow>& baseline, const std::vector<EventRow>& current);

// Whether the open edit form (the edited person's) has unsaved changes, and
// how many; (false, 0) without a vault or an open form.
std::pair<bool, std::uint64_t> edit_form_unsaved_change_count(const App& app);

// Whether any edit state (shown or kept) has unsaved changes: what the
// guards before leaving, switching, opening or importing a vault ask.
bool any_edit_unsaved(const App& app);

}  // namespace corvane::ui
