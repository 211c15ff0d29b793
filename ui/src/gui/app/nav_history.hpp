#pragma once
// Back and forward through the persons and views the user opened, one
// history per kind of view.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/view_kind.hpp"

namespace corvane::ui {

// The views that keep a history. Each is also the key its entries are
// filed under (tree under Tree, and so on), so a history never mixes views.
enum class NavView : std::uint8_t { Tree, Graph, Map, LifeStory, Stats, Timeline };

struct NavEntry {
  NavView view = NavView::Tree;
  // Absent for the network, the whole map, the whole timeline and statistics.
  std::optional<std::string> person;
  bool operator==(const NavEntry&) const = default;
};

struct ViewHistory {
  std::vector<NavEntry> entries;  // oldest first
  std::size_t cursor = 0;         // the current entry; 0 when empty

  // Drops an entry equal to the current one; otherwise cuts the forward
  // part, appends and moves the cursor to the new entry.
  void push(NavEntry entry);
  bool operator==(const ViewHistory&) const = default;
};

// In order of creation, at most one history per view.
using NavHistories = std::vector<std::pair<NavView, ViewHistory>>;

// Files the entry under its view, creating that history at the end.
void record_navigation(NavHistories& histories, NavEntry entry);
std::optional<NavEntry> history_step_back(NavHistories& histories, NavView key);
std::optional<NavEntry> history_step_forward(NavHistories& histories, NavView key);
bool history_has_back(const NavHistories& histories, NavView key);
bool history_has_forward(const NavHistories& histories, NavView key);
// Removes the history of the view (closing its tab takes its history along).
void drop_navigation_history(NavHistories& histories, NavView key);

// The history a tab's view files under; none for views without one.
std::optional<NavView> nav_view_of(const ViewKind& kind);

}  // namespace corvane::ui
