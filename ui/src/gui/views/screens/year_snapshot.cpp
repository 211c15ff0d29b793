/*
 * Builds the screen that shows who was alive in a chosen year: year controls on top, then a card
 * of family units and a card of single people. year_snapshot_view adds the controls first, so they
 * stay on the page while a result is missing, and reaches result_cards only once a result exists.
 * Typing, sliding and releasing the slider leave as separate messages; nothing here changes the
 * screen's state or computes the snapshot.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/app/screens/snapshot.hpp"
#include "gui/views/screens/screen_parts.hpp"
#include "gui/views/screens/screens.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/snapshot.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

std::string member_text(const SnapshotMember& member) {
  if (!member.age) return member.name;
  return lookup_text_with_args("snapshot.age", {{"name", member.name}, {"age", fmt::format("{}", *member.age)}});
}

// Brings a slider position into the int32 range before rounding. 2147483520 is the largest float
// below 2^31, so anything from there up becomes the maximum and the final cast can't overflow;
// 1899.6 becomes 1900.
std::int32_t slider_year(float value) {
  if (!(value > -2147483648.0f)) return std::numeric_limits<std::int32_t>::min();  // NaN too
  if (value >= 2147483520.0f) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::lround(value));
}

// The year field, and the slider over the vault's dated years when there
// are at least two.
tk::Element year_controls(const SnapshotScreen& screen) {
  tk::Element input = tk::element(padded_text_input(lookup_text("snapshot.year"), screen.year_text)
                                      .id("snapshot_year_input")
                                      .size(14)
                                      .width(tk::fixed(96))
                                      .on_input([](std::string typed) {
                                        return msg(m::SnapshotYearInput{std::move(typed)});
                                      }));
  std::vector<tk::Element> parts;
  parts.push_back(screen_text(lookup_text("snapshot.year"), 13));
  parts.push_back(std::move(input));
  // A span of a single year gets no slider, since it would have nowhere to move. The strict test
  // also gives std::clamp the ordered bounds it requires.
  if (screen.year_span && screen.year_span->first < screen.year_span->second) {
    const auto [first, last] = *screen.year_span;
    // The chosen year may lie outside the span: with 1850 to 1990 and a year of 1700 the slider
    // stands at 1850, while the field still shows year_text.
    const float value = static_cast<float>(std::clamp(screen.year, first, last));
    parts.push_back(muted_screen_text(fmt::format("{}", first), 12));
    parts.push_back(tk::element(tk::slider(static_cast<float>(first), static_cast<float>(last), value,
                                           [](float v) { return msg(m::SnapshotYearChanged{slider_year(v)}); })
                                    .step(1)
                                    .on_release(msg(m::SnapshotYearReleased{}))
                                    .width(tk::fill())
                                    .height(16.f)));
    parts.push_back(muted_screen_text(fmt::format("{}", last), 12));
  }
  return tk::element(tk::row(std::move(parts)).spacing(10).align_y(tk::Alignment::Center).width(tk::fill()));
}

// Partners share one heading line, as in "Ann & Ben"; without a married year that line is left
// out.
tk::Element unit_block(const SnapshotUnit& unit) {
  std::string couple;
  for (const SnapshotMember& partner : unit.partners) {
    if (!couple.empty()) couple += " & ";
    couple += member_text(partner);
  }
  tk::Column block = tk::column({screen_text(std::move(couple), 13)});
  block.spacing(2).width(tk::fill());
  if (unit.married)
    block.push(muted_screen_text(lookup_text_with_args("snapshot.married", {{"year", fmt::format("{}", *unit.married)}}),
                                 12));
  for (const SnapshotMember& child : unit.children)
    block.push(tk::element(tk::container(muted_screen_text(member_text(child), 12)).padding(tk::Padding(0, 0, 0, 14))));
  return tk::element(std::move(block));
}

// Both lists stop at kScreenListRows and more_rows gets the number left out: if the limit were 40,
// 45 units would give 40 blocks and a remainder of 5. An empty list gives no card.
std::vector<tk::Element> result_cards(const YearSnapshot& snapshot) {
  std::vector<tk::Element> cards;
  if (!snapshot.units.empty()) {
    std::vector<tk::Element> rows;
    const std::size_t shown = std::min(snapshot.units.size(), kScreenListRows);
    for (std::size_t i = 0; i < shown; ++i) rows.push_back(unit_block(snapshot.units[i]));
    if (shown < snapshot.units.size()) rows.push_back(more_rows(snapshot.units.size() - shown));
    cards.push_back(titled_card(lookup_text("snapshot.units"), std::move(rows)));
  }
  if (!snapshot.singles.empty()) {
    std::vector<tk::Element> rows;
    const std::size_t shown = std::min(snapshot.singles.size(), kScreenListRows);
    for (std::size_t i = 0; i < shown; ++i) rows.push_back(screen_text(member_text(snapshot.singles[i]), 13));
    if (shown < snapshot.singles.size()) rows.push_back(more_rows(snapshot.singles.size() - shown));
    cards.push_back(titled_card(lookup_text("snapshot.singles"), std::move(rows)));
  }
  return cards;
}

}  // namespace

tk::Element year_snapshot_view(const SnapshotScreen& screen) {
  std::vector<tk::Element> above;
  above.push_back(year_controls(screen));
  // job.result wraps a second value that can itself be empty, so both levels are tested. The
  // double dereference below depends on without_result giving an element whenever has is false.
  const bool has = screen.job.result && *screen.job.result;
  if (auto waiting = without_result(has, screen.job.failed)) {
    above.push_back(std::move(*waiting));
    return tk::element(tk::column(std::move(above)).spacing(12).padding(16).width(tk::fill()).height(tk::fill()));
  }
  const YearSnapshot& snapshot = **screen.job.result;
  // The year comes from the result, not from screen.year, so that it belongs to the count beside
  // it.
  const std::string subtitle = fmt::format("{} · {}", snapshot.year, lookup_plural_text("snapshot.alive", snapshot.alive_count));
  if (snapshot.alive_count == 0) above.push_back(muted_screen_text(lookup_text("snapshot.no_data"), 13));
  return screen_page(lookup_text("snapshot.title"), subtitle, std::move(above), result_cards(snapshot));
}

}  // namespace corvane::ui
