// A query pane and the screen of one or two panes.
#include "gui/query/query_view.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "gui/app/messages/query.hpp"
#include "gui/app/messages/wrappers.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/query_styles.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "query/csv.hpp"
#include "query/presets.hpp"
#include "query/store_codes.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

// The order here is the order of the entity chips in the filters card.
constexpr std::array<QueryEntityKind, 4> kQueryEntities{QueryEntityKind::People, QueryEntityKind::Places,
                                                        QueryEntityKind::Sources, QueryEntityKind::Research};

// Without a message the button gets no press handler, which is how query_view shows an export that
// isn't possible.
tk::Button query_pill(std::string label, std::optional<Message> message,
                      tk::ButtonStyle (*style)(const tk::Theme&, tk::Status) = pill_button_style) {
  tk::Button b = tk::button(sized_text(std::move(label), 13)).padding(tk::Padding(3, 8)).style(style);
  if (message) b = std::move(b).on_press(msg(std::move(*message)));
  return b;
}

tk::Button selectable_query_chip(std::string label, bool selected, Message message) {
  return tk::button(sized_text(std::move(label), 13))
      .padding(tk::Padding(3, 8))
      .style([selected](const tk::Theme& t, tk::Status s) { return selectable_pill_style(t, s, selected ? 1 : 0); })
      .on_press(msg(std::move(message)));
}

tk::Element muted_query_text(std::string text, float size = 13) {
  return tk::element(sized_text(std::move(text), size).style(muted_text_style));
}

// A card whose header folds its body away.
tk::Element collapsible_query_card(std::string_view icon, std::string title, bool collapsed, Message toggle,
                                   tk::Element body) {
  tk::Element header = tk::element(
      tk::button(tk::row({icon_title_row(icon, std::move(title)), tk::element(tk::horizontal_space()),
                          muted_query_text(collapsed ? "\xE2\x96\xB8" : "\xE2\x96\xBE", 12)})
                     .align_y(tk::Alignment::Center)
                     .width(tk::fill()))
          .width(tk::fill())
          .style(ghost_button_style)
          .on_press(msg(std::move(toggle))));
  std::vector<tk::Element> parts;
  parts.push_back(std::move(header));
  // The caller has already built the body, so folding the card hides it but doesn't save the work
  // of building it.
  if (!collapsed) parts.push_back(std::move(body));
  return tk::element(
      tk::container(tk::column(std::move(parts)).spacing(6).width(tk::fill())).padding(12).width(tk::fill()).style(card_style));
}

