#pragma once
// Small operations of the map's cards and legend: the legend's two entry
// sequences, the product's web host, the legacy part of a life-story film
// and its card lines.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/style.hpp"
#include "gui/app/map_options.hpp"
#include "gui/app/screens/map_playback.hpp"

namespace corvane::ui {

struct MapLayout;

// One row of the map legend: its label and colour.
struct MapLegendEntry {
  std::string label;
  Rgba colour;
  bool operator==(const MapLegendEntry&) const = default;
};

// The groups listed in their code order 0 to 4.
inline constexpr std::array<EventColorGroup, 5> kMapEventGroups{
    EventColorGroup::Birth, EventColorGroup::Death, EventColorGroup::Marriage, EventColorGroup::Migration,
    EventColorGroup::Other};

// One entry per listed group that is present, in list order: "style.<word>"
// in the group's colour (the user's own when set).
std::vector<MapLegendEntry> event_group_legend_entries(std::span<const EventColorGroup> groups,
                                                       const std::set<EventColorGroup>& present);

// The line number of every route of the layout that has one (a partner on a
// line, a descendant), in route order; routes of persons outside `shown`
// (when given) are skipped. The focus and plain partners have none.
std::vector<std::uint8_t> legend_line_numbers(const MapLayout& layout, const std::set<std::string>* shown);

// The web address without its scheme and trailing slashes.
std::string product_web_host(std::string_view address);

// Children, grandchildren, great-grandchildren, later descendants.
using GenerationCounts = std::array<std::uint64_t, 4>;
using LegacyLineGroup = std::pair<std::size_t, std::size_t>;
inline constexpr std::array<LegacyLineGroup, 2> kLegacyLineGroups{LegacyLineGroup{0, 1}, LegacyLineGroup{2, 3}};

// The legacy card's lines, one per call of next(): each group's non-zero
// counts as plural texts joined by " · "; a group with none is skipped.
class LegacyGenerationLines {
 public:
  LegacyGenerationLines(std::span<const LegacyLineGroup> groups, const GenerationCounts& counts)
      : groups_(groups), counts_(counts) {}
  std::optional<std::string> next();

 private:
  std::span<const LegacyLineGroup> groups_;
  GenerationCounts counts_;
  std::size_t at_ = 0;
};
LegacyGenerationLines legacy_generation_lines(std::span<const LegacyLineGroup> groups, const GenerationCounts& counts);

// The card's counts of the view's per-generation counts: children always,
// the later ones as far as `generations` reaches (3: everything after the
// great-grandchildren summed into the last).
GenerationCounts legacy_card_counts(std::span<const std::uint64_t> generation_counts, std::uint8_t generations);
std::vector<std::string> legacy_card_lines(std::span<const std::uint64_t> generation_counts, std::uint8_t generations);

struct LegacyPartRunning {
  bool running = false;
  std::int32_t last_month_index = 0;
  bool operator==(const LegacyPartRunning&) const = default;
};
// Whether the film's legacy part (a timed one, with descendants, the
// person's scope) runs as its own part after the story: not with the end
// card off or the legacy card on, and only when the story (its months
// below `cut_off` when there is one) ends before the map's last month.
LegacyPartRunning legacy_part_running(const MapFilmSettings& film, EndCard end_card,
                                      std::span<const std::int32_t> story_months, std::optional<std::int32_t> cut_off,
                                      std::int32_t last_year, std::uint8_t generations);

// year × 12 + 11, saturating.
std::int32_t last_month_index_of(std::int32_t last_year);

struct Portrait;
// The riddle mask a card can draw: the one chosen, a silhouette falling
// back to the shadow, and without the shape (or a portrait) the question mark.
RiddleMask effective_riddle_mask(RiddleMask chosen, const Portrait* portrait);

}  // namespace corvane::ui
