/*
 * Turns whatever the overlay slot holds into a finished card. overlay_view tries the variant's
 * alternatives in turn, builds the content with a helper and mostly wraps it in overlay_card for
 * the shared surface and width, while settings and the single place review bring their own frames.
 * No state changes here: the buttons only carry messages such as CloseModal or ConfirmAccept. The
 * App and the family tree arrive as pointers that may be null and are tested before use, and a
 * kind that lacks what it needs ends as an empty element.
 */
#include "gui/shell/frame/overlay.hpp"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "gui/app/ui_msg.hpp"
#include "gui/app/app.hpp"
#include "gui/app/profile.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "gui/places/place_merge_view.hpp"
#include "gui/settings/dialog.hpp"
#include "gui/shell/overlays/page_frame.hpp"
#include "gui/shell/photo/faces.hpp"
#include "gui/shell/place_review_same.hpp"
#include "gui/app/settings_msg.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "reports/report_entry.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

constexpr float kConfirmWidth = 420;
constexpr float kErrorDetailsWidth = 700;
constexpr float kReportsWidth = 440;
constexpr float kPlaceDataWidth = 460;
constexpr float kPhotoWidth = 920;
constexpr float kPlaceMergeWidth = 640;

// The label size is fixed at 13 so that pills side by side match; only the padding and the style
// vary between cards.
tk::Element pill(std::string text, tk::ButtonStyleFn style, Message message, tk::Padding padding) {
  return tk::element(tk::button(sized_text(std::move(text), 13)).padding(padding).style(std::move(style)).on_press(
      msg(std::move(message))));
}

// ConfirmAccept is sent without any data, so the button itself does not say which action was
// agreed to. Cancel sends the same CloseModal as the Close pill of the other cards.
tk::Element confirm_content(const ConfirmOverlay& confirm) {
  tk::Row buttons = tk::row({pill(lookup_text("action.cancel"), pill_button_style, m::CloseModal{}, tk::Padding(6, 12)),
                             pill(lookup_text("confirm.yes"), danger_filled_pill_style, m::ConfirmAccept{},
                                  tk::Padding(6, 12))});
  buttons.spacing(8);
  return tk::element(tk::column({sized_text(confirm.title, 24), sized_text(confirm.body, 13).style(muted_text_style),
                                 tk::element(std::move(buttons))})
                         .spacing(12));
}

tk::Element error_details_content(const ErrorDetailsOverlay& error) {
  // An error that came without a title of its own gets the general heading.
  const std::string& title = error.title.empty() ? lookup_text("error.title") : error.title;
  // The fixed height keeps a long text scrolling inside the card, so the title above and the
  // buttons below stay in view. The copy button takes the whole text, not just the visible part.
  tk::Element detail = tk::element(tk::scrollable(sized_text(error.text, 12).font(tk::Font::named("monospace")))
                                       .height(tk::fixed(360))
                                       .bar_width(10)
                                       .scroller_width(10));
  tk::Row buttons = tk::row({pill(lookup_text("error.copy"), primary_pill_style, m::CopyToClipboard{error.text},
                                  tk::Padding(5, 10)),
                             pill(lookup_text("error.open_logs"), pill_button_style, m::OpenLogsFolder{},
                                  tk::Padding(5, 10))});
  buttons.spacing(8);
  return tk::element(tk::column({sized_text(title, 24), std::move(detail), tk::element(std::move(buttons))}).spacing(12));
}

// The report chooser: one button per report kind of the product, in table
// order, each sending ExportReport for the card's person.
tk::Element reports_content(const ReportsChooserOverlay& reports, std::span<const ReportKindEntry> kinds) {
  // The id is copied into every button's message. Without a state the chooser is still drawn, and
  // its messages carry an empty person id.
  const std::string person = reports.state ? reports.state->person_id : std::string();
  tk::Column column;
  column.spacing(6).push(sized_text(lookup_text("reports.title"), 24));
  for (const ReportKindEntry& kind : kinds) {
    tk::Element texts = tk::element(tk::column({sized_text(lookup_text(kind.action_key), 14),
                                                sized_text(lookup_text(kind.description_key), 12)})
                                        .spacing(1));
    column.push(tk::element(tk::button(std::move(texts))
                                .padding(tk::Padding(6, 12))
                                .style(tk::ButtonStyleFn(pill_button_style))
                                .on_press(msg(m::ExportReport{person, kind.id}))));
  }
  return tk::element(std::move(column));
}

tk::Element place_data_content() {
  return tk::element(tk::column({sized_text(lookup_text("place_data.title"), 24),
                                 sized_text(lookup_text_with_args("place_data.body", {{"size", "200"}}), 13)
                                     .style(muted_text_style),
                                 pill(lookup_text("place_data.install"), primary_pill_style, m::PlaceDataInstall{},
                                      tk::Padding(5, 10)),
                                 sized_text(lookup_text("place_data.later"), 12).style(muted_text_style)})
                         .spacing(12));
}

