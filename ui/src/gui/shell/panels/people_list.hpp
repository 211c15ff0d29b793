#pragma once
// The people panel: a new-person entry, the search with its scope chips,
// the card of persons with unsaved edits, and the list of persons that
// match, the recent scope cut to the 20 most recently changed.
#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/messages/dispatcher.hpp"
#include "tk/element.hpp"

namespace corvane {
struct FamilyTree;
}

namespace corvane::ui {

struct EditState;
struct PersonListRow;
struct RecentPeopleRows;
class PeopleSearchMatches;
struct ShellViewContext;

inline constexpr std::size_t kRecentPeopleCount = 20;
inline constexpr std::size_t kPeopleRowCap = 250;
inline constexpr float kUnsavedCardHeight = 180.0f;

// The rows the panel shows, pointing into the caller's rows.
struct PeoplePartition {
  // Matching persons with an open edit state, in row order.
  std::vector<const PersonListRow*> unsaved;
  // Every other match: in row order, or for a blank search in the recent
  // scope the 20 most recent by people_recency_order.
  std::vector<const PersonListRow*> main;
  // A blank search in the recent scope.
  bool recent = false;
};

PeoplePartition partition_people_rows(std::span<const PersonListRow> rows, std::string_view search, ListScope scope,
                                      const std::map<std::string, EditState>& edit_states,
                                      const corvane::FamilyTree& tree, const RecentPeopleRows* recent = nullptr,
                                      PeopleSearchMatches* matches = nullptr);

// The `count` rows that come first under people_recency_order, in that
// order; rows equal under it keep their given order. One pass with one
// modification-time lookup per row, then a sort of at most `count` rows.
std::vector<const PersonListRow*> most_recent_rows(std::span<const PersonListRow* const> rows,
                                                   const corvane::FamilyTree& tree, std::size_t count);

tk::Element people_list_view(const ShellViewContext& context);

}  // namespace corvane::ui