// Lists the presets, then the saved queries with the field for saving the current one. Nothing is
// changed here; each control only sends a message, and the next draw shows the outcome from the
// pane.
tk::Element queries_body(const QueryPane& pane) {
  std::vector<tk::Element> presets;
  for (const QueryPresetEntry& entry : QUERY_PRESETS)
    presets.push_back(tk::element(selectable_query_chip(lookup_text(entry.label_key), pane.preset == entry.id,
                                                        m::QueryPreset{entry.id})));
  std::vector<tk::Element> saved_part;
  saved_part.push_back(muted_query_text(lookup_text("query.saved_title")));
  // Without saved queries the row of chips is left out, so that no empty line and its spacing
  // remain; the title and the save field stay.
  if (!pane.saved.empty()) {
    std::vector<tk::Element> chips;
    // Loading names a saved query by its place in the list, deleting below by its name.
    for (std::size_t i = 0; i < pane.saved.size(); ++i)
      chips.push_back(tk::element(selectable_query_chip(pane.saved[i].name, pane.loaded_saved == i, m::QueryLoadSaved{i})));
    saved_part.push_back(tk::element(tk::wrapping_row(std::move(chips)).spacing(6).line_spacing(6).width(tk::fill())));
  }
  // A name made only of spaces counts as empty and leaves the save button without a press handler.
  const bool can_save = !text::trim(pane.save_name).empty();
  tk::Button save = tk::button(sized_text(lookup_text("query.save"), 13)).padding(tk::Padding(6, 12)).style(primary_pill_style);
  if (can_save) save = std::move(save).on_press(msg(m::QuerySaveCurrent{}));
  saved_part.push_back(tk::element(
      tk::row({tk::element(padded_text_input(lookup_text("query.save_placeholder"), pane.save_name)
                               .on_input([](std::string t) { return msg(m::QuerySaveName{std::move(t)}); })
                               .width(tk::fixed(240))),
               tk::element(std::move(save))})
          .spacing(4)
          .align_y(tk::Alignment::Center)));
  // The stored index may lie past the end of the list, so it is checked before the name is read.
  // The chips above only compare with it and need no such test.
  if (pane.loaded_saved && *pane.loaded_saved < pane.saved.size()) {
    const std::string& name = pane.saved[*pane.loaded_saved].name;
    saved_part.push_back(tk::element(query_pill(lookup_text_with_args("query.delete_saved", {{"name", name}}),
                                                Message(m::QueryDeleteSaved{name}), danger_pill_style)));
  }
  // The text of a failed save is shown below the controls, as the pane holds it.
  if (pane.save_error)
    saved_part.push_back(tk::element(sized_text(*pane.save_error, 12).style(danger_text_style)));
  return tk::element(
      tk::column({tk::element(tk::column({muted_query_text(lookup_text("query.presets_title")),
                                          tk::element(tk::wrapping_row(std::move(presets)).spacing(4).line_spacing(4).width(tk::fill()))})
                                  .spacing(6)
                                  .width(tk::fill())),
                  tk::element(tk::column(std::move(saved_part)).spacing(6).width(tk::fill()))})
          .spacing(14)
          .width(tk::fill()));
}

// Shows the filter as lines of text, one for each line pane_expression_lines returns, with its
// connector in bold before it where it has one.
tk::Element expression_box(const FilterGroup& root) {
  std::vector<tk::Element> lines;
  for (const ExpressionLine& line : pane_expression_lines(root)) {
    std::vector<tk::Element> parts;
    // A line without a connector, such as the one for an empty filter, shows its text alone.
    if (line.connector)
      parts.push_back(tk::element(sized_text(lookup_text(*line.connector == Conjunction::All ? "query.conn_and" : "query.conn_or"), 12)
                                      .font(tk::Font::named("Inter", tk::Weight::Bold))
                                      .style(primary_text_style)));
    parts.push_back(tk::element(sized_text(line.text, 12)));
    // Each level of nesting moves a line in by 16, so one at depth 2 starts at 32.
    lines.push_back(tk::element(
        tk::row(std::move(parts)).spacing(4).padding(tk::Padding(0, 0, 0, 16.0f * static_cast<float>(line.depth)))));
  }
  // The label stands left of the lines: one line less in every pane.
  tk::Element label = tk::element(
      tk::container(muted_query_text(lookup_text("query.expression_label"), 11)).padding(tk::Padding(1, 0, 0, 0)));
  tk::Element body = tk::element(tk::column(std::move(lines)).spacing(2).width(tk::fill()));
  return tk::element(tk::container(tk::row({std::move(label), std::move(body)}).spacing(10).width(tk::fill()))
                         .padding(8)
                         .width(tk::fill())
                         .style(group_card_style));
}

// Builds a pick list for any list of values: label turns a value into its text and make turns the
// picked one into a message. The list itself works with positions, so labels and values must keep
// the same order.
template <class T, class Label, class Make>
tk::Element query_choice_pick(std::span<const T> options, T current, Label label, Make make) {
  std::vector<std::string> labels;
  // Stays empty when the current value isn't among the options, and the list then opens with
  // nothing selected.
  std::optional<std::size_t> selected;
  // The options are copied because the callback runs long after this call, when the span's storage
  // may be gone.
  std::vector<T> values(options.begin(), options.end());
  for (std::size_t i = 0; i < values.size(); ++i) {
    labels.push_back(label(values[i]));
    if (values[i] == current) selected = i;
  }
  return tk::element(tk::pick_list(std::move(labels), selected,
                                   [values, make](std::size_t i) { return msg(make(values.at(i))); })
                         .text_size(13)
                         .padding(tk::Padding(5, 10)));
}

