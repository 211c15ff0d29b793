// The query screen's small shared pieces: pick-list labels, operator
// choices, the pane wrapper and the sortable column header.
#include <algorithm>
#include <string>

#include "gui/app/messages/query.hpp"
#include "gui/app/messages/wrappers.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "gui/query/query_view.hpp"
#include "i18n/locale.hpp"
#include "query/store_codes.hpp"

namespace corvane::ui {

// The text key is the prefix plus the code query_sort_key_code returns, so each such code needs an
// entry of its own under "query.sort.".
std::string sort_key_label(QuerySortKey key) {
  return lookup_text("query.sort." + std::string(query_sort_key_code(key)));
}

std::string grouping_label(QueryGrouping grouping) {
  return lookup_text("query.group." + std::string(query_grouping_code(grouping)));
}

// A new ascending key has to be listed here, since the default gives every key not named the
// descending mark.
std::string_view sort_direction_mark(QuerySortKey key) {
  switch (key) {
    case QuerySortKey::LabelAsc:
    case QuerySortKey::YearAsc:
    case QuerySortKey::CountAsc:
    case QuerySortKey::LifespanAsc: return "\xE2\x96\xB2";
    default: return "\xE2\x96\xBC";
  }
}

std::string op_choice_label(OpChoice choice) { return query_op_phrase(choice.op, choice.negate); }

// Returns the choices and the index of the one the filter has now. If the field offers Contains
// and Has, the list is Contains, negated Contains, Has.
std::pair<std::vector<OpChoice>, std::size_t> op_choices_for(const Filter& filter) {
  std::vector<OpChoice> choices;
  for (const QueryOp op : query_ops_for(filter.field)) {
    choices.push_back({false, op});
    // Each of these three operators is followed at once by its negated twin; the others appear
    // only in their plain form.
    if (op == QueryOp::Contains || op == QueryOp::Equals || op == QueryOp::YearBetween) choices.push_back({true, op});
  }
  OpChoice current{filter.negate, filter.op};
  // A negated presence test reads as its opposite.
  if (current.negate && current.op == QueryOp::Has) current = {false, QueryOp::Lacks};
  else if (current.negate && current.op == QueryOp::Lacks) current = {false, QueryOp::Has};
  auto at = std::find(choices.begin(), choices.end(), current);
  // A filter may hold an operator its field doesn't offer. It is appended, so that the returned
  // index always points into the list.
  if (at == choices.end()) {
    choices.push_back(current);
    const std::size_t last = choices.size() - 1;
    return {std::move(choices), last};
  }
  const auto index = static_cast<std::size_t>(at - choices.begin());
  return {std::move(choices), index};
}

// query_screen_view puts every message of a pane through here, so that its handler learns which
// pane sent it.
Message query_pane_message_wrapper(std::size_t pane, Message message) {
  return m::QueryInPane{pane, Box<Message>(std::move(message))};
}

// The first key of a pair is what the first click on the header picks, the second what the next
// click picks. Names and years start ascending, lifespans and counts descending. Both count
// columns share one pair, so they are marked as sorted together.
std::optional<std::pair<QuerySortKey, QuerySortKey>> column_sort_keys(std::optional<QueryField> field) {
  if (!field) return std::pair{QuerySortKey::LabelAsc, QuerySortKey::LabelDesc};
  switch (*field) {
    case QueryField::BirthDate: return std::pair{QuerySortKey::YearAsc, QuerySortKey::YearDesc};
    case QueryField::Lifespan: return std::pair{QuerySortKey::LifespanDesc, QuerySortKey::LifespanAsc};
    case QueryField::UsesCount:
    case QueryField::CitationCount: return std::pair{QuerySortKey::CountDesc, QuerySortKey::CountAsc};
    default: return std::nullopt;
  }
}

tk::Element sort_header_button(std::string label, std::optional<QuerySortKey> first,
                               std::optional<QuerySortKey> second, QuerySortKey current) {
  const tk::Font bold = tk::Font::named("Inter", tk::Weight::Bold);
  // A column that does not sort has the sorting ones' padding, so that every
  // title of the row stands on one line and over its column's values.
  if (!first)
    return tk::element(
        tk::container(sized_text(std::move(label), 11).font(bold).style(muted_text_style)).padding(tk::Padding(3, 8)));
  const bool sorted = current == *first || (second && current == *second);
  tk::Text text = sorted ? sized_text(label + " " + std::string(sort_direction_mark(current)), 11).font(bold)
                         : sized_text(std::move(label), 11).font(bold).style(muted_text_style);
  // With the pair YearAsc and YearDesc, YearAsc leads to YearDesc; YearDesc, or another column's
  // key, leads to YearAsc.
  const QuerySortKey next = (current == *first && second) ? *second : *first;
  return tk::element(tk::button(std::move(text))
                         .padding(tk::Padding(3, 8))
                         .style(ghost_button_style)
                         .on_press(msg(m::QuerySort{next})));
}

}  // namespace corvane::ui
