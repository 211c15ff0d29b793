/*
 * Splits the people rows into persons with unsaved edits and the rest, and draws both below the
 * search and its scope chips. partition_people_rows does the choosing and hands back pointers into
 * the caller's rows, so those rows must outlive its result. For a blank search in the recent scope
 * it tries a ready-made set of candidates before it ranks the rows itself. people_list_view then
 * limits how many rows become buttons and picks the card to show when there are none.
 */
#include "gui/shell/panels/people_list.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/panel.hpp"
#include "gui/kit/search.hpp"
#include "gui/kit/styles.hpp"
#include "gui/shell/panels/host.hpp"
#include "gui/state/derived.hpp"
#include "gui/state/edit_states.hpp"
#include "gui/state/recent_people.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/records.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

tk::Text small_muted(std::string content) {
  return tk::text(std::move(content)).size(12).line_height(tk::LineHeight::factor(1.3f)).style(muted_text_style);
}

// Returned by reference, hence the static: people_list_view can bind to it when the context has no
// edit states, and the partition never has to deal with null. no_tree serves the same end.
const std::map<std::string, EditState>& no_edit_states() {
  static const std::map<std::string, EditState> none;
  return none;
}

const FamilyTree& no_tree() {
  static const FamilyTree empty;
  return empty;
}

// Every second row is flagged, starting with the second: index 0 passes false, index 1 true.
// Counting restarts in each list, so the unsaved card and the main list each begin unflagged.
tk::Column person_rows(std::span<const PersonListRow* const> rows, const std::map<std::string, EditState>& marks) {
  std::vector<tk::Element> buttons;
  buttons.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    buttons.push_back(tk::element(person_row_button(marks, *rows[i], i % 2 == 1)));
  return tk::column(std::move(buttons)).width(tk::fill());
}

}  // namespace

std::vector<const PersonListRow*> most_recent_rows(std::span<const PersonListRow* const> rows, const FamilyTree& tree,
                                                   std::size_t count) {
  std::vector<const PersonListRow*> out;
  // The positions index into `rows` and arrive in recency order, so copying the pointers one by
  // one keeps that order.
  for (std::uint32_t i : most_recent_positions(rows.size(), rows.data(), tree, count)) out.push_back(rows[i]);
  return out;
}

// Works in up to four steps: the ready-made recent rows, the search, the split by edit state, and
// the cut to the most recent. With `recent` or `found` null the result comes from the plain filter
// and ranking.
PeoplePartition partition_people_rows(std::span<const PersonListRow> rows, std::string_view search, ListScope scope,
                                      const std::map<std::string, EditState>& edit_states, const FamilyTree& tree,
                                      const RecentPeopleRows* recent, PeopleSearchMatches* found) {
  PeoplePartition out;
  const std::string_view trimmed = corvane::text::trim(search);
  // Trimming makes a search of spaces count as blank. Typed text switches the recent cut off even
  // in the recent scope, so a search for "ann" returns all matches in row order, not just those
  // among the latest 20.
  out.recent = trimmed.empty() && scope == ListScope::Recent;
  // The candidates chosen with the rows spare a lookup per person; they
  // serve while enough of them have no open edit form.
  const auto chosen_recent = [&]() -> std::optional<std::vector<const PersonListRow*>> {
    // The positions mean something only for the rows and tree they were made from; against other
    // rows they could name the wrong persons or run past the end.
    if (!recent || !recent->holds_for(rows, tree)) return std::nullopt;
    std::vector<const PersonListRow*> chosen;
    for (std::uint32_t i : recent->positions) {
      if (chosen.size() == kRecentPeopleCount) break;
      // Persons being edited belong in the unsaved list, so they are passed over here. Of 25
      // candidates with 5 edited, 20 remain and are enough; with 6 edited, 19 remain.
      if (!edit_states.contains(rows[i].id)) chosen.push_back(&rows[i]);
    }
    // A short list is accepted only if the candidates are marked complete. Otherwise a person
    // outside them could belong in the gap, and the caller has to rank the rows itself.
    if (chosen.size() == kRecentPeopleCount || recent->complete) return chosen;
    return std::nullopt;
  };
  // Without open edits the unsaved list is empty anyway, so the pass over all the rows can be
  // skipped.
  if (out.recent && edit_states.empty()) {
    if (auto chosen = chosen_recent()) {
      out.main = std::move(*chosen);
      return out;
    }
  }
  std::vector<const PersonListRow*> matches;
  // The match finder is asked only for a non-blank search; its positions refer to the same `rows`
  // that were passed in.
  if (trimmed.empty() || !found) {
    matches = filter_rows_by_search(rows, trimmed);
  } else {
    const std::vector<std::uint32_t>& positions = found->positions(rows, trimmed);
    matches.reserve(positions.size());
    for (std::uint32_t i : positions) matches.push_back(&rows[i]);
  }
  if (edit_states.empty()) {
    out.main = std::move(matches);
  } else {
    out.main.reserve(matches.size());
    // The choice yields a reference to one of the two vectors, so each match lands in exactly one
    // of them and row order is kept in both.
    for (const PersonListRow* row : matches) (edit_states.contains(row->id) ? out.unsaved : out.main).push_back(row);
  }
  if (!out.recent || out.main.empty()) return out;
  // Tried again after the split, now that the unsaved list is filled. The candidates leave out
  // edited persons themselves, so the two lists cannot overlap.
  if (auto chosen = chosen_recent()) {
    out.main = std::move(*chosen);
    return out;
  }
  // The result is a new vector, complete before it replaces the one being read.
  out.main = most_recent_rows(out.main, tree, kRecentPeopleCount);
  return out;
}

