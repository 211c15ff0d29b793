/*
 * Builds the pieces that side panels are assembled from: header and section cards, list rows and
 * frames, sliders and inputs, along with the functions that turn a control's value into a Message.
 * Control flows one way: a builder takes plain values, returns a widget and attaches a Message,
 * which msg() wraps for the toolkit. Nothing here changes the tree or the settings; a change is
 * only described by the message that a press or an edit produces. The file holds no state of its
 * own, so a widget shows the values passed in when it was built.
 */
#include "gui/kit/panel.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "config/app_config.hpp"
#include "dates/stored_form.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/app/derived_records.hpp"
#include "gui/app/edit_state.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/labels.hpp"
#include "model/records.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

std::uint32_t whole_non_negative(float value) {
  if (!(value > 0)) return 0;  // NaN too
  return static_cast<std::uint32_t>(std::lround(value));
}

}  // namespace

tk::Button chip_button(std::string label, std::uint8_t selected, Message message) {
  return tk::button(sized_text(std::move(label), 12))
      .padding(tk::Padding(3, 8))
      .style([selected](const tk::Theme& theme, tk::Status status) {
        // `selected` is passed on as the number it is, not reduced to a bool, so the style
        // function can tell its values apart.
        return selectable_pill_style(theme, status, selected);
      })
      .on_press(msg(std::move(message)));
}

// Starts from the plain label and returns it unchanged as soon as a step has nothing to give: an
// id not in the tree, no birth event, no date, or a date from which no year can be read.
std::string person_label_with_birth(const FamilyTree& tree, std::string_view person_id) {
  std::string label = person_label_or_id(tree, person_id);
  auto found = tree.persons.find(std::string(person_id));
  if (found == tree.persons.end()) return label;
  const OptionalEvent& birth = found->second.birth;
  if (!birth || !birth->date) return label;
  // Through the process-wide hook, so a product can replace the date reader.
  std::optional<std::int32_t> year = date_year(*birth->date);
  if (!year) return label;
  // For the year 1902 the translated text gets y = "1902", without digit grouping, and is set in
  // brackets after the label.
  return label + " (" + lookup_text_with_args("life.born", {{"y", fmt::format("{}", *year)}}) + ")";
}

// Here `message` is the text to show; what the button sends is the second half of `action`, whose
// first half is its caption. Without an action the card ends after the text.
tk::Element panel_section_card(std::string icon, std::string message,
                               std::optional<std::pair<std::string, Message>> action) {
  std::vector<tk::Element> items;
  items.push_back(tk::element(
      tk::svg(icon_handle(icon)).width(tk::fixed(40)).height(tk::fixed(40)).style(muted_icon_style).opacity(1.f)));
  items.push_back(tk::element(tk::text(std::move(message)).size(13).style(muted_text_style)));
  if (action) {
    items.push_back(tk::element(tk::button(tk::text(std::move(action->first)).size(12))
                                    .style(pill_button_style)
                                    .padding(tk::Padding(3, 8))
                                    .on_press(msg(std::move(action->second)))));
  }
  return tk::element(tk::container(tk::column(std::move(items)).spacing(8).align_x(tk::Alignment::Center))
                         .width(tk::fill())
                         .padding(12)
                         .align_x(tk::Alignment::Center)
                         .align_y(tk::Alignment::Start)
                         .style(tk::style::transparent));
}

// The detail is a sibling below the button, not part of it, so a press on the detail does not send
// the message.
tk::Element panel_list_entry(std::string label, tk::Text detail, Message message) {
  tk::Button button = tk::button(tk::text(std::move(label)))
                          .style(primary_pill_style)
                          .width(tk::fill())
                          .on_press(msg(std::move(message)));
  return tk::element(
      tk::column({std::move(button), std::move(detail)}).spacing(2).width(tk::fill()).align_x(tk::Alignment::Center));
}

// The scrollable fills the height it is offered, so it has to stand in a parent with a height to
// give, as panel_list_frame arranges.
tk::Element scroll_list(tk::Column rows, std::function<tk::Message(float)> on_scroll) {
  // The padding of 14 is wider than the bar's 10, which leaves 4 between the rows and the bar.
  tk::Container padded = tk::container(std::move(rows)).padding(tk::Padding(0, 14, 0, 0)).style(tk::style::transparent);
  // Has to be read before `padded` is moved into the scrollable below. Rows that want the full
  // width get it; others keep the list as narrow as they are.
  const tk::Length width = padded.width_hint().is_fill() ? tk::fill() : tk::shrink();
  return tk::element(tk::scrollable(std::move(padded))
                         .width(width)
                         .height(tk::fill())
                         .bar_width(10)
                         .scroller_width(10)
                         .on_scroll(std::move(on_scroll)));
}

