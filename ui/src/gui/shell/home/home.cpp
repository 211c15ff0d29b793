/*
 * Turns the app's state into the home screen in two steps. home_inputs_of gathers what one redraw
 * needs into a plain struct, and home_view picks a face from it: a running rewrite comes first,
 * then the first-steps page, then the dashboard. The dashboard stacks a brand header, the
 * counted-up figures, the root section and the anniversaries. Its inputs point into the open
 * workspace instead of copying the tree and the calendar, so they are meant for the redraw they
 * were taken for. Clicks and typing change nothing here; they leave as messages, and their effect
 * shows when the inputs are next taken.
 */
#include "gui/shell/home/home.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/theme.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/shell/home/anniversaries_card.hpp"
#include "gui/shell/home/art.hpp"
#include "gui/shell/home/first_steps.hpp"
#include "gui/state/derived_dashboard.hpp"
#include "gui/state/unsaved_persons.hpp"
#include "i18n/locale.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// A face's column centred over the backdrop.
tk::Element on_backdrop(bool dark, tk::Element content) {
  // Stack order matters: the backdrop lies first, and the filling, transparent container over it
  // centres the content without hiding it.
  return tk::element(tk::stack({home_backdrop(dark), tk::container(std::move(content))
                                                         .width(tk::fill())
                                                         .height(tk::fill())
                                                         .center()
                                                         .style(tk::style::transparent)}));
}

// Room kept above and below the dashboard when it is taller than the window.
constexpr float kDashboardMargin = 24;

// The dashboard over the backdrop: centred while it fits, and scrolling
// (from its top, with a margin) once it does not, at small window heights or
// on a day of many anniversaries, instead of drawing its texts over each
// other. Its height at the offered width decides where it starts.
tk::Element on_backdrop_scrolling(bool dark, tk::Element content) {
  // The offered size is known only during layout, so the page is built inside this closure. It
  // holds the content by value, because it runs after this function has returned.
  tk::Element scroller = tk::element(tk::responsive([content](tk::Size offered) {
    tk::Tree probe = tk::make_tree(const_cast<tk::Element&>(content));
    // With the height unbounded, the probe yields what the content would like to take at this
    // width, not what the window leaves it.
    const float natural = content->layout(probe, tk::Limits({0, 0}, {offered.width, tk::kInfinity})).size.height;
    // With 900 offered and 600 needed, 150 goes above and below and the page fills the window
    // exactly. With 880 needed, half the rest is only 10, so the margin of 24 wins and the page,
    // now 928 high, scrolls by 28.
    const float top = std::max(kDashboardMargin, (offered.height - natural) / 2);
    tk::Element centred = tk::element(tk::container(content).width(tk::fill()).center_x().style(tk::style::transparent));
    return tk::element(tk::scrollable(tk::column({tk::element(tk::Space(tk::fill(), tk::fixed(top))), std::move(centred),
                                                  tk::element(tk::Space(tk::fill(), tk::fixed(top)))})
                                          .width(tk::fill()))
                           .width(tk::fill())
                           .height(tk::fill())
                           .id("home_dashboard_scroll"));
  }));
  return tk::element(tk::stack({home_backdrop(dark), std::move(scroller)}));
}

// The stage byte goes to the label lookup unchanged, including the 9 that home_inputs_of puts in
// before a stage is reported.
tk::Element home_rewrite_notice(const ProductProfile& profile, bool dark, std::uint8_t stage) {
  tk::Column column = home_brand_header(profile, dark, lookup_text("shell.home_rewriting_title"));
  column.push(sized_text(rewrite_stage_label(stage), 14));
  column.push(sized_text(lookup_text("shell.home_rewriting_hint"), 13).style(muted_text_style));
  return tk::element(std::move(column));
}

tk::Element home_dashboard(const HomeInputs& inputs, const ProductProfile& profile) {
  tk::Column column = home_brand_header(profile, inputs.dark, lookup_text("home.hero_title"));
  column.push(home_stats_row(inputs.summary, inputs.count_up));
  column.push(home_root_section(inputs.summary.root, inputs.last_viewed, inputs.picker));
  // Null without an open vault, as home_inputs_of then leaves the dashboard unset; otherwise it
  // points at the workspace's own calendar.
  const AnniversaryIndex* index = inputs.dashboard ? &inputs.dashboard->anniversaries.by_day : nullptr;
  column.push(home_anniversaries_card({index, inputs.tree, inputs.today, inputs.reduced, inputs.church_feasts}));
  return tk::element(std::move(column));
}

// Fills the last-viewed slot while there is nobody to name. It is a container and not a button, so
// it sends no message.
tk::Element empty_root_box() {
  return tk::element(tk::container(tk::column({sized_text(lookup_text("home.recent"), 12).style(muted_text_style),
                                               sized_text(lookup_text("home.recent_none"), 14).style(faint_text_style)})
                                       .spacing(2))
                         .width(tk::fixed(264))
                         .padding(12)
                         .style(card_style));
}

}  // namespace

