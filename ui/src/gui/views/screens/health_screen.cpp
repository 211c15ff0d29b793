/*
 * Draws the research health result as a row of tiles over cards of figures. The view first settles
 * whether there is a result to draw; after that each helper reads the same `Health` and builds its
 * own part, without changing it or depending on the others. The cards are handed over in reading
 * order, and the one for conflicts joins them only when it has something to list. Shares are
 * worked out here from the raw counts, with a zero total handled before each division.
 */
#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "gui/kit/helpers.hpp"
#include "gui/app/screens/research_health.hpp"
#include "gui/views/screens/screen_parts.hpp"
#include "gui/views/screens/screens.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "quality/health.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// No kind means the search was not limited to one, so it gets the "any" text. The return after the
// switch gives the same text for a value outside the enumerators.
std::string kind_text(const std::optional<SearchKind>& kind) {
  if (!kind) return lookup_text("health.any_kind");
  switch (*kind) {
    case SearchKind::Birth: return lookup_text("record_kind.birth");
    case SearchKind::Marriage: return lookup_text("record_kind.marriage");
    case SearchKind::Death: return lookup_text("record_kind.death");
  }
  return lookup_text("health.any_kind");
}

// A range of a single year is written once: (1850, 1850) and (1861, 1870) give "1850, 1861–1870".
// An empty list gives an empty string.
std::string ranges_text(const std::vector<std::pair<std::int32_t, std::int32_t>>& ranges) {
  std::string out;
  for (const auto& [from, to] : ranges) {
    if (!out.empty()) out += ", ";
    out += from == to ? fmt::format("{}", from) : fmt::format("{}–{}", from, to);
  }
  return out;
}

tk::Element tiles_row(const Health& health) {
  const Coverage& c = health.coverage;
  // Whole-number percentage rounded to the nearest by adding half the divisor: 2 sourced of 3
  // facts is (200 + 1) / 3 = 67%. Without facts there is no share to state, so a dash stands there
  // instead of 0%.
  const std::string share =
      c.facts == 0 ? std::string("–") : fmt::format("{}%", (c.sourced * 100 + c.facts / 2) / c.facts);
  std::vector<tk::Element> tiles;
  tiles.push_back(stat_tile(share, lookup_text("health.coverage"), true, 32, false));
  tiles.push_back(stat_tile(count_text(health.unsourced), lookup_text("health.unsourced"), false, 32, false));
  tiles.push_back(stat_tile(count_text(health.conflicts), lookup_text("health.conflicts"), false, 32, false));
  tiles.push_back(stat_tile(count_text(health.explained), lookup_text("health.explained"), false, 32, false));
  return tk::element(tk::wrapping_row(std::move(tiles)).spacing(12).line_spacing(12).width(tk::fill()));
}

tk::Element sources_card(const Health& health) {
  const Coverage& c = health.coverage;
  std::vector<tk::Element> rows;
  // The bar takes the exact fraction, not the rounded percentage of the tile. Zero facts give an
  // empty bar, which also avoids dividing zero by zero.
  rows.push_back(bar_row(lookup_text("health.coverage"), count_text(c.sourced) + " / " + count_text(c.facts),
                         c.facts == 0 ? 0.0f : static_cast<float>(c.sourced) / static_cast<float>(c.facts)));
  rows.push_back(figure_row(lookup_text("health.sources"), count_text(health.sources)));
  rows.push_back(figure_row(lookup_text("health.citations"), count_text(health.citations)));
  return titled_card(lookup_text("health.sources"), std::move(rows));
}

tk::Element certainty_card(const Health& health) {
  // The labels are matched to `by_certainty` by position, and the loop below runs over that
  // array's size. A new certainty level needs its key added here at the same index.
  const char* keys[] = {"certainty.primary", "certainty.secondary", "certainty.questionable", "certainty.unreliable"};
  // Bars show each level's part of the total, not its size against the largest: counts of 6, 3, 1
  // and 0 fill 0.6, 0.3, 0.1 and nothing.
  std::uint64_t all = 0;
  for (std::uint64_t n : health.by_certainty) all += n;
  std::vector<tk::Element> rows;
  for (std::size_t i = 0; i < health.by_certainty.size(); ++i)
    rows.push_back(bar_row(lookup_text(keys[i]), count_text(health.by_certainty[i]),
                           all == 0 ? 0.0f : static_cast<float>(health.by_certainty[i]) / static_cast<float>(all)));
  return titled_card(lookup_text("health.by_certainty"), std::move(rows));
}