// The question asked on the page itself (a Confirm); the others are drawn
// in place by the section that asked.
std::optional<tk::Element> settings_ask_card(const SettingsOverlay& page) {
  // Both early returns leave the page's notice slot empty: one when nothing is being asked, the
  // other when the nested overlay is of another kind.
  if (!page.nested) return std::nullopt;
  const auto* confirm = std::get_if<ConfirmOverlay>(&*page.nested);
  if (!confirm) return std::nullopt;
  // These pills send the settings page's own Confirm and Cancel. CloseModal would not do for
  // Cancel, because that is the message with which the page itself is closed.
  tk::Row buttons = tk::row(
      {pill(lookup_text("confirm.yes"), danger_pill_style, settings_message(SettingsMsg::Confirm{}), tk::Padding(3, 8)),
       pill(lookup_text("action.cancel"), pill_button_style, settings_message(SettingsMsg::Cancel{}),
            tk::Padding(3, 8))});
  buttons.spacing(8);
  tk::Column column = tk::column({sized_text(confirm->title, 15).font(tk::Font::named("Inter", tk::Weight::Semibold)),
                                  sized_text(confirm->body, 12).style(muted_text_style), tk::element(std::move(buttons))});
  column.spacing(6);
  // Starts from the common modal look and then tones it down, with radius 10 instead of 16 and no
  // shadow, because this card lies inside the settings page and not above the backdrop.
  return tk::element(tk::container(std::move(column)).padding(12).width(tk::fill()).style([](const tk::Theme& theme) {
    tk::ContainerStyle s = modal_card_style(theme);
    s.border.radius = 10;
    s.shadow = {};
    return s;
  }));
}

// Rebind prompt, then the status line (danger colour for an error) when one
// arrived while the page is open, then the live hint.
tk::Element settings_hint_line(const App* app) {
  // The order is a priority: while a key press is awaited the prompt hides even an error status.
  if (app && app->pending_rebind)
    return tk::element(sized_text(lookup_text("settings.shortcut_press"), 12).style(muted_text_style));
  // The two counters tell a fresh status from an old one. With settings_status_changes at 4, a
  // status_changes of 5 shows the status, while 4 means that the text dates from before and the
  // live hint is shown.
  if (app && app->status && app->status_changes != app->settings_status_changes) {
    tk::Text line = sized_text(app->status->text, 12);
    if (app->status->is_error())
      line.style(danger_text_style);
    else
      line.style(muted_text_style);
    return tk::element(std::move(line));
  }
  return tk::element(sized_text(lookup_text("settings.live_hint"), 12).style(muted_text_style));
}

// Fills a PageFrame and hands it over for layout: one rail entry per section, the chosen section's
// body, the pending question and the hint line.
tk::Element settings_page_card(const SettingsOverlay& page, const App* app) {
  PageFrame frame;
  frame.close_label = lookup_text("action.close");
  frame.close = m::CloseModal{};
  frame.title = lookup_text("shell.settings");
  // The cast needs the SettingsSection values to run from 0 to kSettingsSectionCount - 1 without
  // gaps; their numeric order is also the order of the rail.
  for (std::size_t i = 0; i < kSettingsSectionCount; ++i) {
    const auto section = static_cast<SettingsSection>(i);
    frame.rail.push_back(RailEntry{settings_message(SettingsMsg::Section{section}), settings_section_label(section),
                                   std::nullopt, section == page.section});
  }
  tk::Element body;
  if (app) {
    body = settings_dialog_view(page, overlay_context_of(*app));
  } else {
    // Without an App the dialog has no context to read, so the body stays blank while the rail,
    // title and close control still work.
    body = tk::element(tk::column({}));
  }
  frame.body = tk::element(tk::column({sized_text(settings_section_label(page.section), 17)
                                           .font(tk::Font::named("Fraunces", tk::Weight::Semibold)),
                                       std::move(body)})
                               .spacing(14)
                               .width(tk::fill()));
  frame.notice = settings_ask_card(page);
  frame.footer = settings_hint_line(app);
  return sectioned_page_frame(std::move(frame));
}

}  // namespace

// The enum value is the index, so the keys must stand in the order of SettingsSection: value 3
// gives "settings.sec_places". The array's size comes from kSettingsSectionCount, so raising the
// count without adding a key leaves a null pointer in the last place.
std::string settings_section_label(SettingsSection section) {
  static constexpr std::array<const char*, kSettingsSectionCount> kKeys{
      "settings.sec_general", "settings.sec_archive", "settings.sec_data",   "settings.sec_places",
      "settings.workspace",   "settings.shortcuts",   "settings.sec_window", "vocab.title",
      "settings.card_about"};
  return lookup_text(kKeys[static_cast<std::size_t>(section)]);
}

