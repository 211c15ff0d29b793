// The quick find: a search card near the top of the window over the main
// frame, listing up to twenty persons.
#include <algorithm>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/search.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/shell/root/root.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

constexpr std::size_t kShownResults = 20;

Message pick_message(const std::optional<std::string>& compare_source, const std::string& person) {
  if (compare_source) return m::OpenManualCompare{*compare_source, person};
  return m::GoToDetail{person};
}

std::string source_name(const std::vector<PersonListRow>& rows, const std::string& id) {
  for (const PersonListRow& row : rows)
    if (row.id == id) return row.display_name.empty() ? lookup_text("relation.unknown") : row.display_name;
  return lookup_text("relation.unknown");
}

// The highlighted row: the pill tinted with the accent. The plain pill's
// paper is nearly the card's own colour in the dark palette, which left the
// highlight unseen.
tk::ButtonStyle highlighted_row_style(const tk::Theme& theme, tk::Status status) {
  tk::ButtonStyle s = pill_button_style(theme, status);
  const tk::Color accent = theme.palette().primary;
  s.background = accent.with_alpha(0.2f);
  s.border.color = accent.with_alpha(0.75f);
  return s;
}

}  // namespace

tk::Element quick_find_layer(tk::Element frame, const App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws || !app.quick_find_query) return frame;
  const std::string& query = *app.quick_find_query;
  const std::optional<std::string>& source = app.compare_with;

  // One row more than shown, so that dropping the compare source still
  // leaves twenty; ids are unique, so at most one row goes.
  std::vector<const PersonListRow*> results = first_rows_by_search(ws->people_rows, query, kShownResults + 1);
  if (source)
    std::erase_if(results, [&](const PersonListRow* row) { return row->id == *source; });
  if (results.size() > kShownResults) results.resize(kShownResults);

  std::optional<std::size_t> highlighted;
  if (!results.empty())
    highlighted = static_cast<std::size_t>(std::min<std::uint64_t>(app.quick_find_index, results.size() - 1));

  std::vector<tk::Element> rows;
  if (results.empty() && !text::trim(query).empty())
    rows.push_back(tk::element(tk::text(lookup_text("list.no_match")).size(13).style(muted_text_style)));
  for (std::size_t i = 0; i < results.size(); ++i) {
    const bool lit = highlighted == i;
    rows.push_back(tk::element(tk::button(tk::text(name_with_life_span(*results[i])).size(14))
                                   .width(tk::fill())
                                   .padding(tk::Padding(5, 10))
                                   .style(lit ? highlighted_row_style : ghost_button_style)
                                   .on_press(msg(pick_message(source, results[i]->id)))));
  }

  std::vector<tk::Element> card;
  if (source)
    card.push_back(tk::element(
        tk::text(lookup_text_with_args("compare.with_prompt", {{"name", source_name(ws->people_rows, *source)}}))
            .size(12)));
  tk::TextInput input = padded_text_input(lookup_text("action.search"), query)
                            .on_input([](std::string text) { return msg(m::QuickFindChanged{std::move(text)}); })
                            .padding(8)
                            .id("quick_find_input");
  // Enter does what pressing the highlighted row does; without one, nothing.
  if (highlighted) input.on_submit(msg(pick_message(source, results[*highlighted]->id)));
  card.push_back(tk::element(std::move(input)));
  card.push_back(tk::element(
      tk::scrollable(tk::column(std::move(rows)).spacing(2)).height(tk::fixed(320)).id("quick_find_results")));

  // Opaque: a press on the card's own background must not reach the layer
  // beneath, which closes the quick find.
  tk::Element card_box = tk::element(tk::opaque(tk::container(tk::column(std::move(card)).spacing(8))
                                                    .padding(12)
                                                    .width(tk::fixed(460))
                                                    .style(menu_card_style)
                                                    .id("quick_find_card")));
  tk::Element placement = tk::element(
      tk::container(tk::column({tk::element(tk::Space(tk::shrink(), tk::fixed(80))), std::move(card_box)})
                        .align_x(tk::Alignment::Center))
          .width(tk::fill())
          .height(tk::fill())
          .center_x());
  tk::Element closer = tk::element(
      tk::mouse_area(tk::Space(tk::fill(), tk::fill())).on_press(msg(m::CloseQuickFind{})));
  return tk::element(tk::stack({std::move(frame), std::move(closer), std::move(placement)})
                         .width(tk::fill())
                         .height(tk::fill()));
}

}  // namespace corvane::ui