// Everything here is read from the pane's query, not from its result, so the controls show a
// change at once, even while the table still shows the previous answer.
tk::Element filters_body(const QueryPane& pane, const VaultTermIndex* pick_lists) {
  const SavedQuery& q = pane.query;
  std::vector<tk::Element> chips;
  for (const QueryEntityKind kind : kQueryEntities) {
    const bool selected = kind == q.entity;
    tk::Button chip = tk::button(sized_text(lookup_text("query.entity." + std::string(query_entity_kind_code(kind))), 13))
                          .padding(tk::Padding(3, 8))
                          .style([selected](const tk::Theme& t, tk::Status s) { return entity_chip_style(t, s, selected); });
    // The chip of the current entity gets no press handler, so a click on it can't send the same
    // choice again.
    if (!selected) chip = std::move(chip).on_press(msg(m::QueryEntity{kind}));
    chips.push_back(tk::element(std::move(chip)));
  }
  // What is listed, its order and its grouping share one line, labels
  // beside their lists, so that the results start high in a small window;
  // a narrow pane wraps them onto further lines.
  tk::Element sort = tk::element(
      tk::row({tk::element(sized_text(lookup_text("query.sort_label"), 13)),
               query_choice_pick<QuerySortKey>(query_sort_keys_for(q.entity), q.sort, sort_key_label,
                                               [](QuerySortKey k) { return Message(m::QuerySort{k}); })})
          .spacing(6)
          .align_y(tk::Alignment::Center));
  // The groupings on offer, like the sort keys above, depend on the entity, so another entity
  // brings another list.
  tk::Element group = tk::element(
      tk::row({tk::element(sized_text(lookup_text("query.group_label"), 13)),
               query_choice_pick<QueryGrouping>(query_groupings_for(q.entity), q.group, grouping_label,
                                                [](QueryGrouping g) { return Message(m::QueryGroupBy{g}); })})
          .spacing(6)
          .align_y(tk::Alignment::Center));
  tk::Element toolbar = tk::element(
      tk::wrapping_row({tk::element(tk::wrapping_row(std::move(chips)).spacing(4).line_spacing(4).width(tk::shrink())),
                        std::move(sort), std::move(group)})
          .spacing(20)
          .line_spacing(8)
          .align_y(tk::Alignment::Center)
          .width(tk::fill()));
  // The condition builder and the expression box read the same root, so the text always matches
  // the conditions being edited.
  return tk::element(tk::column({std::move(toolbar), condition_builder_view(q.root, {}, q.entity, pick_lists, true),
                                 expression_box(q.root)})
                         .spacing(10)
                         .width(tk::fill()));
}

// Shows the query's columns, each as a pill that removes it, and a list for adding one. The table
// takes its columns from the result, so a column added here can show as a pill before it has
// values.
tk::Element columns_row(const QueryPane& pane) {
  const SavedQuery& q = pane.query;
  std::vector<tk::Element> parts;
  parts.push_back(muted_query_text(lookup_text("query.columns_label")));
  // The message carries the position and not the field, so it fits only the column list this row
  // was built from.
  for (std::size_t i = 0; i < q.columns.size(); ++i)
    parts.push_back(tk::element(tk::button(tk::row({tk::element(sized_text(query_field_label(q.columns[i]), 11)),
                                                    tk::element(sized_text("\xE2\x9C\x95", 11))})
                                               .spacing(2))
                                    .padding(tk::Padding(3, 8))
                                    .style(pill_button_style)
                                    .on_press(msg(m::QueryRemoveColumn{i}))));
  // Only fields not yet used as columns are offered, which keeps this list from adding one twice.
  std::vector<QueryField> candidates;
  for (const QueryField f : query_fields_for(q.entity))
    if (std::find(q.columns.begin(), q.columns.end(), f) == q.columns.end()) candidates.push_back(f);
  // Once every field is in use there is nothing to offer, and the pick list is left out.
  if (!candidates.empty()) {
    std::vector<std::string> labels;
    for (const QueryField f : candidates) labels.push_back(query_field_label(f));
    // The callback needs its own copy of the candidates, since the index counts within the
    // shortened list. If the first of three fields is already a column, index 0 means the second
    // field. Nothing is ever selected, so the placeholder stays in view.
    parts.push_back(tk::element(tk::pick_list(std::move(labels), std::nullopt,
                                              [candidates](std::size_t i) { return msg(m::QueryAddColumn{candidates.at(i)}); })
                                    .placeholder(lookup_text("query.add_column"))
                                    .text_size(13)
                                    .width(tk::fixed(170))
                                    .padding(tk::Padding(5, 10))));
  }
  return tk::element(tk::wrapping_row(std::move(parts)).spacing(4).line_spacing(4).align_y(tk::Alignment::Center).width(tk::fill()));
}

