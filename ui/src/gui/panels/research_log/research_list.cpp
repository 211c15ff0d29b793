/*
 * Draws the research log's panel: the editor while there is a draft, else the page of the open
 * question, else the filtered list. The list is built in three steps that are each kept between
 * frames: an index of folded texts and sort orders per graph revision, a selection per index,
 * search and status, and the drawn rows per view and language. A change in an earlier step
 * replaces the later ones. Index and selection point at notes inside the tree and own none of
 * them, so they hold only as long as that revision of the tree does.
 */
#include "gui/panels/research_log/research_list.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "dates/display.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/query.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/panel.hpp"
#include "gui/kit/panel_page.hpp"
#include "gui/kit/styles.hpp"
#include "gui/panels/sources.hpp"
#include "gui/panels/sources/source_list.hpp"
#include "i18n/folding.hpp"
#include "i18n/locale.hpp"
#include "i18n/locale_generation.hpp"
#include "i18n/search_key.hpp"
#include "i18n/text_args.hpp"
#include "model/labels.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

tk::Text research_muted(std::string content, float size) {
  return sized_text(std::move(content), size).style(muted_text_style);
}

// Text of nothing but whitespace counts as blank, as does an absent optional in the overload
// below. Callers rely on this before they dereference an optional text.
bool research_blank(const std::string& text) { return !trimmed_nonempty(text).has_value(); }
bool research_blank(const std::optional<std::string>& text) { return !text || research_blank(*text); }

std::string research_title_of(const ResearchNote& note) {
  return research_blank(note.title) ? lookup_text("research_log.untitled") : note.title;
}

// A box of 8 by 8 that becomes a disc through the corner radius of 4 in research_status_dot_style;
// a new size needs half of it as the radius. The style is worked out from the theme at drawing
// time, so the callback captures the status by value.
tk::Element research_status_dot(ResearchStatus status) {
  return tk::element(tk::container(tk::Space(tk::fixed(8), tk::fixed(8)))
                         .width(tk::fixed(8))
                         .height(tk::fixed(8))
                         .style([status](const tk::Theme& theme) { return research_status_dot_style(theme, status); }));
}

// `position` is the row's place among the rows drawn, not its place in the index. Odd places get
// the stripe, so passing an index position would break the alternation wherever a filter leaves
// notes out.
tk::Element research_row(const ResearchNote& note, std::size_t position) {
  std::vector<tk::Element> lines;
  lines.push_back(tk::element(
      tk::row({research_status_dot(note.status), tk::element(sized_text(research_title_of(note), 14))})
          .spacing(6)
          .align_y(tk::Alignment::Center)));
  if (!research_blank(note.question)) lines.push_back(tk::element(research_muted(note.question, 11)));
  lines.push_back(tk::element(research_muted(lookup_plural_text("research_log.steps", note.log.size()), 11)));
  return tk::element(tk::button(tk::column(std::move(lines)).spacing(1))
                         .padding(tk::Padding(5, 10))
                         .width(tk::fill())
                         .style(position % 2 == 1 ? zebra_row_style : soft_tinted_style)
                         .on_press(msg(m::OpenResearchNote{note.id})));
}

tk::Element research_chip(std::string label, bool selected, Message message) {
  return tk::element(chip_button(std::move(label), selected ? 1 : 0, std::move(message)));
}

// What the list reads of every question, folded once: kept per graph
// revision by the window instead of folding every title on every frame.
struct ResearchListFacts {
  const ResearchNote* note;
  std::string haystack;  // the folded title, then the folded question
};
// Both orders over the same notes. The recent one holds positions instead of pointers, so that a
// position can also be looked up in the selection's `passes`.
struct ResearchListIndex {
  std::vector<ResearchListFacts> by_status_title;  // stable in status, folded-title order
  std::vector<std::size_t> by_recency;             // positions in by_status_title, newest first
};

