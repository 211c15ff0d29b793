/*
 * Draws the vault's statistics from the last result of their job: a row of headline tiles, then
 * cards of counts. The view checks for a result, then for persons, and only with both are the
 * cards built. Figures that may be absent, such as the mean lifespan or a list of surnames, leave
 * out their tile or card instead of showing an empty one. Ranked lists share `counted_rows`, which
 * measures each bar against the longest entry, while the card by sex measures against the total.
 */
#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "gui/kit/helpers.hpp"
#include "gui/app/screens/stats.hpp"
#include "gui/views/screens/screen_parts.hpp"
#include "gui/views/screens/screens.hpp"
#include "i18n/locale.hpp"
#include "stats/vault_stats.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

using Counted = std::vector<std::pair<std::string, std::uint64_t>>;

// Rows of names with their counts, each with a bar against the largest.
std::vector<tk::Element> counted_rows(const Counted& list) {
  // Starting at 1 keeps the division defined when all counts are 0. Counts of 40 and 10 give
  // shares of 1 and 0.25.
  std::uint64_t largest = 1;
  for (const auto& [name, count] : list) largest = std::max(largest, count);
  std::vector<tk::Element> rows;
  for (const auto& [name, count] : list)
    rows.push_back(bar_row(name, count_text(count), static_cast<float>(count) / static_cast<float>(largest)));
  return rows;
}

tk::Element tiles_row(const Stats& stats) {
  std::vector<tk::Element> tiles;
  tiles.push_back(stat_tile(count_text(stats.persons), lookup_text("stats.persons"), true, 32, false));
  tiles.push_back(stat_tile(count_text(stats.families), lookup_text("stats.families"), false, 32, false));
  // Without a value there is no tile, so a missing mean can't be taken for 0. It is shown to one
  // decimal: 61.38 becomes "61.4".
  if (stats.mean_lifespan)
    tiles.push_back(stat_tile(fmt::format("{:.1f}", *stats.mean_lifespan), lookup_text("stats.mean_lifespan"), false,
                              32, false));
  if (stats.year_range)
    tiles.push_back(stat_tile(fmt::format("{}–{}", stats.year_range->first, stats.year_range->second),
                              lookup_text("stats.year_range"), false, 32, false));
  return tk::element(tk::wrapping_row(std::move(tiles)).spacing(12).line_spacing(12).width(tk::fill()));
}

std::vector<tk::Element> cards_of(const Stats& stats) {
  std::vector<tk::Element> cards;
  {
    std::vector<tk::Element> rows;
    rows.push_back(figure_row(lookup_text("record_kind.birth"), count_text(stats.with_birth)));
    rows.push_back(figure_row(lookup_text("record_kind.death"), count_text(stats.with_death)));
    cards.push_back(titled_card(lookup_text("stats.with_dates"), std::move(rows)));
  }
  {
    // The total is at least 1, so three zero counts give empty bars rather than a division by
    // zero. Counts of 30, 20 and 0 fill 0.6, 0.4 and nothing.
    const std::uint64_t all = std::max<std::uint64_t>(1, stats.sex[0] + stats.sex[1] + stats.sex[2]);
    std::vector<tk::Element> rows;
    // The keys are matched to `stats.sex` by index, so their order must follow that array's.
    const char* keys[] = {"sex.male", "sex.female", "sex.unknown"};
    for (std::size_t i = 0; i < 3; ++i)
      rows.push_back(bar_row(lookup_text(keys[i]), count_text(stats.sex[i]),
                             static_cast<float>(stats.sex[i]) / static_cast<float>(all)));
    cards.push_back(titled_card(lookup_text("stats.sex"), std::move(rows)));
  }
  if (!stats.births_per_decade.empty()) {
    Counted decades;
    // The key is taken as the decade's first year, and adding 9 gives its last: 1850 is labelled
    // "1850–1859". The order of the result is kept.
    for (const auto& [decade, count] : stats.births_per_decade) decades.emplace_back(fmt::format("{}–{}", decade, decade + 9), count);
    cards.push_back(titled_card(lookup_text("stats.births_per_decade"), counted_rows(decades)));
  }
  if (!stats.top_surnames.empty())
    cards.push_back(titled_card(lookup_text("stats.top_surnames"), counted_rows(stats.top_surnames)));
  if (!stats.top_birthplaces.empty())
    cards.push_back(titled_card(lookup_text("stats.top_birthplaces"), counted_rows(stats.top_birthplaces)));
  return cards;
}

}  // namespace

tk::Element stats_screen_view(const StatsScreen& screen) {
  // The pointer in the result is tested too, because it is dereferenced right after.
  const bool has = screen.job.result && *screen.job.result;
  if (auto waiting = without_result(has, screen.job.failed)) return std::move(*waiting);
  const Stats& stats = **screen.job.result;
  std::vector<tk::Element> above;
  above.push_back(tiles_row(stats));
  // Without persons the tiles stay, with their zero, and a text takes the place of the cards.
  if (stats.persons == 0) {
    above.push_back(muted_screen_text(lookup_text("stats.no_data"), 13));
    return screen_page(lookup_text("stats.title"), lookup_text("stats.summary"), std::move(above), {});
  }
  return screen_page(lookup_text("stats.title"), lookup_text("stats.summary"), std::move(above), cards_of(stats));
}

}  // namespace corvane::ui
