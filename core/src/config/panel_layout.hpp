#pragma once
// The side-panel layout between runs: the twelve panels in rail order,
// each with its edge, open flag and width.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "config/app_config.hpp"

namespace corvane {

inline constexpr std::uint8_t kPanelKindCount = 12;
inline constexpr std::uint8_t kNoPanel = 12;
inline constexpr float kPanelMinWidth = 200.0f;
inline constexpr float kPanelMaxStoredWidth = 1600.0f;

// One live side-panel slot.
struct PanelSlot {
  std::uint8_t kind = kNoPanel;
  float width = 0.0f;
  bool right = false;
  bool open = false;
  bool operator==(const PanelSlot&) const = default;
};

// "people", "inspector", "filters", "places", "map_packs", "map_editor",
// "graph", "tree", "health", "sources", "research_log", "anniversaries"
// for kinds 0 to 11.
std::string_view panel_kind_word(std::uint8_t kind);
std::optional<std::uint8_t> panel_kind_from_word(std::string_view word);

// The twelve panels in default rail order with their default edges, open
// flags and widths.
std::vector<PanelSlot> default_panel_layout();

// The live list from the settings: stored entries in order (unknown kinds
// and repeated kinds dropped, widths brought into 200..1600, a width that
// is not a number its kind's default), then the
// defaults of every kind not given; every panel closed.
std::vector<PanelSlot> panel_slots_from_settings(const std::optional<PanelLayoutConfig>& panels);

// The live list as the settings store it.
PanelLayoutConfig panel_layout_from_slots(const std::vector<PanelSlot>& slots);

}  // namespace corvane