// Folds each text once, sorts by status and title, then sorts positions by file time. The steps
// depend on this order: the times and the positions refer to places in the sorted `keyed`, so a
// later reordering of it would make them name the wrong notes.
ResearchListIndex build_research_list_index(const FamilyTree& tree) {
  ResearchListIndex index;
  struct Keyed {
    ResearchListFacts facts;
    std::string folded_title;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(tree.research_notes.size());
  for (const auto& [id, note] : tree.research_notes) {
    std::string folded = strip_diacritics(note.title);
    // Braced initialisers are evaluated from left to right, so the haystack is joined from
    // `folded` before the last one moves it away. With the members the other way round the
    // haystack would lose its title.
    keyed.push_back(Keyed{{&note, folded + "\n" + strip_diacritics(note.question)}, std::move(folded)});
  }
  // Statuses follow their enum order. Notes equal in status and folded title keep the order in
  // which the tree's map yields them.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.facts.note->status != b.facts.note->status) return a.facts.note->status < b.facts.note->status;
    return a.folded_title < b.folded_title;
  });
  // By position in `keyed`; a note without an entry in research_mtimes keeps an empty time.
  std::vector<std::optional<FileTime>> times(keyed.size());
  for (std::size_t i = 0; i < keyed.size(); ++i)
    if (auto t = tree.research_mtimes.find(keyed[i].facts.note->id); t != tree.research_mtimes.end()) times[i] = t->second;
  index.by_recency.resize(keyed.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) index.by_recency[i] = i;
  // Notes with a time come before those without, then newer before older, then by folded title. If
  // position 0 has no time, 1 has time 10 and 2 has time 20, the result is 2, 1, 0. Notes still
  // tied keep their status order, since the positions start out ascending.
  std::stable_sort(index.by_recency.begin(), index.by_recency.end(), [&](std::size_t a, std::size_t b) {
    if (times[a].has_value() != times[b].has_value()) return times[a].has_value();
    if (times[a] && *times[a] != *times[b]) return *times[a] > *times[b];
    return keyed[a].folded_title < keyed[b].folded_title;
  });
  index.by_status_title.reserve(keyed.size());
  // Moves the facts out in unchanged order, so the positions in by_recency fit by_status_title as
  // well. It has to follow the sorts, which read the notes through these facts and the titles
  // beside them.
  for (Keyed& k : keyed) index.by_status_title.push_back(std::move(k.facts));
  return index;
}

// Keeps one index, for the last tree and revision asked for; two trees asked for in turn would
// rebuild it at every call. The tree's address is only compared. A change to the notes or their
// file times must come with a new revision, or the old index is returned with its old texts and
// pointers.
std::shared_ptr<const ResearchListIndex> kept_research_list_index(const FamilyTree& tree, Revision data) {
  struct Kept {
    const FamilyTree* tree = nullptr;
    Revision data = 0;
    std::shared_ptr<const ResearchListIndex> index;
  };
  static Kept kept;
  if (!kept.index || kept.tree != &tree || kept.data != data)
    kept = Kept{&tree, data, std::make_shared<const ResearchListIndex>(build_research_list_index(tree))};
  return kept.index;
}

// The questions the filters pick, in status and title order: kept by the
// window for one index and one search and status, instead of walking every
// question on every frame.
struct ResearchListSelection {
  std::vector<char> passes;  // by position in by_status_title
  std::vector<const ResearchNote*> selected;
  // The list's rows as last drawn, for the recent view or the whole list,
  // in the language they were written in: the widgets are immutable, so the
  // next frame draws the same ones instead of building 250 rows again.
  struct Rows {
    bool recent = false;
    std::uint64_t locale = 0;
    std::string language;  // a thread's override does not change the generation
    std::vector<tk::Element> rows;
  };
  // Mutable because the selection is shared as const while research_list_view fills in the rows
  // when it first draws them.
  mutable std::optional<Rows> rows;
};

// A note has to pass both the status filter and the search; a missing filter or a search without
// words lets it through. With three notes of which the second alone is solved, the filter Solved
// gives passes {0, 1, 0} and one selected note.
ResearchListSelection select_research(const ResearchListIndex& index, const ResearchLogState& state) {
  const SearchKey key(state.search);
  ResearchListSelection out;
  out.passes.assign(index.by_status_title.size(), 0);
  for (std::size_t i = 0; i < index.by_status_title.size(); ++i) {
    const ResearchListFacts& facts = index.by_status_title[i];
    if (state.status_filter && facts.note->status != *state.status_filter) continue;
    if (!key.words.empty() && !folded_text_has_all_words(key, facts.haystack)) continue;
    out.passes[i] = 1;
    out.selected.push_back(facts.note);
  }
  return out;
}

