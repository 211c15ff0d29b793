/*
 * Builds the controls that edit the options of one tree and holds no state of its own: the panel
 * is made anew from the options passed in, and no code here writes to them. Small helpers wrap the
 * toolkit's captions, checkboxes, radios and filter fields so that a change leaves as a message
 * carrying the new value. The panel function collects rows into three lists, for the view, the
 * cards and the filters, and moves each list into a titled card. What a control shows therefore
 * follows the options of the next call, not the click itself.
 */
#include "gui/views/tree/options_panel.hpp"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/search.hpp"
#include "i18n/locale.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// The marker and life captions: muted brown, lighter on a dark theme.
std::optional<tk::Color> tree_caption_muted(const tk::Theme& theme) {
  return theme.is_dark() ? tk::Color::rgb8(179, 166, 146) : tk::Color::rgb8(114, 103, 87);
}

// The muted style is handed over as a function instead of a colour, so the shade is picked from
// the theme the style is given, not fixed when the caption is made.
tk::Element tree_caption(std::string text, bool muted) {
  tk::Text t = sized_text(std::move(text), 12);
  if (muted) t.style(tree_caption_muted);
  return tk::element(std::move(t));
}

// `change` is moved into the handler because the checkbox outlives this call. It receives the new
// state of the box, so the message says "on" or "off" and the receiver needs no toggle logic.
tk::Element tree_check(std::string_view key, bool checked, std::function<Message(bool)> change) {
  return tk::element(tk::checkbox(lookup_text(key), checked).on_toggle([change = std::move(change)](bool on) {
    return msg(change(on));
  }));
}

// The message is built here, before any click, and so carries a fixed value. The caller works out
// `selected` by comparing the option with that same value, which keeps one radio of a group lit
// for each value the option can hold.
tk::Element tree_radio(std::string_view key, bool selected, Message message) {
  return tk::element(tk::radio(lookup_text(key), selected, msg(std::move(message))));
}

tk::Element tree_group(std::vector<tk::Element> rows, float spacing) {
  return tk::element(tk::column(std::move(rows)).spacing(spacing));
}

tk::Element tree_card(std::string_view title_key, std::vector<tk::Element> controls) {
  return icon_titled_card_single("tree", lookup_text(title_key), tree_group(std::move(controls), 6));
}

// A filter field: the whole text on every edit; while it is the open combo,
// the known values that match it, a pick sending the same message.
tk::Element tree_filter_field(ComboId id, std::optional<ComboId> open, std::string_view placeholder_key, std::string input_id,
                              const std::string& value, std::span<const std::string> known,
                              std::function<Message(std::string)> make) {
  // `make` is copied into the input handler, not moved, because the combo below needs it again for
  // picks; a moved-from function would leave the picks without a message.
  tk::TextInput input = padded_text_input(lookup_text(placeholder_key), value);
  input.on_input([make](std::string text) { return msg(make(std::move(text))); }).id(std::move(input_id));
  return filtered_combo_field(id, open, std::move(input), value, known, make);
}

}  // namespace