// `scrolling` decides the body and the height together. When it is false, `on_scroll` is dropped
// unused and the frame is as high as its rows.
tk::Element panel_list_frame(std::string icon, std::string title, tk::Column rows, bool scrolling,
                             std::function<tk::Message(float)> on_scroll) {
  tk::Element body = scrolling ? scroll_list(std::move(rows), std::move(on_scroll)) : tk::element(std::move(rows));
  // Given to both the column and the card around it: the scrolling list can fill the panel only if
  // each level above it fills too.
  const tk::Length height = scrolling ? tk::fill() : tk::shrink();
  tk::Element column = tk::element(tk::column({icon_title_row(icon, std::move(title)), std::move(body)})
                                       .spacing(6)
                                       .width(tk::fill())
                                       .height(height));
  return tk::element(
      tk::container(std::move(column)).style(card_style).padding(12).width(tk::fill()).height(height));
}

tk::Button deep_search_link(QueryEntityKind kind) {
  return tk::button(tk::text(lookup_text("frame.deep_search")).size(12))
      .width(tk::fill())
      .padding(tk::Padding(3, 8))
      .style(pill_button_style)
      .on_press(msg(m::ShowQuery{kind}));
}

// An absent subtitle adds no line, but one that is present and empty still adds its text widget
// and the spacing of 2.
tk::Element panel_header_card(std::string title, std::optional<std::string> subtitle) {
  tk::Column titles = tk::column({tk::text(std::move(title)).size(24).font(tk::Font::named("Fraunces", tk::Weight::Semibold))})
                          .spacing(2);
  if (subtitle) titles.push(tk::text(std::move(*subtitle)).size(13).style(muted_text_style));
  return tk::element(tk::container(tk::column({accent_rule(), std::move(titles)}).spacing(8))
                         .style(card_style)
                         .padding(12)
                         .width(tk::fill()));
}

// `odd` comes from the caller, which knows the row's position; the stripes are right only if it
// alternates in display order.
tk::Button person_row_button(const std::map<std::string, EditState>& edit_states, const PersonListRow& row,
                             bool odd) {
  // The mark depends on the id having an entry in `edit_states`, whatever that entry holds.
  std::string label = edit_states.contains(row.id) ? "\xE2\x9C\x8E " : "";
  label += row.display_name;
  label += life_span_suffix(row.birth_date, row.death_date);
  tk::Button button = tk::button(tk::text(std::move(label)).size(14))
                          .width(tk::fill())
                          .on_press(msg(m::GoToDetail{row.id}));
  if (odd) button.style(zebra_row_style);
  else button.style(soft_tinted_style);
  return button;
}

// `less` puts `a` first, and the newest change comes first: with times 200 for `a` and 100 for `b`
// the result is `less`. People with a recorded time come before those without, which keeps the
// order consistent for sorting. Two people with the same sort name and no difference in time are
// equivalent, as ids are not compared.
std::weak_ordering people_recency_order(const FamilyTree& tree, const PersonListRow& a, const PersonListRow& b) {
  const auto& times = tree.person_mtimes;
  // With no times recorded the order is by name alone, and the two lookups are skipped.
  if (!times.empty()) {
    auto ta = times.find(a.id);
    auto tb = times.find(b.id);
    const bool has_a = ta != times.end(), has_b = tb != times.end();
    if (has_a && !has_b) return std::weak_ordering::less;
    if (has_b && !has_a) return std::weak_ordering::greater;
    if (has_a && has_b && ta->second != tb->second) {
      return ta->second > tb->second ? std::weak_ordering::less : std::weak_ordering::greater;
    }
  }
  // Reached when the times are equal or both are missing; names ascend, unlike the times.
  return a.sort_name <=> b.sort_name;
}