// One slot again, for the last index, search and status. The scope is not part of the key, because
// it changes which rows are drawn and not which notes pass. The index is held weakly, so this slot
// does not keep an outdated one alive; once that one is gone, lock() gives null, which differs
// from the index passed in, and the selection is made anew.
std::shared_ptr<const ResearchListSelection> kept_research_selection(
    const std::shared_ptr<const ResearchListIndex>& index, const ResearchLogState& state) {
  struct Kept {
    std::weak_ptr<const ResearchListIndex> index;
    std::string search;
    std::optional<ResearchStatus> status_filter;
    std::shared_ptr<const ResearchListSelection> selection;
  };
  static Kept kept;
  if (!kept.selection || kept.index.lock() != index || kept.search != state.search ||
      kept.status_filter != state.status_filter)
    kept = Kept{index, state.search, state.status_filter,
                std::make_shared<const ResearchListSelection>(select_research(*index, state))};
  return kept.selection;
}

// The new-question entry and the filters are built at every call, the rows only when the selection
// has none that fit. `selection` must come from `index`, since positions of the one are looked up
// in the other.
tk::Element research_list_view(const FamilyTree& tree, const ResearchLogState& state, const ResearchListIndex& index,
                               const ResearchListSelection& selection) {
  std::vector<tk::Element> items;
  items.push_back(tk::element(
      tk::column({panel_list_entry(lookup_text("research_log.new"),
                                   research_muted(lookup_plural_text("research_log.count", tree.research_notes.size()), 12),
                                   m::NewResearch{})})
          .spacing(2)));
  std::vector<tk::Element> statuses;
  statuses.push_back(research_chip(lookup_text("frame.scope_all"), !state.status_filter, m::ResearchStatusFilter{std::nullopt}));
  for (ResearchStatus s : {ResearchStatus::Open, ResearchStatus::Solved, ResearchStatus::Abandoned})
    statuses.push_back(research_chip(research_status_label(s), state.status_filter == s, m::ResearchStatusFilter{s}));
  tk::Column filters =
      tk::column({tk::element(padded_text_input(lookup_text("research_log.search"), state.search)
                                  .id("research-search")
                                  .on_input([](std::string typed) { return msg(m::ResearchSearch{std::move(typed)}); })),
                  tk::element(tk::row({research_chip(lookup_text("frame.scope_recent"), state.scope == ListScope::Recent,
                                                     m::ResearchScope{ListScope::Recent}),
                                       research_chip(lookup_text("frame.scope_all"), state.scope == ListScope::All,
                                                     m::ResearchScope{ListScope::All})})
                                  .spacing(4)),
                  tk::element(tk::row(std::move(statuses)).spacing(4))})
          .spacing(6);
  items.push_back(icon_titled_card_single("filters", lookup_text("frame.filters"), tk::element(std::move(filters))));

  const SearchKey key(state.search);
  const std::vector<char>& passes = selection.passes;
  const std::vector<const ResearchNote*>& selected = selection.selected;
  // A search with words looks through the whole list even while the scope is Recent. The scope
  // chip stays lit, and clearing the search brings the recent view back.
  const bool recent = state.scope == ListScope::Recent && key.words.empty();
  std::vector<tk::Element> rows;
  // Search, status and graph need no check here: a change to one of them brings a new selection,
  // which starts without rows.
  const bool kept = selection.rows && selection.rows->recent == recent &&
                    selection.rows->locale == locale_generation() && selection.rows->language == current_language();
  if (kept) {
    rows = selection.rows->rows;
  } else if (selected.empty()) {
    // A log without questions points to the button that adds one; a log whose questions were all
    // filtered out says that nothing matches.
    std::string text = tree.research_notes.empty()
                           ? lookup_text_with_args("research_log.empty", {{"button", lookup_text("research_log.new")}})
                           : lookup_text("list.no_match");
    rows.push_back(panel_section_card("research_log", std::move(text), std::nullopt));
  } else if (recent) {
    std::size_t shown = 0;
    // Walks from the newest and skips notes the status filter left out. `shown` is both the
    // limit's counter and the stripe position: with by_recency 2, 0, 1 and passes {1, 0, 1}, the
    // notes at 2 and 0 are drawn as rows 0 and 1.
    for (std::size_t at : index.by_recency) {
      if (shown == kRecentSourceCount) break;
      if (passes[at]) rows.push_back(research_row(*index.by_status_title[at].note, shown++));
    }
  } else {
    // Beyond the cap the remaining notes are not drawn, and a last line tells the full number.
    // Were the cap 250, 300 picks would give 250 rows and a line with 300.
    const std::size_t shown = std::min(selected.size(), kSourceListCap);
    for (std::size_t i = 0; i < shown; ++i) rows.push_back(research_row(*selected[i], i));
    if (selected.size() > shown)
      rows.push_back(tk::element(
          research_muted(lookup_text_with_args("list.total_hint", {{"n", format_count(selected.size())}}), 12)));
  }
  // Stores a copy, and has to come before the rows are moved into the frame below. The card shown
  // for an empty list is kept the same way.
  if (!kept) selection.rows = ResearchListSelection::Rows{recent, locale_generation(), current_language(), rows};
  items.push_back(panel_list_frame("research_log", lookup_text(recent ? "frame.recent_title" : "list.all"),
                                   tk::column(std::move(rows)).spacing(2).width(tk::fill()), true));
  items.push_back(tk::element(deep_search_link(QueryEntityKind::Research)));
  return tk::element(tk::column(std::move(items)).spacing(8).width(tk::fill()).height(tk::fill()));
}

