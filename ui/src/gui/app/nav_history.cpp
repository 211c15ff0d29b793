/*
 * Keeps a browser-like history for each view: record_navigation files an entry under its view, and
 * the step functions move that history's cursor and return the entry it lands on. The has_back and
 * has_forward checks use the same bounds as the steps, so they tell beforehand whether a step will
 * yield an entry.
 */
#include "gui/app/nav_history.hpp"

#include <algorithm>

namespace corvane::ui {

void ViewHistory::push(NavEntry entry) {
  // Returning before the cut keeps the forward part when the current entry is opened again.
  if (cursor < entries.size() && entries[cursor] == entry) return;
  // With five entries and the cursor at 2, three stay, the new one becomes the fourth and the
  // cursor moves to 3.
  if (!entries.empty()) entries.resize(std::min(entries.size(), cursor + 1));
  entries.push_back(std::move(entry));
  cursor = entries.size() - 1;
}

namespace {

ViewHistory* find(NavHistories& histories, NavView key) {
  for (auto& [k, h] : histories)
    if (k == key) return &h;
  return nullptr;
}

const ViewHistory* find(const NavHistories& histories, NavView key) {
  for (const auto& [k, h] : histories)
    if (k == key) return &h;
  return nullptr;
}

}  // namespace

void record_navigation(NavHistories& histories, NavEntry entry) {
  ViewHistory* h = find(histories, entry.view);
  // Appending may reallocate the list, so pointers to other histories do not survive this call.
  if (!h) h = &histories.emplace_back(entry.view, ViewHistory{}).second;
  h->push(std::move(entry));
}

std::optional<NavEntry> history_step_back(NavHistories& histories, NavView key) {
  ViewHistory* h = find(histories, key);
  if (!h || h->cursor == 0) return std::nullopt;
  --h->cursor;
  return h->entries[h->cursor];
}

std::optional<NavEntry> history_step_forward(NavHistories& histories, NavView key) {
  ViewHistory* h = find(histories, key);
  // Adding to the cursor instead of subtracting from size() avoids unsigned wrap-around on an
  // empty history.
  if (!h || h->cursor + 1 >= h->entries.size()) return std::nullopt;
  ++h->cursor;
  return h->entries[h->cursor];
}

bool history_has_back(const NavHistories& histories, NavView key) {
  const ViewHistory* h = find(histories, key);
  return h && h->cursor > 0;
}

bool history_has_forward(const NavHistories& histories, NavView key) {
  const ViewHistory* h = find(histories, key);
  return h && h->cursor + 1 < h->entries.size();
}

void drop_navigation_history(NavHistories& histories, NavView key) {
  std::erase_if(histories, [key](const auto& pair) { return pair.first == key; });
}

std::optional<NavView> nav_view_of(const ViewKind& kind) {
  if (std::holds_alternative<view::Tree>(kind)) return NavView::Tree;
  if (std::holds_alternative<view::Graph>(kind)) return NavView::Graph;
  if (std::holds_alternative<view::Map>(kind)) return NavView::Map;
  if (std::holds_alternative<view::LifeStory>(kind)) return NavView::LifeStory;
  if (std::holds_alternative<view::Stats>(kind)) return NavView::Stats;
  if (std::holds_alternative<view::Timeline>(kind)) return NavView::Timeline;
  return std::nullopt;
}

}  // namespace corvane::ui