// Mixes two sources on purpose: the icon and the column pills follow the query as it is now, while
// the count and the table follow the last result.
tk::Element results_card(const QueryPane& pane) {
  // Static, so that the reference below stays valid when the pane has no result.
  static const QueryResult kNoResult;
  // The result can be missing at two levels, and both are tested before both are opened. Missing
  // at either one, it reads as an empty result.
  const QueryResult& result = pane.job.result && *pane.job.result ? **pane.job.result : kNoResult;
  // The pane's limit can exceed what was found: with a limit of 250 and 14 matches the heading
  // counts 14 of 14.
  const std::uint64_t shown = std::min<std::uint64_t>(pane.visible_rows, result.total);
  // The count stands in the card's heading, beside the title.
  tk::Element heading = tk::element(
      tk::row({icon_title_row(query_entity_kind_code(pane.query.entity), lookup_text("query.results_title")),
               tk::element(sized_text(lookup_text_with_args("query.results", {{"shown", fmt::format("{}", shown)},
                                                                              {"total", fmt::format("{}", result.total)}}),
                                      13)
                               .style(muted_text_style)
                               .width(tk::fill()))})
          .spacing(12)
          .align_y(tk::Alignment::Center)
          .width(tk::fill()));
  std::vector<tk::Element> body;
  body.push_back(std::move(heading));
  body.push_back(columns_row(pane));
  // Without matches a sentence takes the place of the whole table, headers included; the column
  // pills above stay usable.
  if (result.total > 0) body.push_back(query_results_table(pane, result));
  else body.push_back(tk::element(sized_text(lookup_text("query.empty"), 13)));
  return tk::element(
      tk::container(tk::column(std::move(body)).spacing(8).width(tk::fill())).padding(12).width(tk::fill()).style(card_style));
}

}  // namespace

// Turns a filter into the lines expression_box shows. The result is never empty for an empty or
// negated root, so there is a line to show even before a condition is set.
std::vector<ExpressionLine> pane_expression_lines(const FilterGroup& root) {
  // A negated root without children must not end here, or its negation would be left out of the
  // text.
  if (root.children.empty() && !root.negate) return {ExpressionLine{lookup_text("query.expr_empty"), std::nullopt, 0}};
  std::vector<ExpressionLine> lines = query_expression_lines(root, 0, std::nullopt);
  // The negation of the root spans all lines: it opens in front of the first and closes after the
  // last. Two lines A and B become "not (A" and "B)", with the translated word in front.
  if (root.negate) {
    // Without this line, front and back would be called on an empty list, which is undefined. A
    // single line takes both the opening and the closing part.
    if (lines.empty()) lines.push_back(ExpressionLine{lookup_text("query.expr_empty"), std::nullopt, 0});
    lines.front().text = lookup_text("query.expr_not") + " (" + lines.front().text;
    lines.back().text += ")";
  }
  return lines;
}

