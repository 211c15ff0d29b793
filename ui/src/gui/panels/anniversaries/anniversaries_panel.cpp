/*
 * Draws one month of the anniversary calendar: a grid of its days, the entries and feasts of the
 * chosen day, and below them the movable feasts of a typed year or the calendar editor.
 * anniversaries_slot_view fills the inputs from the open workspace and passes them to
 * anniversaries_panel, which settles the custom calendar, the month and its length once and hands
 * them to the two cards, so that both show the same month. Presses and typing leave as messages;
 * no state is changed here.
 */
#include "gui/panels/anniversaries/anniversaries_panel.hpp"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "dates/custom.hpp"
#include "gui/app/app.hpp"
#include "gui/app/profile.hpp"
#include "gui/panels/anniversaries/calendar_editor.hpp"
#include "gui/app/today.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/panels/sources.hpp"
#include "gui/state/anniversaries.hpp"
#include "i18n/locale.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

tk::Text anniv_bold(std::string content, float size) {
  return sized_text(std::move(content), size).font(tk::Font::named("Inter", tk::Weight::Bold));
}

// Months count from 1 and the calendar's list from 0, so month 3 reads entry 2. Without a custom
// calendar, or for a month past its end, the locale names it: month 3 looks up "cal.m3".
std::string anniv_month_name(const CustomCalendar* calendar, std::uint8_t month) {
  if (calendar && month >= 1 && calendar->month.size() >= month) return calendar->month[month - 1].name;
  return lookup_text(fmt::format("cal.m{}", month));
}

tk::Element anniv_month_button(std::string glyph, std::uint8_t month) {
  return tk::element(tk::button(sized_text(std::move(glyph), 14))
                         .padding(tk::Padding(0, 8))
                         .style(ghost_button_style)
                         .on_press(msg(m::AnnivSetMonth{month})));
}

// Reads in.index without a null test, so the caller must have put a calendar there, as
// anniversaries_panel does.
tk::Element anniv_calendar_card(const AnniversariesPanelInputs& in, const CustomCalendar* calendar, std::uint8_t month,
                                std::uint8_t days) {
  const std::uint8_t months = anniversary_months_in_year(calendar);
  // The arrows wrap round the year: with 12 months, back from month 1 sends 12 and forward from
  // month 12 sends 1.
  tk::Row header = tk::row({anniv_month_button("\u2039", month <= 1 ? months : month - 1),
                            tk::element(anniv_bold(anniv_month_name(calendar, month), 13)),
                            anniv_month_button("\u203a", month >= months ? 1 : month + 1)})
                       .spacing(4)
                       .align_y(tk::Alignment::Center);
  std::vector<tk::Element> weeks;
  std::vector<tk::Element> week;
  for (std::uint8_t n = 1; n <= days; ++n) {
    // The grid has 13 rows of 32 cells, but the month and its length come from the calendar in
    // use, so both indexes are tested before the lookup. A day past 31 can be marked by a feast
    // alone.
    const bool marked = (month < in.index->marked_days.size() && n < 32 && in.index->marked_days[month][n]) ||
                        !feasts_on_day(month, n, in.invented_world, in.church_feasts).empty();
    tk::Button button = tk::button(tk::container(sized_text(std::to_string(n), 12))
                                       .width(tk::fixed(26))
                                       .align_x(tk::Alignment::Center))
                            .padding(2)
                            .style(n == in.day ? primary_pill_style : pill_button_style);
    // Only a marked day sends a message when pressed. The chosen day keeps its primary style even
    // when it is not marked.
    if (marked) button = std::move(button).on_press(msg(m::AnnivSetDay{n}));
    week.push_back(tk::element(std::move(button)));
    // Rows break after seven days counted from day 1, not by weekday: 31 days give four full rows
    // and one of three.
    if (week.size() == 7 || n == days) {
      weeks.push_back(tk::element(tk::row(std::move(week)).spacing(2)));
      // The moved-from vector is cleared so that the next row surely starts empty.
      week.clear();
    }
  }
  return icon_titled_card_single(
      "anniversaries", lookup_text("anniv.calendar"),
      tk::element(tk::column({tk::element(std::move(header)), tk::element(tk::column(std::move(weeks)).spacing(2))})
                      .spacing(8)));
}