tk::Element people_list_view(const ShellViewContext& context) {
  const auto& marks = context.edit_states ? *context.edit_states : no_edit_states();
  const FamilyTree& tree = context.tree ? *context.tree : no_tree();
  const std::span<const PersonListRow> rows = context.people_rows;
  PeoplePartition parts =
      partition_people_rows(rows, context.people_search, context.people_scope, marks, tree, context.recent_people,
                            context.people_matches);

  std::vector<tk::Element> items;
  // Counts all the people, whatever the search or scope leaves visible below.
  items.push_back(panel_list_entry(lookup_text("action.new_person"),
                                   small_muted(lookup_plural_text("count.people", rows.size())), m::NewPerson{}));

  tk::TextInput search = padded_text_input(lookup_text("action.search"), std::string(context.people_search))
                             .on_input([](std::string typed) { return msg(people_search_input(std::move(typed))); });
  const bool recent_scope = context.people_scope == ListScope::Recent;
  tk::Row chips = tk::row({chip_button(lookup_text("frame.scope_recent"), recent_scope ? 1 : 0,
                                       m::PeopleScope{ListScope::Recent}),
                           chip_button(lookup_text("frame.scope_all"), recent_scope ? 0 : 1,
                                       m::PeopleScope{ListScope::All})})
                      .spacing(4);
  items.push_back(icon_titled_card_single("filters", lookup_text("frame.filters"),
                                          tk::element(tk::column({std::move(search), std::move(chips)}).spacing(6))));

  // Holds only edited persons who match the search. The row cap does not apply here; instead the
  // card stops growing at kUnsavedCardHeight and scrolls.
  if (!parts.unsaved.empty()) {
    tk::Column unsaved_rows = person_rows(parts.unsaved, marks).spacing(2);
    tk::ScrollArea scroll = tk::scrollable(std::move(unsaved_rows)).width(tk::fill()).bar_width(10).scroller_width(10);
    tk::Column card =
        tk::column({icon_title_row("people", lookup_text_with_args("list.unsaved",
                                                                   {{"n", format_count(parts.unsaved.size())}})),
                    tk::container(std::move(scroll)).width(tk::fill()).max_height(kUnsavedCardHeight)})
            .spacing(6);
    items.push_back(tk::element(tk::container(std::move(card)).padding(12).style(card_style).width(tk::fill())));
  }

  // Having no people at all is told apart from a search without results: the first case offers a
  // way to the home screen, the second only says that nothing matches.
  if (rows.empty()) {
    items.push_back(panel_section_card("people", lookup_text("list.no_people_yet"),
                                       std::pair<std::string, Message>{lookup_text("first_steps.go"), m::GoHome{}}));
  } else if (parts.main.empty()) {
    items.push_back(panel_section_card("people", lookup_text("list.no_match"), std::nullopt));
  } else {
    // Limits the number of widgets built per frame. With 1000 matches, 250 rows are drawn and the
    // hint gives the full 1000; with exactly 250 there is no hint.
    const std::size_t shown = std::min(parts.main.size(), kPeopleRowCap);
    tk::Column list = person_rows(std::span(parts.main).first(shown), marks);
    if (parts.main.size() > kPeopleRowCap)
      list.push(small_muted(lookup_text_with_args("list.total_hint", {{"n", format_count(parts.main.size())}})));
    items.push_back(panel_list_frame("people", lookup_text(parts.recent ? "frame.recent_title" : "list.all"),
                                     std::move(list), true));
  }
  items.push_back(tk::element(deep_search_link(QueryEntityKind::People)));
  return tk::element(tk::column(std::move(items)).spacing(8).width(tk::fill()).height(tk::fill()));
}

}  // namespace corvane::ui