tk::Element home_data_sample(const ProductProfile& profile) {
  HomeInputs inputs;
  // The id stays empty because only the name is drawn. Its ń lies outside Latin-1, so such a
  // character gets laid out as well.
  inputs.summary.root = NamedPerson{std::string(), "Anna Zielińska"};
  tk::Column column = home_brand_header(profile, inputs.dark, lookup_text("home.hero_title"));
  // The same person goes into both slots, so each is drawn as a person's tile and neither falls
  // back to the pick button or the empty box.
  column.push(home_root_section(inputs.summary.root, inputs.summary.root, std::nullopt));
  column.push(home_anniversaries_sample());
  return tk::element(std::move(column));
}

// Fields that need no vault are set before the early return, those read from the workspace after
// it. A new field belongs on the side that matches its source.
HomeInputs home_inputs_of(const App& app) {
  HomeInputs inputs;
  inputs.dark = system_prefers_dark(app);
  inputs.church_feasts = app.show_church_feasts;
  // An invented-world product hides the years and the church feasts.
  inputs.reduced = app.profile && app.profile->zero_value();
  inputs.first_steps_source = app.first_steps_pick;
  // Without a recorded time of showing, the progress is 1 and the figures stand at their final
  // values at once.
  inputs.count_up = app.home_shown_at ? static_cast<float>(count_up_progress(*app.home_shown_at, app.clock->now())) : 1;
  inputs.today = local_today(*app.clock);
  // Started but no stage reported yet: the starting label.
  if (app.import_progress.busy)
    inputs.rewrite = app.import_progress.stage ? static_cast<std::uint8_t>(*app.import_progress.stage) : 9;
  const VaultWorkspace* ws = app.workspace();
  // What is left at its default here gives zero counts, no root and first_steps false, so
  // home_view draws the dashboard unless a rewrite is running.
  if (!ws) return inputs;
  // A reference, whose address is stored in the inputs further down; a local copy would leave that
  // pointer dangling.
  const VaultDashboard& dashboard = ws->dashboard;
  if (dashboard.founder)
    inputs.summary.root = NamedPerson{dashboard.founder->id, dashboard.founder->name.value_or(dashboard.founder->id)};
  // A person whose form is open and not yet saved is in the graph, but not
  // yet in the archive: the count is of the saved ones.
  const std::uint64_t unsaved = unsaved_person_count(ws->edit_states, *ws->tree);
  // Both numbers are unsigned, so the subtraction is capped: 12 persons with 2 unsaved show 10,
  // while 3 with 5 unsaved show 0 and do not wrap round to a huge count.
  inputs.summary.person_count = dashboard.person_count - std::min<std::uint64_t>(unsaved, dashboard.person_count);
  inputs.summary.family_count = dashboard.family_count;
  inputs.summary.year_span = dashboard.year_span;
  // The choice of face follows this flag and not the count above, so a count brought down to 0 by
  // unsaved persons does not by itself open the first-steps page.
  inputs.summary.first_steps = dashboard.only_research_persons;
  if (ws->selected_person) inputs.last_viewed = named_person_by_id(ws->tree->persons, *ws->selected_person);
  // The search runs only while the picker is open. Setting the optional is also what makes
  // home_root_section draw the picker in place of the two slots.
  if (app.founder_picker_open) {
    PersonSearchHits found = person_search_hits(ws->edit_states, app.founder_search, ws->people_rows);
    inputs.picker = RootPicker{std::move(found.query), std::move(found.hits)};
  }
  inputs.tree = ws->tree.get();
  inputs.dashboard = &dashboard;
  return inputs;
}

std::uint64_t count_up_value(std::uint64_t count, float progress) {
  // 250 at progress 0.5 shows 125; 5 at 0.5 is 2.5 and shows 3.
  const float shown = std::round(static_cast<float>(count) * progress);
  // Written as a negation because every comparison with NaN is false: a plain "shown <= 0" would
  // let NaN through to the cast below.
  if (!(shown > 0)) return 0;  // NaN too
  // 2^64 as a float; anything at or above it saturates.
  if (shown >= 18446744073709551616.0f) return std::numeric_limits<std::uint64_t>::max();
  // Converting a float outside the target's range is undefined in C++, so this cast relies on both
  // checks before it.
  return static_cast<std::uint64_t>(shown);
}