tk::Element questions_card(const Health& health) {
  std::vector<tk::Element> rows;
  rows.push_back(figure_row(lookup_text("research_log.open"), count_text(health.questions_open)));
  rows.push_back(figure_row(lookup_text("research_log.solved"), count_text(health.questions_solved)));
  rows.push_back(figure_row(lookup_text("research_log.abandoned"), count_text(health.questions_abandoned)));
  return titled_card(lookup_text("research_log.title"), std::move(rows));
}

tk::Element search_card(const Health& health) {
  std::vector<tk::Element> rows;
  // With no coverage rows the card stays on the page and says so, and the line of totals is left
  // out.
  if (health.search_coverage.empty()) {
    rows.push_back(muted_screen_text(lookup_text("health.no_searches"), 13));
    return titled_card(lookup_text("health.search_coverage"), std::move(rows));
  }
  rows.push_back(muted_screen_text(lookup_text_with_args("health.searches_n", {{"n", count_text(health.search_attempts)},
                                                                                {"found", count_text(health.search_found)}}),
                                   12));
  // The cap keeps the layout quick: 230 rows show the first 200, then "+ 30".
  const std::size_t shown = std::min(health.search_coverage.size(), kScreenListRows);
  for (std::size_t i = 0; i < shown; ++i) {
    const SearchCoverage& row = health.search_coverage[i];
    // The ranges sit right under their figure row, in one element, so the card's spacing between
    // rows doesn't pull them apart.
    rows.push_back(tk::element(
        tk::column({figure_row(row.place + " · " + kind_text(row.kind),
                               count_text(row.found) + " / " + count_text(row.attempts)),
                    muted_screen_text(ranges_text(row.ranges), 12)})
            .spacing(0)
            .width(tk::fill())));
  }
  if (shown < health.search_coverage.size()) rows.push_back(more_rows(health.search_coverage.size() - shown));
  return titled_card(lookup_text("health.search_coverage"), std::move(rows));
}

// The findings that need a look: the dates that disagree.
std::optional<tk::Element> conflicts_card(const Health& health) {
  std::vector<tk::Element> rows;
  std::size_t hidden = 0;
  for (const EvidenceConflict& finding : health.conflict_details) {
    // Other kinds of finding are skipped before the cap is tested, so they use up no rows and
    // don't count as hidden.
    if (finding.kind != EvidenceConflictKind::Conflict) continue;
    // The loop runs on past the cap just to count: 205 conflicts leave 200 rows and `hidden` at 5.
    if (rows.size() == kScreenListRows) {
      ++hidden;
      continue;
    }
    rows.push_back(tk::element(tk::text(finding.message).size(12).width(tk::fill())));
  }
  // No conflicts means no card at all, where the search card would show a text; the caller tests
  // for this.
  if (rows.empty()) return std::nullopt;
  if (hidden) rows.push_back(more_rows(hidden));
  return titled_card(lookup_text("health.conflicts"), std::move(rows));
}

}  // namespace

tk::Element health_screen_view(const ResearchHealthScreen& screen) {
  // Both the result and the pointer inside it must be there, as the double dereference below
  // relies on it. A null pointer is treated as no result yet.
  const bool has = screen.job.result && *screen.job.result;
  if (auto waiting = without_result(has, screen.job.failed)) return std::move(*waiting);
  const Health& health = **screen.job.result;
  std::vector<tk::Element> cards;
  cards.push_back(sources_card(health));
  cards.push_back(certainty_card(health));
  cards.push_back(questions_card(health));
  cards.push_back(search_card(health));
  if (auto conflicts = conflicts_card(health)) cards.push_back(std::move(*conflicts));
  std::vector<tk::Element> above;
  above.push_back(tiles_row(health));
  return screen_page(lookup_text("health.title"), std::nullopt, std::move(above), std::move(cards));
}

}  // namespace corvane::ui
