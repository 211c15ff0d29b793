/*
 * Builds the dashboard card for one day of the year. pick_anniversary_day chooses the day from the
 * sorted index, and home_anniversaries_card derives the heading, the year, the feasts, the grouped
 * rows and the browse button from that single choice, so they all speak of the same day. The
 * custom calendar is fetched once and decides which keys count as real days. A separate sample
 * repeats the card's line styles with made-up words.
 */
#include "gui/shell/home/anniversaries_card.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "dates/custom.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/records.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

constexpr std::size_t kRowsPerGroup = 6;

// The month is checked first, so the month length is asked only for a month that exists: in a year
// of twelve months a key with month 13 is dropped at once. The calendar may be null and is passed
// on as it is.
bool usable(const AnniversaryDay& key, const CustomCalendar* calendar) {
  return key.month >= 1 && key.month <= anniversary_months_in_year(calendar) &&
         key.day <= anniversary_month_length(calendar, key.month);
}

std::string_view group_title_key(AnniversaryKind kind) {
  switch (kind) {
    case AnniversaryKind::Birth:
      return "anniv.group_births";
    case AnniversaryKind::Death:
      return "anniv.group_deaths";
    case AnniversaryKind::Marriage:
      // Marriage leaves the switch and shares the final return, which also gives the function a
      // result for a value outside the enumerators.
      break;
  }
  return "anniv.group_marriages";
}

}  // namespace


// The sizes, weights and styles must follow those in home_anniversaries_card, or laying this out
// ahead prepares the wrong text.
tk::Element home_anniversaries_sample() {
  tk::Column body;
  body.push(sized_text("★ " + lookup_text("anniv.group_births"), 13).font(tk::Font::named("Inter", tk::Weight::Bold)));
  body.push(sized_text(lookup_text(group_title_key(AnniversaryKind::Birth)), 13)
                .font(tk::Font::named("Inter", tk::Weight::Bold))
                .style(muted_text_style));
  body.push(sized_text("· Anna Zielińska — 1900", 12));
  body.push(sized_text(lookup_text_with_args("home.and_more", {{"n", std::string("9")}}), 11).style(faint_text_style));
  return tk::element(std::move(body));
}

AnniversaryDay pick_anniversary_day(const AnniversaryIndex& index, CivilDate today, const CustomCalendar* calendar) {
  const AnniversaryDay now{today.month, today.day};
  // The index walks in key order, so the first usable key found is the smallest.
  std::optional<AnniversaryDay> first_of_year;
  for (const auto& [key, entries] : index) {
    if (!usable(key, calendar)) continue;
    if (!first_of_year) first_of_year = key;
    // With keys (2, 3), (5, 20) and (9, 1), a today of (5, 20) returns itself and (6, 1) gives (9,
    // 1). On (11, 2) nothing matches, so the loop ends and (2, 3) is used.
    if (!(key < now)) return key;
  }
  return first_of_year.value_or(now);
}

tk::Element home_anniversaries_card(const AnniversaryCardInputs& inputs) {
  // An empty index with static life lets the reference below bind without a copy when no index was
  // given.
  static const AnniversaryIndex kNoEntries;
  const AnniversaryIndex& index = inputs.index ? *inputs.index : kNoEntries;
  // Held for the call, so the month list cannot change under the choice.
  const std::shared_ptr<const CustomCalendar> calendar = current_custom_calendar();
  const AnniversaryDay shown = pick_anniversary_day(index, inputs.today, calendar.get());
  const AnniversaryDay today{inputs.today.month, inputs.today.day};
  const std::string_view title_key = shown == today ? "home.on_this_day" : "home.upcoming";
  // A shown day earlier than today can only come from the wrap to next year: on 2 November 2024 a
  // shown 3 February gives 2025.
  const std::int32_t year = inputs.today.year + (shown < today ? 1 : 0);

  tk::Column body;
  body.spacing(4);
  for (std::string& feast : feasts_on_day(shown.month, shown.day, inputs.reduced, inputs.church_feasts))
    body.push(sized_text("★ " + feast, 13).font(tk::Font::named("Inter", tk::Weight::Bold)));

  // The lookup can miss, because the choice falls back to today when the index has no usable key.
  // The feasts above are listed even then.
  const auto found = index.find(shown);
  if (found == index.end() || found->second.empty() || !inputs.tree) {
    body.push(sized_text(lookup_text("home.no_anniversaries"), 12).style(muted_text_style));
  } else {
    for (const AnniversaryGroup& group : group_anniversaries_by_kind(found->second)) {
      body.push(sized_text(lookup_text(group_title_key(group.kind)), 13)
                    .font(tk::Font::named("Inter", tk::Weight::Bold))
                    .style(muted_text_style));
      // Nine entries give six rows and an "and more" line with 3; exactly six give no such line.
      const std::size_t shown_rows = std::min(group.entries.size(), kRowsPerGroup);
      for (std::size_t i = 0; i < shown_rows; ++i)
        body.push(anniversary_row(*inputs.tree, *group.entries[i], !inputs.reduced, year));
      if (group.entries.size() > kRowsPerGroup) {
        const std::string more = fmt::format("{}", group.entries.size() - kRowsPerGroup);
        body.push(sized_text(lookup_text_with_args("home.and_more", {{"n", more}}), 11).style(faint_text_style));
      }
    }
  }
  // The message carries the shown day, which may lie ahead of today.
  body.push(tk::button(sized_text(lookup_text("home.browse_days"), 12))
                .width(tk::fill())
                .padding(tk::Padding(3, 8))
                .style(pill_button_style)
                .on_press(msg(m::ShowAnniversariesOn{shown.month, shown.day})));

  std::string title = lookup_text(title_key) + " — " + day_month_label(shown.day, shown.month);
  return tk::element(
      tk::container(icon_titled_card_single("anniversaries", std::move(title), tk::element(std::move(body))))
          .width(tk::fixed(360)));
}

}  // namespace corvane::ui