tk::Element anniv_day_card(const AnniversariesPanelInputs& in, std::uint8_t month) {
  std::vector<tk::Element> lines;
  const std::vector<std::string> feasts = feasts_on_day(month, in.day, in.invented_world, in.church_feasts);
  for (const std::string& feast : feasts) lines.push_back(tk::element(anniv_bold("\u2605 " + feast, 13)));
  // Looked up by the clamped month, not by in.month, to agree with the grid and the card's title.
  const std::vector<AnniversaryEntry>& entries = in.index->on(month, in.day);
  for (const AnniversaryGroup& group : group_anniversaries_by_kind(entries)) {
    const char* key = group.kind == AnniversaryKind::Birth   ? "anniv.group_births"
                      : group.kind == AnniversaryKind::Death ? "anniv.group_deaths"
                                                             : "anniv.group_marriages";
    lines.push_back(tk::element(anniv_bold(lookup_text(key), 13).style(muted_text_style)));
    for (const AnniversaryEntry* entry : group.entries)
      lines.push_back(anniversary_row(*in.tree, *entry, false, in.current_year));
  }
  // The "none" line needs both lists empty; a day with only a feast does not show it.
  if (feasts.empty() && entries.empty()) lines.push_back(tk::element(sized_text(lookup_text("anniv.none"), 13)));
  return icon_titled_card_single("anniversaries", day_month_label(in.day, month),
                                 tk::element(tk::column(std::move(lines)).spacing(4)));
}

}  // namespace

std::optional<std::int32_t> feast_year_of(std::string_view text) {
  const std::optional<std::string> trimmed = trimmed_nonempty(std::string(text));
  if (!trimmed) return std::nullopt;
  std::string_view digits = *trimmed;
  bool negative = false;
  // trimmed_nonempty gave at least one character, so front() is valid. Only one sign is taken off:
  // " -44 " gives -44, while "+-5" fails the digit test below.
  if (digits.front() == '+' || digits.front() == '-') {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  // Parsed in 64 bits, so that 2147483648 can be read and then refused by the range test, while
  // -2147483648 still passes. A number too long even for 64 bits is refused by the from_chars
  // error.
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

tk::Element anniversaries_panel(const AnniversariesPanelInputs& in) {
  // Stands in for a missing index, so the cards can read one without testing for null.
  static const AnniversaryCalendar kNoAnniversaries;
  AnniversariesPanelInputs inputs = in;
  if (!inputs.index) inputs.index = &kNoAnniversaries;
  // One calendar for the whole drawing.
  const std::shared_ptr<const CustomCalendar> calendar = current_custom_calendar();
  // The shared pointer above keeps the calendar alive to the end of this function, while the
  // helpers work on the raw pointer.
  const std::uint8_t months = anniversary_months_in_year(calendar.get());
  // The inputs' default month 0 becomes 1, and a month left over from a longer calendar becomes
  // the last one.
  const std::uint8_t month = std::clamp<std::uint8_t>(inputs.month, 1, months);
  const std::uint8_t days = anniversary_month_length(calendar.get(), month);
  std::vector<tk::Element> items;
  items.push_back(anniv_calendar_card(inputs, calendar.get(), month, days));
  items.push_back(anniv_day_card(inputs, month));
  if (!inputs.invented_world && inputs.church_feasts) {
    items.push_back(tk::element(anniv_bold(lookup_text("anniv.movable"), 12)));
    items.push_back(tk::element(padded_text_input(lookup_text("anniv.movable_ph"), inputs.feast_year_text)
                                    .size(12)
                                    .id("anniv-feast-year")
                                    .on_input([](std::string typed) { return msg(m::AnnivFeastYear{std::move(typed)}); })));
    // Text that is not a year leaves the input alone with no dates under it. The flag passed on is
    // true up to 1582 and false from 1583.
    if (const std::optional<std::int32_t> year = feast_year_of(inputs.feast_year_text))
      for (const MovableFeastDate& feast : movable_feast_dates(*year, *year < 1583))
        items.push_back(tk::element(sized_text(
            fmt::format("{} \u2014 {}", lookup_text(fmt::format("feast.{}", feast.key)), day_month_label(feast.day, feast.month)),
            11)));
  }
  if (inputs.invented_world && inputs.calendar_editor) items.push_back(calendar_editor_view(*inputs.calendar_editor));
  return tk::element(tk::scrollable(tk::column(std::move(items)).spacing(8).padding(4).width(tk::fill()))
                         .width(tk::fill())
                         .height(tk::fill()));
}

// Without a workspace or a loaded tree the slot is an empty column. The tree, index and editor are
// lent as pointers into the workspace, not copied.
tk::Element anniversaries_slot_view(const App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws || !ws->tree) return tk::element(tk::column({}));
  AnniversariesPanelInputs in;
  in.tree = ws->tree.get();
  in.index = &ws->dashboard.anniversaries;
  in.month = ws->anniversaries.month;
  in.day = ws->anniversaries.day;
  in.feast_year_text = ws->anniversaries.feast_year_text;
  // Without a profile this is false, which leaves the movable feasts possible and the calendar
  // editor undrawn.
  in.invented_world = app.profile && app.profile->zero_value();
  in.church_feasts = app.show_church_feasts;
  in.current_year = local_today(*app.clock).year;
  in.calendar_editor = &ws->calendar_editor;
  return anniversaries_panel(in);
}

}  // namespace corvane::ui