tk::Element research_text_section(std::string_view key, const std::string& text) {
  return icon_titled_section("research", lookup_text(key), tk::element(sized_text(text, 13)));
}

// The read-only page of one question. Blank parts are left out, so the page is as long as the note
// has content.
tk::Element research_page_view(const FamilyTree& tree, const ResearchNote& note) {
  std::vector<tk::Element> items;
  // Back sends the same message as the editor's Cancel, so its handler also serves a page that is
  // open without a draft.
  items.push_back(action_button_pair(lookup_text("action.back"), m::CancelResearchEdit{}, lookup_text("action.edit"),
                                     m::EditResearchNote{note.id}));
  items.push_back(panel_title_heading(
      research_title_of(note),
      tk::element(tk::row({research_status_dot(note.status), tk::element(research_muted(research_status_label(note.status), 12))})
                      .spacing(4)
                      .align_y(tk::Alignment::Center))));
  if (!research_blank(note.question)) items.push_back(research_text_section("research_log.field.question", note.question));
  if (!note.people.empty()) {
    std::vector<tk::Element> people;
    for (const std::string& id : note.people) {
      auto found = tree.persons.find(id);
      std::string name = found == tree.persons.end() ? std::string() : format_person_name_global(found->second);
      // A person missing from the tree or without a name shows as the bare id in plain text; a
      // named one becomes a link to that person's details.
      if (name.empty())
        people.push_back(tk::element(sized_text(id, 12)));
      else
        people.push_back(tk::element(tk::button(sized_text(std::move(name), 12).style(primary_text_style))
                                         .padding(tk::Padding(1, 0))
                                         .style(link_button_style)
                                         .on_press(msg(m::GoToDetail{id}))));
    }
    items.push_back(icon_titled_card_single("people", lookup_text("research_log.people"),
                                            tk::element(tk::column(std::move(people)).spacing(2))));
  }
  std::vector<tk::Element> attempts;
  // Joins what the attempt has of date, portal and place, so a missing part leaves no stray
  // separator: portal "A" and place "B" alone read "A · B". An attempt with none of the three adds
  // no line.
  for (const SearchAttempt& attempt : note.searches) {
    std::vector<std::string> parts;
    if (!research_blank(attempt.date)) parts.push_back(display_imprecise_date(*trimmed_nonempty(*attempt.date)));
    if (auto portal = trimmed_nonempty(attempt.portal)) parts.push_back(*portal);
    if (auto place = trimmed_nonempty(attempt.place)) parts.push_back(*place);
    if (!parts.empty()) attempts.push_back(tk::element(sized_text(fmt::format("{}", fmt::join(parts, " \u00b7 ")), 12)));
  }
  if (!note.searches.empty())
    items.push_back(icon_titled_card_single("research_log", lookup_text("research_log.searches"),
                                            tk::element(tk::column(std::move(attempts)).spacing(2))));
  if (!note.log.empty()) {
    std::vector<tk::Element> steps;
    for (const LogEntry& entry : note.log) {
      std::string line = entry.text;
      // The check covers both dereferences in the next line: the date is present and not blank, so
      // trimming it yields a value. A step without a date shows its text alone.
      if (!research_blank(entry.date))
        line = display_imprecise_date(*trimmed_nonempty(*entry.date)) + " \u2014 " + entry.text;
      steps.push_back(tk::element(sized_text(std::move(line), 12)));
    }
    items.push_back(icon_titled_card_single("history", lookup_text("research_log.log"),
                                            tk::element(tk::column(std::move(steps)).spacing(2))));
  }
  if (!research_blank(note.conclusion))
    items.push_back(research_text_section("research_log.field.conclusion", *note.conclusion));
  if (!research_blank(note.notes)) items.push_back(research_text_section("research_log.field.notes", *note.notes));
  items.push_back(panel_action_button(lookup_text("research_log.delete"), m::DeleteResearch{note.id}));
  return panel_page(tk::column(std::move(items)).spacing(8));
}

}  // namespace