tk::Element tree_options_panel(const TreeOptions* options, std::span<const std::string> surnames,
                               std::span<const std::string> tags, std::optional<ComboId> open_combo) {
  // This is the one null check; all code below reads the options through the reference.
  if (!options) return tk::element(sized_text(lookup_text("tree.no_tree"), 13));
  const TreeOptions& o = *options;

  std::vector<tk::Element> view;
  view.push_back(tree_group({tree_radio("tree.view_hourglass", o.view == TreeView::Hourglass,
                                        m::TreeSetView{TreeView::Hourglass}),
                             tree_radio("tree.view_ancestors", o.view == TreeView::Ancestors,
                                        m::TreeSetView{TreeView::Ancestors}),
                             tree_radio("tree.view_descendants", o.view == TreeView::Descendants,
                                        m::TreeSetView{TreeView::Descendants})},
                            4));
  // Keeps the handle within the slider's range of 0 to 12. The caption prints `o.depth` itself, so
  // the number shown is the stored one.
  const float shown_depth = static_cast<float>(std::min(o.depth, 12));
  view.push_back(tree_group(
      {tree_caption(fmt::format("{}: {}", lookup_text("tree.depth"), o.depth), false),
       tk::element(tk::slider(0, 12, shown_depth,
                              [](float v) {
                                // The slider works in floats while the message carries an unsigned
                                // depth. The value is raised to 0 before rounding, since a
                                // negative number would wrap to a huge depth in the cast; 3.6
                                // becomes 4.
                                return msg(m::TreeSetDepth{static_cast<std::uint32_t>(std::lround(std::max(v, 0.0f)))});
                              })
                       .step(1)
                       .width(tk::fill()))},
      2));
  view.push_back(tree_check("tree.horizontal", o.horizontal, [](bool on) { return Message(m::TreeToggleOrientation{on}); }));

  std::vector<tk::Element> cards;
  cards.push_back(tree_check("tree.portraits", o.portraits, [](bool on) { return Message(m::TreePortraitsToggled{on}); }));
  cards.push_back(tree_check("tree.occupation", o.occupation, [](bool on) { return Message(m::TreeOccupationToggled{on}); }));
  cards.push_back(tree_check("tree.birthplace", o.birthplace, [](bool on) { return Message(m::TreeBirthplaceToggled{on}); }));
  cards.push_back(tree_check("tree.show_all_spouses", o.show_all_spouses,
                             [](bool on) { return Message(m::TreeShowAllSpousesToggled{on}); }));
  cards.push_back(tree_check("tree.dim_dead_ends", o.dim_dead_ends,
                             [](bool on) { return Message(m::TreeDimDeadEndsToggled{on}); }));
  cards.push_back(tree_check("tree.show_relations", o.show_relations,
                             [](bool on) { return Message(m::TreeShowRelations{on}); }));
  // Colours and labels of relation lines matter only while the lines are shown, so their two
  // switches appear under that condition. Leaving them out changes no option: both come back with
  // their former values when relations are switched on again.
  if (o.show_relations)
    cards.push_back(tk::element(
        tk::container(tree_group({tree_check("tree.relation_colors", o.relation_colors,
                                             [](bool on) { return Message(m::TreeRelationColors{on}); }),
                                  tree_check("tree.relation_labels", o.relation_labels,
                                             [](bool on) { return Message(m::TreeRelationLabels{on}); })},
                                 6))
            .padding(tk::Padding(0, 0, 0, 12))));
  // The markers exclude each other, hence radios and not switches. The group sits in the cards
  // list because the marker is drawn on each card's corner.
  cards.push_back(tree_group(
      {tree_caption(lookup_text("tree.marker"), true),
       tree_radio("tree.marker_none", o.marker == TreeMarker::None, m::TreeSetMarker{TreeMarker::None}),
       tree_radio("tree.marker_sources", o.marker == TreeMarker::Sources, m::TreeSetMarker{TreeMarker::Sources}),
       tree_radio("tree.marker_brick", o.marker == TreeMarker::Brick, m::TreeSetMarker{TreeMarker::Brick}),
       tree_radio("tree.marker_descendants", o.marker == TreeMarker::Descendants,
                  m::TreeSetMarker{TreeMarker::Descendants})},
      4));

  std::vector<tk::Element> filters;
  // Both filter fields are given the same `open_combo`. It holds one id at most, so the surname
  // list and the tag list are never both the open one. The input ids must stay distinct for the
  // same reason that the combo ids do: they tell the two fields apart.
  filters.push_back(tree_filter_field(ComboId::TreeSurname, open_combo, "tree.surname", "tree-surname", o.surname_filter, surnames,
                                      [](std::string t) { return Message(m::TreeFilterSurname{std::move(t)}); }));
  filters.push_back(tree_filter_field(ComboId::TreeTag, open_combo, "tree.tag", "tree-tag", o.tag_filter, tags,
                                      [](std::string t) { return Message(m::TreeFilterTag{std::move(t)}); }));
  filters.push_back(tree_group(
      {tree_caption(lookup_text("tree.life"), true),
       tree_radio("tree.life_all", o.life_filter == LifeFilter::Everyone, m::TreeFilterLife{LifeFilter::Everyone}),
       tree_radio("tree.life_living", o.life_filter == LifeFilter::Living, m::TreeFilterLife{LifeFilter::Living}),
       tree_radio("tree.life_deceased", o.life_filter == LifeFilter::Deceased, m::TreeFilterLife{LifeFilter::Deceased})},
      4));

  // The three lists are moved into their cards and are spent after this statement, so any further
  // row has to be pushed before it.
  return tk::element(tk::column({tree_card("tree.view", std::move(view)), tree_card("tree.cards", std::move(cards)),
                                 tree_card("tree.filters", std::move(filters))})
                         .spacing(8)
                         .width(tk::fill()));
}

}  // namespace corvane::ui
