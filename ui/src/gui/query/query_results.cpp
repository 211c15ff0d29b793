// The results table of a query pane: sortable headers, group headings and at
// most the pane's visible rows; only those rows become widgets.
#include <fmt/format.h>

#include <string>
#include <utility>

#include "gui/app/messages/query.hpp"
#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/query_styles.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/query/query_view.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "query/csv.hpp"

namespace corvane::ui {

namespace {

constexpr std::uint16_t kQueryNameShare = 3;
constexpr std::uint16_t kQueryCellShare = 2;

tk::Element query_share_cell(tk::Element content, std::uint16_t share) {
  return tk::element(tk::container(std::move(content)).width(tk::portion(share)));
}

Message query_row_message(QueryEntityKind entity, const QueryRow& row) {
  switch (entity) {
    case QueryEntityKind::People: return m::GoToDetail{row.id};
    case QueryEntityKind::Places:
      if (row.place_record) return m::ShowPlaceRecord{*row.place_record};
      return m::MapEditPlace{row.id};
    case QueryEntityKind::Sources: return m::ViewSource{row.id};
    case QueryEntityKind::Research: return m::OpenResearchNote{row.id};
  }
  return m::GoToDetail{row.id};
}

tk::Element query_value_cell(QueryField field, const std::string& text) {
  if (text.empty()) return tk::element(sized_text("\xE2\x80\x94", 12).style(muted_text_style));
  if (field == QueryField::Status) {
    const char* key = text == "solved" ? "research_log.solved" : text == "open" ? "research_log.open" : "research_log.abandoned";
    tk::Element dot = tk::element(tk::container(tk::Space(tk::fixed(8), tk::fixed(8)))
                                      .width(tk::fixed(8))
                                      .height(tk::fixed(8))
                                      .style([text](const tk::Theme& t) { return research_status_dot_style(t, text); }));
    return tk::element(tk::row({std::move(dot), tk::element(sized_text(lookup_text(key), 12))})
                           .spacing(4)
                           .align_y(tk::Alignment::Center));
  }
  return tk::element(sized_text(text, 12));
}

// A result is drawn by the query it was computed for: while the pane waits
// for the next one, its columns, groups and links stay as they were.
tk::Element query_result_row(const QueryResult& result, const QueryRow& row) {
  std::vector<tk::Element> name;
  name.push_back(tk::element(sized_text(row.label + life_span_suffix(row.birth, row.death), 12)));
  for (const QueryField field : row.missing) {
    name.push_back(tk::element(tk::container(tk::Space(tk::fixed(8), tk::fixed(8)))
                                   .width(tk::fixed(8))
                                   .height(tk::fixed(8))
                                   .style(danger_dot_style)));
    name.push_back(tk::element(sized_text(query_field_label(field), 11).style(muted_text_style)));
  }
  std::vector<tk::Element> cells;
  cells.push_back(query_share_cell(
      tk::element(tk::row(std::move(name)).spacing(4).align_y(tk::Alignment::Center)), kQueryNameShare));
  const auto& columns = result.columns;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    static const std::string kNoCell;
    const std::string& text = i < row.cells.size() ? row.cells[i] : kNoCell;
    cells.push_back(query_share_cell(query_value_cell(columns[i], text), kQueryCellShare));
  }
  return tk::element(tk::button(tk::row(std::move(cells)).spacing(6).width(tk::fill()))
                         .width(tk::fill())
                         .style(card_button_style)
                         .on_press(msg(query_row_message(result.entity, row))));
}

}  // namespace

tk::Element query_results_table(const QueryPane& pane, const QueryResult& result) {
  std::vector<tk::Element> header;
  {
    const auto keys = column_sort_keys(std::nullopt);
    header.push_back(query_share_cell(
        sort_header_button(lookup_text("query.col.name"), keys->first, keys->second, pane.query.sort), kQueryNameShare));
  }
  for (const QueryField field : result.columns) {
    const auto keys = column_sort_keys(field);
    header.push_back(query_share_cell(
        sort_header_button(query_field_label(field), keys ? std::optional(keys->first) : std::nullopt,
                           keys ? std::optional(keys->second) : std::nullopt, pane.query.sort),
        kQueryCellShare));
  }
  std::vector<tk::Element> table;
  table.push_back(tk::element(
      tk::column({tk::element(tk::row(std::move(header)).spacing(6).width(tk::fill())), thin_divider()})
          .spacing(2)
          .width(tk::fill())));

  std::uint64_t shown = 0;
  const std::uint64_t limit = pane.visible_rows;
  for (const QueryGroup& group : result.groups) {
    if (shown >= limit) break;
    if (result.group != QueryGrouping::None)
      table.push_back(tk::element(
          tk::row({tk::element(sized_text(query_group_label(result.group, group.key), 17)
                                   .font(tk::Font::named("Inter", tk::Weight::Bold))),
                   tk::element(sized_text(fmt::format("\xC2\xB7 {}", group.rows.size()), 12).style(muted_text_style))})
              .spacing(6)
              .align_y(tk::Alignment::Center)));
    for (const QueryRow& row : group.rows) {
      if (shown >= limit) break;
      table.push_back(query_result_row(result, row));
      ++shown;
    }
  }
  if (shown < result.total)
    table.push_back(tk::element(
        tk::button(sized_text(lookup_text_with_args("query.show_more", {{"n", fmt::format("{}", result.total - shown)}}), 13))
            .padding(tk::Padding(3, 8))
            .style(pill_button_style)
            .on_press(msg(m::QueryShowMore{}))));
  return tk::element(tk::column(std::move(table)).spacing(2).width(tk::fill()));
}

}  // namespace corvane::ui