// The radius is half the side of the box drawn by research_status_dot. A status other than Open or
// Solved takes the muted colour.
tk::ContainerStyle research_status_dot_style(const tk::Theme& theme, ResearchStatus status) {
  const tk::Color color = status == ResearchStatus::Open     ? theme.palette().primary
                          : status == ResearchStatus::Solved ? theme.palette().success
                                                             : kit_colors(theme).muted;
  tk::ContainerStyle style;
  style.background = color;
  style.border.radius = 4;
  return style;
}

// "Less" means nearer the top, so the newer note is the lesser one: file times 20 and 10 compare
// as less. It follows the same rules as the by_recency sort in build_research_list_index, and a
// change to one needs the same change in the other.
std::weak_ordering compare_research_recency(const FamilyTree& tree, const ResearchNote& a, const ResearchNote& b) {
  auto ta = tree.research_mtimes.find(a.id);
  auto tb = tree.research_mtimes.find(b.id);
  const bool has_a = ta != tree.research_mtimes.end(), has_b = tb != tree.research_mtimes.end();
  if (has_a != has_b) return has_a ? std::weak_ordering::less : std::weak_ordering::greater;
  // Past the check above both notes have a time or neither has, so has_a vouches for `tb` too.
  if (has_a && ta->second != tb->second)
    return ta->second > tb->second ? std::weak_ordering::less : std::weak_ordering::greater;
  return strip_diacritics(a.title) <=> strip_diacritics(b.title);
}

// The order of by_status_title for two single notes. It folds both titles at each call, which the
// index avoids by folding them beforehand.
bool research_status_title_less(const ResearchNote& a, const ResearchNote& b) {
  if (a.status != b.status) return a.status < b.status;
  return strip_diacritics(a.title) < strip_diacritics(b.title);
}

// Applies the same tests as select_research straight to the tree, keeping nothing between calls.
// The result stays in the map's order, unsorted, and points into `tree`.
std::vector<const ResearchNote*> research_list_filter(const FamilyTree& tree, const ResearchLogState& state) {
  const SearchKey key(state.search);
  std::vector<const ResearchNote*> out;
  for (const auto& [id, note] : tree.research_notes) {
    if (state.status_filter && note.status != *state.status_filter) continue;
    if (!key.words.empty()) {
      const std::string haystack = strip_diacritics(note.title) + "\n" + strip_diacritics(note.question);
      if (!folded_text_has_all_words(key, haystack)) continue;
    }
    out.push_back(&note);
  }
  return out;
}

// The order of the checks decides what is seen: a draft hides the open question, and an open id
// that is no longer in the tree falls through to the list instead of an empty page.
tk::Element research_log_panel(std::span<const PersonListRow> rows, const FamilyTree& tree,
                               const ResearchLogState& state, Revision data) {
  if (state.draft) return research_question_editor(rows, tree, *state.draft, state.pristine_draft);
  if (state.open_note)
    if (auto found = tree.research_notes.find(*state.open_note); found != tree.research_notes.end())
      return research_page_view(tree, found->second);
  // Revision 0 bypasses both kept slots: index and selection are built for this call and dropped
  // after it, along with the rows stored in the selection.
  if (data == 0) {
    const ResearchListIndex index = build_research_list_index(tree);
    return research_list_view(tree, state, index, select_research(index, state));
  }
  // Holding the pointer here keeps the index alive while the list is drawn; the selection returned
  // below lives until the call that uses it ends.
  const std::shared_ptr<const ResearchListIndex> index = kept_research_list_index(tree, data);
  return research_list_view(tree, state, *index, *kept_research_selection(index, state));
}

// Without a workspace or a loaded tree the slot gets an empty column, so the code below can
// dereference both.
tk::Element research_log_slot_view(const App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws || !ws->tree) return tk::element(tk::column({}));
  return research_log_panel(ws->people_rows, *ws->tree, ws->research_log, ws->data_revision);
}

}  // namespace corvane::ui
