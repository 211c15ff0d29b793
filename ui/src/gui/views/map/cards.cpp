/*
 * Derives the small data sets behind the map's legend and cards from layouts, settings and
 * descendant counts. The functions keep no shared state. The one chain is the legacy card:
 * legacy_card_lines trims the raw counts with legacy_card_counts, then pulls texts from a
 * LegacyGenerationLines until it returns nothing.
 */
#include "gui/views/map/cards.hpp"

#include <algorithm>
#include <limits>

#include "gui/views/map/layout.hpp"
#include "gui/views/map/playback/clocks.hpp"
#include "gui/views/map/portrait.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"

namespace corvane::ui {

std::vector<MapLegendEntry> event_group_legend_entries(std::span<const EventColorGroup> groups,
                                                       const std::set<EventColorGroup>& present) {
  std::vector<MapLegendEntry> out;
  for (EventColorGroup g : groups) {
    if (!present.contains(g)) continue;
    out.push_back({lookup_text("style." + std::string(event_color_group_word(g))), event_group_color(g)});
  }
  return out;
}

// A null `shown` means no filter. Numbers are not made unique, so two routes on one branch give
// that number twice.
std::vector<std::uint8_t> legend_line_numbers(const MapLayout& layout, const std::set<std::string>* shown) {
  std::vector<std::uint8_t> out;
  for (const MapRoute& r : layout.routes) {
    if (shown && !shown->contains(r.person_id)) continue;
    if (r.role.kind == MapRole::Kind::Focus || !r.role.branch) continue;
    out.push_back(*r.role.branch);
  }
  return out;
}

std::string product_web_host(std::string_view address) {
  constexpr std::string_view secure = "https://";
  constexpr std::string_view plain = "http://";
  while (address.starts_with(secure)) address.remove_prefix(secure.size());
  while (address.starts_with(plain)) address.remove_prefix(plain.size());
  while (address.ends_with('/')) address.remove_suffix(1);
  return std::string(address);
}

namespace {
// Indexed by the same slots as GenerationCounts, so the order of the keys must follow the order of
// the counts.
constexpr std::array<std::string_view, 4> kLegacyCountKeys{"map.legacy_children", "map.legacy_grandchildren",
                                                           "map.legacy_great_grandchildren", "map.legacy_later"};
}  // namespace

std::optional<std::string> LegacyGenerationLines::next() {
  while (at_ < groups_.size()) {
    // The position moves on before the line is built, so a group without counts is passed over
    // once and a finished sequence keeps returning nothing. Counts {3, 0, 0, 2} give one line for
    // the children, one for the later descendants, then the end.
    const LegacyLineGroup g = groups_[at_++];
    std::string line;
    for (std::size_t i : {g.first, g.second}) {
      if (i >= counts_.size() || counts_[i] == 0) continue;
      if (!line.empty()) line += " · ";
      line += lookup_plural_text(kLegacyCountKeys[i], counts_[i]);
    }
    if (!line.empty()) return line;
  }
  return std::nullopt;
}

// The counts are copied but the groups are only viewed, so the array behind them must outlive the
// returned object.
LegacyGenerationLines legacy_generation_lines(std::span<const LegacyLineGroup> groups, const GenerationCounts& counts) {
  return LegacyGenerationLines(groups, counts);
}

// Counts {4, 6, 3, 2, 1} become {4, 6, 3, 3} at three generations and {4, 6, 0, 0} at one. Missing
// entries stay zero.
GenerationCounts legacy_card_counts(std::span<const std::uint64_t> counts, std::uint8_t generations) {
  GenerationCounts c{0, 0, 0, 0};
  if (!counts.empty()) c[0] = counts[0];
  if (generations >= 1 && counts.size() > 1) c[1] = counts[1];
  if (generations >= 2 && counts.size() > 2) c[2] = counts[2];
  if (generations >= 3)
    for (std::size_t i = 3; i < counts.size(); ++i) c[3] += counts[i];
  return c;
}

std::vector<std::string> legacy_card_lines(std::span<const std::uint64_t> counts, std::uint8_t generations) {
  std::vector<std::string> out;
  LegacyGenerationLines lines = legacy_generation_lines(kLegacyLineGroups, legacy_card_counts(counts, generations));
  while (auto line = lines.next()) out.push_back(std::move(*line));
  return out;
}

std::int32_t last_month_index_of(std::int32_t last_year) {
  // Computed in 64 bits so that an extreme year is clamped rather than overflowing; the year 2000
  // gives 24011.
  const std::int64_t m = static_cast<std::int64_t>(last_year) * 12 + 11;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(m, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

LegacyPartRunning legacy_part_running(const MapFilmSettings& film, EndCard end_card,
                                      std::span<const std::int32_t> story_months, std::optional<std::int32_t> cut_off,
                                      std::int32_t last_year, std::uint8_t generations) {
  LegacyPartRunning out;
  // Set before the early return, so callers get the month index even when the part does not run.
  out.last_month_index = last_month_index_of(last_year);
  const bool applies = film_legacy_hold(film, generations).has_value();
  if (!applies || end_card == EndCard::Off || film.legacy_card) return out;
  std::optional<std::int32_t> story_end;
  for (std::int32_t m : story_months) {
    // The cut-off month itself is excluded: with months 24000 and 24005 and a cut-off of 24005,
    // the story ends at 24000.
    if (cut_off && m >= *cut_off) continue;
    if (!story_end || m > *story_end) story_end = m;
  }
  // A story without a month before the cut-off has no end, and the part does not run.
  out.running = story_end && *story_end < out.last_month_index;
  return out;
}

RiddleMask effective_riddle_mask(RiddleMask chosen, const Portrait* portrait) {
  if (!portrait || chosen == RiddleMask::Question) return RiddleMask::Question;
  // Fallback goes one way only: a chosen shadow is never raised to a silhouette.
  if (chosen == RiddleMask::Silhouette && portrait->silhouette) return RiddleMask::Silhouette;
  return portrait->shadow ? RiddleMask::Shadow : RiddleMask::Question;
}

}  // namespace corvane::ui