std::int32_t count_up_year(std::int32_t year, float progress) {
  // Years before zero skip the count-up: -44 reads -44 from the first frame to the last.
  if (year < 0) return year;
  const float shown = std::round(static_cast<float>(year) * progress);
  if (std::isnan(shown)) return 0;
  // The bound is 2^31 and not the largest int32, which a float cannot hold: 2147483647 would round
  // up to this same value.
  if (shown >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (shown <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(shown);
}

tk::Element home_stats_row(const DashboardSummary& summary, float progress) {
  std::vector<tk::Element> tiles;
  tiles.push_back(stat_tile(fmt::format("{}", count_up_value(summary.person_count, progress)),
                            lookup_text("home.people"), false, 40, true));
  tiles.push_back(stat_tile(fmt::format("{}", count_up_value(summary.family_count, progress)),
                            lookup_text("home.families"), false, 40, true));
  if (summary.year_span) {
    // Both ends run on the same progress: 1775 to 2025 at 0.5 reads "888–1013".
    const auto [first, last] = *summary.year_span;
    tiles.push_back(stat_tile(fmt::format("{}–{}", count_up_year(first, progress), count_up_year(last, progress)),
                              lookup_text("home.years"), false, 40, true));
  }
  // A tile that does not fit beside the others goes under them whole: on a
  // narrow middle with large counts the years' tile had a sliver left and
  // broke "1775–2597" at its dash.
  return tk::element(tk::wrapping_row(std::move(tiles)).spacing(8).line_spacing(8).width(tk::shrink()));
}

// The field shows picker.query and keeps no text of its own here. Each change sends FounderSearch,
// and the next home_inputs_of works out the query and hits anew from the app's search text.
tk::Element root_person_picker(const RootPicker& picker) {
  auto input = padded_text_input(lookup_text("settings.founder_search"), picker.query)
                   .id("home_root_input")
                   .size(13)
                   .width(tk::fixed(260))
                   .on_input([](std::string typed) { return msg(m::FounderSearch{std::move(typed)}); });
  // Cancel sends the same toggle as the pick button in home_root_section, so one message both
  // opens and closes the picker.
  auto heading = tk::row({sized_text(lookup_text("home.pick_root"), 13).font(tk::Font::named("Inter", tk::Weight::Semibold)),
                          std::move(input),
                          tk::button(sized_text(lookup_text("action.cancel"), 12))
                              .padding(tk::Padding(2, 6))
                              .style(ghost_button_style)
                              .on_press(msg(m::HomeRootPickToggle{}))})
                     .spacing(6)
                     .align_y(tk::Alignment::Center);
  tk::Column hits;
  hits.spacing(2);
  // The label is only for reading; the message carries the person's id, so two people with equal
  // labels still lead to different choices.
  for (const PersonHit& hit : picker.hits) {
    hits.push(tk::button(sized_text(hit.label, 12))
                  .padding(tk::Padding(5, 10))
                  .width(tk::fill())
                  .style(soft_tinted_style)
                  .on_press(msg(m::SetFounder{hit.id})));
  }
  // The hits scroll within a fixed height, so the card does not grow or shrink as typing changes
  // their number.
  auto column = tk::column({std::move(heading),
                            sized_text(lookup_text("home.pick_root_hint"), 12).style(muted_text_style),
                            tk::scrollable(std::move(hits)).height(tk::fixed(260))})
                    .spacing(6);
  return tk::element(tk::container(std::move(column)).padding(12).style(card_style));
}

tk::Element home_root_section(const std::optional<NamedPerson>& root, const std::optional<NamedPerson>& last_viewed,
                              const std::optional<RootPicker>& picker) {
  if (picker) return root_person_picker(*picker);
  // A known root leads to that person's detail; only without one does the slot offer the picker.
  tk::Element root_slot =
      root ? home_tile_button(lookup_text("home.root"), root->second, m::GoToDetail{root->first})
           : tk::element(tk::button(sized_text(lookup_text("home.pick_root"), 13))
                             .padding(tk::Padding(6, 12))
                             .style(pill_button_style)
                             .on_press(msg(m::HomeRootPickToggle{})));
  tk::Element recent_slot = last_viewed ? home_tile_button(lookup_text("home.recent"), last_viewed->second,
                                                           m::GoToDetail{last_viewed->first})
                                        : empty_root_box();
  return tk::element(tk::row({std::move(root_slot), std::move(recent_slot)}).spacing(8).align_y(tk::Alignment::Start));
}

// The inputs come by value so that the picked source can be moved on into the first-steps page.
// The rewrite is tested first, so an import into a vault without persons shows its notice and not
// the first steps.
tk::Element home_view(HomeInputs inputs, const ProductProfile& profile) {
  if (inputs.rewrite) return on_backdrop(inputs.dark, home_rewrite_notice(profile, inputs.dark, *inputs.rewrite));
  if (inputs.summary.first_steps)
    return first_steps_page(profile, inputs.dark, std::move(inputs.first_steps_source));
  return on_backdrop_scrolling(inputs.dark, home_dashboard(inputs, profile));
}

}  // namespace corvane::ui