tk::ContainerStyle modal_card_style(const tk::Theme& theme) {
  const KitColors& k = kit_colors(theme);
  const bool dark = theme.is_dark();
  tk::ContainerStyle s;
  s.background = k.paper;
  s.border = {k.border, 1, 16};
  // A dark surface swallows a faint shadow, hence black at 0.60 there against a warm brown at 0.20
  // on the light theme.
  s.shadow = {dark ? tk::Color::black.with_alpha(0.60f) : tk::Color::rgb8(0x3E, 0x30, 0x20, 0.20f), {0, 6}, 24};
  return s;
}

tk::ButtonStyle danger_filled_pill_style(const tk::Theme& theme, tk::Status status) {
  const auto& d = theme.extended().danger;
  tk::ButtonStyle s;
  // Hover and press look alike. A status not named in these branches falls to the last one and
  // gets the base colours.
  if (status == tk::Status::Hovered || status == tk::Status::Pressed) {
    s.background = d.strong.color;
    s.text_color = d.strong.text;
  } else if (status == tk::Status::Disabled) {
    s.background = d.base.color.with_alpha(0.45f);
    s.text_color = d.base.text.with_alpha(0.8f);
  } else {
    s.background = d.base.color;
    s.text_color = d.base.text;
  }
  // A radius far larger than half the button's height gives fully round ends at any size.
  s.border.radius = 999;
  return s;
}

tk::Element overlay_card(tk::Element content, float width, bool close_button) {
  tk::Column column;
  column.spacing(20).push(std::move(content));
  // Confirm cards pass false, since their Cancel pill already sends CloseModal and a second way
  // out would only repeat it.
  if (close_button)
    column.push(pill(lookup_text("action.close"), pill_button_style, m::CloseModal{}, tk::Padding(5, 10)));
  // Presses on the card's own surface stay on it: only the backdrop around
  // the card dismisses the overlay.
  // Presses on the card's own surface stop there: the backdrop beneath
  // would close it.
  return tk::element(
      tk::opaque(tk::container(std::move(column)).padding(20).width(tk::fixed(width)).style(modal_card_style)));
}

// The variant holds one alternative at a time, so the order of the tests does not affect the
// result. A branch whose inner condition fails does not return; it falls past the remaining tests
// to the empty element at the end.
OverlayBody overlay_view(const Overlay& overlay, const corvane::FamilyTree* tree, const OverlayInputs& inputs) {
  if (const auto* confirm = std::get_if<ConfirmOverlay>(&overlay))
    return {overlay_card(confirm_content(*confirm), kConfirmWidth, false), false};
  if (const auto* error = std::get_if<ErrorDetailsOverlay>(&overlay))
    return {overlay_card(error_details_content(*error), kErrorDetailsWidth, true), false};
  if (const auto* reports = std::get_if<ReportsChooserOverlay>(&overlay)) {
    // Without an App or a profile the span stays empty, and the chooser shows just its title and
    // the Close pill.
    std::span<const ReportKindEntry> kinds;
    if (inputs.app && inputs.app->profile) kinds = inputs.app->profile->report_actions();
    return {overlay_card(reports_content(*reports, kinds), kReportsWidth, true), false};
  }
  if (const auto* page = std::get_if<SettingsOverlay>(&overlay)) return {settings_page_card(*page, inputs.app), false};
  // Needs the photo state, the App and an open workspace together, because the faces view reads
  // the tree, the vault root and the people rows from that workspace. The second field of the
  // result is true here alone, which asks for the full window height.
  if (const auto* photo = std::get_if<PhotoTagOverlay>(&overlay);
      photo && photo->state && inputs.app && inputs.app->workspace()) {
    // Both revision numbers go along with the data; a derived-lists revision that is not set yet
    // is passed as 0.
    const VaultWorkspace& ws = *inputs.app->workspace();
    return {overlay_card(photo_faces_view(*photo->state, *ws.tree, ws.vault_root, ws.people_rows, ws.data_revision,
                                          inputs.app->derived_lists_revision.value_or(0)),
                         kPhotoWidth, true),
            true};
  }
  if (const auto* review = std::get_if<PlaceReviewOverlay>(&overlay)) {
    // This view goes through overlay_body_view instead of overlay_card, so neither a width nor a
    // Close pill is set here.
    if (review->state && tree) return {overlay_body_view(same_place_review_view(*review->state, *tree)), false};
  }
  if (const auto* group = std::get_if<PlaceGroupReviewOverlay>(&overlay)) {
    if (group->state && tree)
      return {overlay_card(places_merge_overlay_view(group->state->comparison, *tree), kPlaceMergeWidth, false), false};
  }
  if (std::holds_alternative<PlaceDataOfferOverlay>(overlay))
    return {overlay_card(place_data_content(), kPlaceDataWidth, true), false};
  // Also reached by a known kind with missing state, so callers always get a body they can place.
  return {tk::element(tk::column({})), false};
}

}  // namespace corvane::ui