// Builds one pane from top to bottom: header, saved queries if unfolded, filters, results. It
// knows the number of panes but not its own index; query_screen_view adds that to the messages.
tk::Element query_view(const QueryPane& pane, const VaultTermIndex* pick_lists, std::size_t pane_count) {
  // Tests both levels of the result before reading its total, in the same way as results_card.
  const bool has_rows = pane.job.result && *pane.job.result && (*pane.job.result)->total > 0;
  // Rows alone aren't enough: the pane must also report its result as ready, or the export pill
  // gets no message.
  const bool can_export = pane.result_ready() && has_rows;
  // A single pane offers to add a second. With more than one the same spot holds the closing
  // button, so this header can't add a third.
  tk::Element pane_button =
      pane_count <= 1 ? tk::element(query_pill(lookup_text("query.split"), Message(m::QueryAddPane{})))
                      : tk::element(query_pill("\xE2\x9C\x95", Message(m::QueryClosePane{}), danger_pill_style));
  // The presets and saved queries fold into a pill of the header: folded,
  // they take no line of their own above the filters and the results.
  tk::Element queries_toggle = tk::element(
      tk::button(tk::row({tk::element(sized_text(lookup_text("query.queries_title"), 13)),
                          tk::element(sized_text(pane.queries_collapsed ? "\xE2\x96\xB8" : "\xE2\x96\xBE", 12))})
                     .spacing(6)
                     .align_y(tk::Alignment::Center))
          .padding(tk::Padding(3, 8))
          .style([unfolded = !pane.queries_collapsed](const tk::Theme& t, tk::Status s) {
            return selectable_pill_style(t, s, unfolded ? 1 : 0);
          })
          .on_press(msg(m::QueryToggleQueries{})));
  tk::Element header = tk::element(
      tk::row({tk::element(tk::text(lookup_text("query.title"))
                               .size(24)
                               .font(tk::Font::named("Inter", tk::Weight::Bold))
                               .width(tk::fill())),
               std::move(queries_toggle), std::move(pane_button),
               tk::element(query_pill(lookup_text("query.export_csv"),
                                      can_export ? std::optional<Message>(m::QueryExportCsv{}) : std::nullopt))})
          .spacing(12)
          .align_y(tk::Alignment::Center)
          .width(tk::fill()));
  std::vector<tk::Element> parts;
  parts.push_back(std::move(header));
  // Built only when unfolded, unlike the filters, whose body is built on every draw and then
  // dropped if its card is folded.
  if (!pane.queries_collapsed)
    parts.push_back(tk::element(tk::container(queries_body(pane)).padding(12).width(tk::fill()).style(card_style)));
  parts.push_back(collapsible_query_card("filters", lookup_text("query.filters_title"), pane.filters_collapsed,
                                         m::QueryToggleFilters{}, filters_body(pane, pick_lists)));
  parts.push_back(results_card(pane));
  tk::Element column = tk::element(
      tk::column(std::move(parts))
          .spacing(14)
          .padding(14)
          .width(tk::fill()));
  // The scrolling is inside the pane, header included, so two panes side by side scroll
  // independently.
  return tk::element(tk::scrollable(std::move(column)).bar_width(10).scroller_width(10).width(tk::fill()).height(tk::fill()));
}

// Sets the panes side by side. They share the pick lists, while query, result and folding belong
// to each pane alone.
tk::Element query_screen_view(const QueryScreen& screen, const VaultTermIndex* pick_lists) {
  std::vector<tk::Element> panes;
  for (std::size_t i = 0; i < screen.panes.size(); ++i) {
    // The messages query_view creates don't say which pane they come from. The mapping wraps each
    // one with the index, copied into the function because the loop variable is gone when a
    // message arrives. Without it, two panes' messages would look the same.
    tk::Element pane = tk::map<Message>(query_view(screen.panes[i], pick_lists, screen.panes.size()),
                                        [i](Message message) { return msg(query_pane_message_wrapper(i, std::move(message))); });
    // Equal portions give every pane the same width, however many there are.
    panes.push_back(tk::element(
        tk::container(std::move(pane)).padding(12).style(card_style).width(tk::portion(1)).height(tk::fill())));
  }
  return tk::element(tk::row(std::move(panes)).spacing(12).padding(8).width(tk::fill()).height(tk::fill()));
}

}  // namespace corvane::ui