// The limits of each slider, which also bound the value it starts from. A new kind needs a case
// here and in the switch of graph_force_slider.
ForceRange graph_force_range(GraphForceKind kind) {
  switch (kind) {
    case GraphForceKind::Center: return {0.0f, 0.1f};
    case GraphForceKind::Repel: return {40.0f, 1200.0f};
    case GraphForceKind::Link: return {0.0f, 0.3f};
    case GraphForceKind::LinkDist: return {20.0f, 200.0f};
  }
  // For a value that matches none of the cases; it gives a default ForceRange.
  return {};
}

// The clamp affects what the slider shows, not `forces`, which is const here: a stored center of
// 0.5 is drawn at 0.1 and stays 0.5 until a change message is handled.
tk::Element graph_force_slider(std::string label, GraphForceKind kind, const GraphForcesConfig& forces) {
  const ForceRange range = graph_force_range(kind);
  float value = 0;
  switch (kind) {
    case GraphForceKind::Center: value = forces.center; break;
    case GraphForceKind::Repel: value = forces.repel; break;
    case GraphForceKind::Link: value = forces.link; break;
    case GraphForceKind::LinkDist: value = forces.link_dist; break;
  }
  // A stored value outside the range (settings edited by hand) sits at the nearer end.
  value = std::clamp(value, range.min, range.max);
  // The callback captures `kind` by value because it runs after this function has returned.
  tk::Slider slider = tk::slider(range.min, range.max, value,
                                 [kind](float v) { return msg(graph_force_change(kind, v)); })
                          .step(range.step())
                          .width(tk::fill())
                          .height(16.f);
  return tk::element(tk::column({sized_text(std::move(label), 12), std::move(slider)}).spacing(2));
}

// `field` travels with each edit, so a single message type serves the different inputs; the
// message carries the text handed to the callback.
tk::TextInput map_pack_field_input(std::string placeholder, std::string value, MapPackFieldKind field) {
  return padded_text_input(std::move(placeholder), std::move(value))
      .padding(tk::Padding(4))
      .on_input([field](std::string text) { return msg(map_pack_field_change(field, std::move(text))); });
}

// From here on the functions only wrap a control's new value in its message. The toggles carry the
// state to set, not a request to flip.
Message tree_filter_tag_input(std::string text) { return m::TreeFilterTag{std::move(text)}; }
Message tree_filter_surname_input(std::string text) { return m::TreeFilterSurname{std::move(text)}; }
Message tree_relation_labels_toggle(bool on) { return m::TreeRelationLabels{on}; }
Message tree_relation_colors_toggle(bool on) { return m::TreeRelationColors{on}; }
Message tree_show_relations_toggle(bool on) { return m::TreeShowRelations{on}; }
Message tree_dim_dead_ends_toggle(bool on) { return m::TreeDimDeadEndsToggled{on}; }
Message tree_show_all_spouses_toggle(bool on) { return m::TreeShowAllSpousesToggled{on}; }
Message tree_birthplace_toggle(bool on) { return m::TreeBirthplaceToggled{on}; }
Message tree_occupation_toggle(bool on) { return m::TreeOccupationToggled{on}; }
Message tree_portraits_toggle(bool on) { return m::TreePortraitsToggled{on}; }
Message tree_orientation_toggle(bool on) { return m::TreeToggleOrientation{on}; }
// The depth is a whole number while the slider reports a float: 2.6 becomes 3, and a negative
// value or NaN becomes 0.
Message tree_depth_change(float depth) { return m::TreeSetDepth{whole_non_negative(depth)}; }
Message graph_depth_change(float depth) { return m::GraphDepth{whole_non_negative(depth)}; }
Message graph_places_toggle(bool on) { return m::GraphTogglePlaces{on}; }
Message graph_relations_toggle(bool on) { return m::GraphToggleRelations{on}; }
Message graph_marriages_toggle(bool on) { return m::GraphToggleMarriages{on}; }
Message graph_family_nodes_toggle(bool on) { return m::GraphToggleFamilyNodes{on}; }
// Passes the value on unrounded and unclamped; the slider's range is what limits it.
Message graph_force_change(GraphForceKind kind, float value) { return m::GraphForce{kind, value}; }
Message timeline_bands_toggle(bool on) { return m::TimelineToggleBands{on}; }
Message people_search_input(std::string text) { return m::SearchChanged{std::move(text)}; }
Message map_pack_field_change(MapPackFieldKind field, std::string text) {
  return m::MapPackField{field, std::move(text)};
}
Message resize_move_message(tk::Point position) { return m::PanelResizeMove{position}; }

}  // namespace corvane::ui
