/*
 * Converts the side-panel layout between live slots, which identify a panel by number, and
 * settings entries, which identify it by word. Reading repairs the stored list and completes it
 * from the default table, so the result holds each kind exactly once. Writing keeps the order and
 * widths of the slots as given.
 */
#include "config/panel_layout.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace corvane {

namespace {

// Indexed by kind number. These words are what the settings store, so changing one makes existing
// entries under the old word unknown.
constexpr std::array<std::string_view, kPanelKindCount> kWords = {
    "people", "inspector", "filters", "places", "map_packs", "map_editor",
    "graph",  "tree",      "health",  "sources", "research_log", "anniversaries"};

// Default rail order: kind, edge, open, width.
constexpr std::array<PanelSlot, kPanelKindCount> kDefaults = {
    PanelSlot{0, 300, false, false},  PanelSlot{1, 340, false, true},   PanelSlot{2, 260, true, false},
    PanelSlot{6, 260, true, false},   PanelSlot{7, 260, true, false},   PanelSlot{3, 320, true, false},
    PanelSlot{4, 300, true, false},   PanelSlot{5, 300, true, false},   PanelSlot{8, 360, false, false},
    PanelSlot{9, 340, false, false},  PanelSlot{10, 360, false, false}, PanelSlot{11, 300, false, false}};

float default_width(std::uint8_t kind) {
  for (const auto& d : kDefaults)
    if (d.kind == kind) return d.width;
  return kPanelMinWidth;
}

}  // namespace

// The bounds check also covers kNoPanel, which equals the count and gives an empty word.
std::string_view panel_kind_word(std::uint8_t kind) { return kind < kPanelKindCount ? kWords[kind] : std::string_view(); }

std::optional<std::uint8_t> panel_kind_from_word(std::string_view word) {
  for (std::size_t i = 0; i < kWords.size(); ++i)
    if (kWords[i] == word) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

std::vector<PanelSlot> default_panel_layout() { return {kDefaults.begin(), kDefaults.end()}; }

std::vector<PanelSlot> panel_slots_from_settings(const std::optional<PanelLayoutConfig>& panels) {
  if (!panels) return default_panel_layout();
  std::vector<PanelSlot> out;
  std::array<bool, kPanelKindCount> seen{};
  for (const auto& entry : panels->panels) {
    auto kind = panel_kind_from_word(entry.kind);
    // The first entry of a repeated kind wins, with its position, edge and width.
    if (!kind || seen[*kind]) continue;
    seen[*kind] = true;
    // A width that is not a number (`nan` in the file) takes its kind's
    // default: no limit could settle it, and every drag would keep it.
    const float width = std::isnan(entry.width) ? default_width(*kind)
                                                : std::clamp(entry.width, kPanelMinWidth, kPanelMaxStoredWidth);
    out.push_back(PanelSlot{*kind, width, entry.right, entry.visible});
  }
  // Missing kinds go to the end in default order: a file with only "tree" gives tree, people,
  // inspector, filters, graph, places and so on.
  for (const auto& d : kDefaults)
    if (!seen[d.kind]) out.push_back(d);
  for (auto& slot : out) slot.open = false;
  return out;
}

PanelLayoutConfig panel_layout_from_slots(const std::vector<PanelSlot>& slots) {
  PanelLayoutConfig out;
  for (const auto& s : slots) {
    // Skips empty slots such as kNoPanel, whose number would index past the end of kWords.
    if (s.kind >= kPanelKindCount) continue;
    out.panels.push_back(PanelEntryConfig{std::string(kWords[s.kind]), s.right, s.open, s.width});
  }
  return out;
}

}  // namespace corvane
