/*
 * Draws one of four tabs under a shared row of tab buttons. quality_panel_view picks the builder
 * for the requested tab and hands it the open workspace; without a workspace only the buttons
 * appear. The Quality and Duplicates builders read scan results kept in the workspace and show a
 * waiting line until these exist. Findings and snapshots stop at a shared cap and end in a line
 * counting the rest, duplicate pairs grow by pages, and place lists are drawn whole. All state
 * comes in as const, so what a button does travels as a message holding the ids it needs.
 */
#include "gui/quality/quality_panel.hpp"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "config/people_marks.hpp"
#include "gap_rules/evidence_scan.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/messages/edit_form.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/place_review.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/panel.hpp"
#include "gui/kit/rows.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/quality/gap_rules_section.hpp"
#include "i18n/locale.hpp"
#include "model/labels.hpp"
#include "i18n/text_args.hpp"
#include "quality/issue.hpp"

namespace corvane::ui {

namespace {

// Gives bare digits without grouping, so 12345 becomes "12345".
std::string plain_count(std::uint64_t n) { return fmt::format("{}", n); }

// The bar is an empty space inside a container that supplies the colour. The style closure runs
// later with the theme of the moment, so it holds `mark` by value and a theme change needs no new
// row.
tk::Element finding_mark(FindingMark mark) {
  return tk::element(tk::container(tk::Space(tk::fixed(3), tk::fixed(14)))
                         .width(tk::fixed(3))
                         .height(tk::fixed(14))
                         .style([mark](const tk::Theme& t) { return finding_mark_style(t, mark); }));
}

// A null `person` gives a plain striped row that can't be pressed. Otherwise the whole row is a
// button leading to that person. `parity` is 0 or 1, which callers get from the row index modulo
// 2, and shades every second row.
tk::Element finding_row(FindingMark mark, const std::string& text, const std::string* person, std::size_t parity) {
  tk::Row row = tk::row({finding_mark(mark), tk::element(sized_text(text, 12).width(tk::fill()))})
                    .spacing(6)
                    .align_y(tk::Alignment::Center)
                    .width(tk::fill());
  if (!person) return striped_row_container(std::move(row), parity == 1);
  // The id is copied into the message here, so the pointer only has to stay valid during this
  // call.
  return tk::element(tk::button(std::move(row))
                         .width(tk::fill())
                         .style(parity == 1 ? zebra_row_style : soft_tinted_style)
                         .on_press(msg(m::GoToDetail{*person})));
}

// `count` is the full length of the list, not the number of rows drawn. It relies on the caller's
// loop having stopped at kQualityListCap: 100 entries add nothing, 137 add a line saying 37.
void more_findings_line(tk::Column& column, std::size_t count) {
  if (count <= kQualityListCap) return;
  column.push(sized_text(lookup_text_with_args("quality.more", {{"n", plain_count(count - kQualityListCap)}}), 11));
}

tk::Button health_pill(std::string label, Message message, float size = 12) {
  return tk::button(sized_text(std::move(label), size)).padding(tk::Padding(3, 8)).style(pill_button_style).on_press(msg(std::move(message)));
}

// Points into the given vector, so it must not outlive it. Null for an empty list is what makes
// finding_row draw a row without a link; when a finding names several people, only the first is
// linked.
const std::string* first_person(const std::vector<std::string>& people) { return people.empty() ? nullptr : &people.front(); }

tk::Element quality_tab(const App& app, const VaultWorkspace& ws) {
  // The result and both of its lists must be present, because the code below dereferences all
  // three. Until then the waiting line replaces the whole tab, the gap-rule section included.
  const auto& slot = ws.quality_scan.result;
  if (!slot || !slot->quality || !slot->evidence)
    return tk::element(sized_text(lookup_text("quality.scanning"), 13));
  // Holds pointers into the scan result rather than copies. Place issues are dropped before
  // anything is counted, so the totals, the stripes and the cap all refer to the issues that
  // remain.
  std::vector<const Issue*> issues;
  for (const Issue& issue : *slot->quality)
    if (!is_place_issue_code(issue.code)) issues.push_back(&issue);
  tk::Column issue_rows = tk::column({}).spacing(2).width(tk::fill());
  if (issues.empty()) {
    issue_rows.push(sized_text(lookup_text("quality.none"), 13));
  } else {
    // Adding the comparison counts one for each error. Whatever is not an error is reported as a
    // warning, so 7 issues with 2 errors read as 2 and 5.
    std::size_t errors = 0;
    for (const Issue* i : issues) errors += i->severity == Severity::Error;
    issue_rows.push(sized_text(fmt::format("{} {} \xC2\xB7 {} {}", errors, lookup_text("quality.errors"), issues.size() - errors,
                                           lookup_text("quality.warnings")),
                               13));
    // Rows keep the order of the scan and stop at the cap, while the totals above cover the full
    // list.
    for (std::size_t i = 0; i < issues.size() && i < kQualityListCap; ++i)
      issue_rows.push(finding_row(issues[i]->severity == Severity::Error ? FindingMark::Error : FindingMark::Warning,
                                  issues[i]->message, first_person(issues[i]->people), i % 2));
    more_findings_line(issue_rows, issues.size());
  }
  tk::Element issues_card = panel_list_frame("quality", lookup_text("quality.issues"), std::move(issue_rows), !issues.empty());

  // Splits the evidence in one pass, keeping its order. The conditional yields a reference to one
  // of the two vectors, and the pointer is appended to that one.
  std::vector<const EvidenceConflict*> explained, others;
  for (const EvidenceConflict& f : *slot->evidence)
    (f.kind == EvidenceConflictKind::Explained ? explained : others).push_back(&f);
  tk::Column evidence_rows = tk::column({}).spacing(2).width(tk::fill());
  if (others.empty()) {
    evidence_rows.push(sized_text(lookup_text("quality.evidence_none"), 12));
  } else {
    // `others` holds every kind but Explained, and what is not Unsourced is counted as a conflict:
    // 5 entries with 3 unsourced read as 3 and 2.
    std::size_t unsourced = 0;
    for (const EvidenceConflict* f : others) unsourced += f->kind == EvidenceConflictKind::Unsourced;
    evidence_rows.push(sized_text(fmt::format("{} {} \xC2\xB7 {} {}", unsourced, lookup_text("quality.unsourced"),
                                              others.size() - unsourced, lookup_text("quality.conflicts")),
                                  12));
    for (std::size_t i = 0; i < others.size() && i < kQualityListCap; ++i) {
      const EvidenceConflict& f = *others[i];
      const std::string* person = first_person(f.people);
      // Only a Conflict gets the warning colour; an unsourced finding stays muted, as the
      // explained ones do further down.
      tk::Element row = finding_row(f.kind == EvidenceConflictKind::Conflict ? FindingMark::Warning : FindingMark::Muted,
                                    f.message, person, i % 2);
      // Explaining needs a person to attach to, so an unsourced finding that names nobody keeps
      // its plain row. The pill is placed beside the row, not inside it, because the row is itself
      // a button with a different target.
      if (f.kind == EvidenceConflictKind::Unsourced && person)
        row = tk::element(tk::row({std::move(row), tk::element(health_pill(lookup_text("quality.explain"),
                                                                            m::ExplainGap{*person}))})
                              .spacing(4)
                              .align_y(tk::Alignment::Center)
                              .width(tk::fill()));
      evidence_rows.push(std::move(row));
    }
    more_findings_line(evidence_rows, others.size());
  }
  // The fold line appears whenever something is explained, even under the line saying that nothing
  // else was found. Its open state lives in the workspace, so it survives the rebuilding of this
  // view.
  if (!explained.empty()) {
    const bool open = ws.health.show_explained;
    evidence_rows.push(tk::button(sized_text(std::string(open ? "\xE2\x96\xBE" : "\xE2\x96\xB8") + " " +
                                                 lookup_plural_text("quality.explained", explained.size()),
                                             12))
                           .padding(tk::Padding(3, 8))
                           .style(soft_tinted_style)
                           .on_press(msg(m::QualityToggleExplained{})));
    if (open) {
      // This list has its own cap and starts its stripes afresh, so an opened card can show up to
      // 100 explained rows after 100 others.
      for (std::size_t i = 0; i < explained.size() && i < kQualityListCap; ++i)
        evidence_rows.push(finding_row(FindingMark::Muted, explained[i]->message, first_person(explained[i]->people), i % 2));
      more_findings_line(evidence_rows, explained.size());
    }
  }
  // The last argument looks at the entire evidence list instead of `others`, so it is also true
  // when every finding is explained.
  tk::Element evidence_card =
      panel_list_frame("sources", lookup_text("quality.evidence"), std::move(evidence_rows), !slot->evidence->empty());
  (void)app;
  // A view of the workspace's rules, not a copy, and empty when the workspace has none loaded.
  // Both branches are spelled out as spans so that the conditional has a single type.
  const std::span<const GapRule> rules =
      ws.gap_rules ? std::span<const GapRule>(ws.gap_rules->rules) : std::span<const GapRule>();
  return tk::element(tk::column({std::move(issues_card), std::move(evidence_card),
                                 gap_rules_section_view(rules, ws.place_index.get(), ws.quality_panel)})
                         .spacing(8)
                         .width(tk::fill())
                         .height(tk::fill()));
}

// Namesakes born the same year are the usual pair here: the id and both
// life years tell the one kept from the one merged into it.
std::string duplicate_person_label(const FamilyTree& tree, const std::string& id) {
  std::string label = person_label_or_id(tree, id);
  // An id that is not in the tree gets no life years and keeps what person_label_or_id returned.
  if (auto found = tree.persons.find(id); found != tree.persons.end()) {
    const Person& person = found->second;
    // Takes the event by reference because the returned view points into the date string owned by
    // the tree; a copied event would leave it dangling. A missing event and an event without a
    // date both give an empty view.
    auto date_of = [](const OptionalEvent& event) -> std::string_view {
      return event && event->date ? std::string_view(*event->date) : std::string_view();
    };
    label += life_span_suffix(date_of(person.birth), date_of(person.death));
  }
  std::string_view bare = id;
  // Strips one enclosing pair of at signs, so "@I12@" is shown as I12. The length test comes first
  // because a lone "@" is both front and back, and subtracting 2 from its size would wrap around.
  if (bare.size() >= 2 && bare.front() == '@' && bare.back() == '@') bare = bare.substr(1, bare.size() - 2);
  return label + " \u00B7 " + std::string(bare);
}

tk::Element duplicate_person_line(const FamilyTree& tree, const std::string& id, std::string note) {
  return tk::element(tk::row({tk::element(sized_text(duplicate_person_label(tree, id), 13)),
                              tk::element(sized_text(std::move(note), 11).style(muted_text_style))})
                         .spacing(6)
                         .align_y(tk::Alignment::Center));
}

tk::Element duplicates_tab(const VaultWorkspace& ws) {
  tk::Column column = tk::column({}).spacing(8).width(tk::fill()).height(tk::fill());
  column.push(sized_text(lookup_text("duplicates.hint"), 12).width(tk::fill()));
  // Placed before the check of the scan, so dismissed pairs can be restored while a scan is still
  // awaited. The number is the size of the dismissed set, whether or not the current scan finds
  // those pairs again.
  if (!ws.dismissed_pairs.empty())
    column.push(tk::button(sized_text(lookup_text_with_args("duplicates.restore_dismissed",
                                                            {{"n", format_count(ws.dismissed_pairs.size())}}),
                                      12))
                    .padding(tk::Padding(3, 8))
                    .style(ghost_button_style)
                    .on_press(msg(m::RestoreDismissedDuplicates{})));
  const auto& slot = ws.duplicate_scan.result;
  // Both the slot and what it holds have to be filled, since `**slot` below goes through both.
  if (!slot || !*slot) {
    column.push(sized_text(lookup_text("duplicates.scanning"), 13));
    return tk::element(std::move(column));
  }
  // Dismissed pairs are removed before paging, so they use up no places on a page. The pointers
  // refer to the scan result and are used only while this tab is built.
  const std::vector<const DuplicatePair*> visible = visible_duplicate_pairs(**slot, ws.dismissed_pairs);
  // A page count of 0 is treated as 1, so the first 30 pairs show before anyone asks for more; 3
  // pages give 90.
  const std::size_t limit = kDuplicatePageSize * std::max<std::size_t>(ws.health.duplicate_pages, 1);
  tk::Column list = tk::column({}).spacing(8).width(tk::fill());
  for (std::size_t i = 0; i < visible.size() && i < limit; ++i) {
    const DuplicatePair& p = *visible[i];
    // Each message carries the ids in the order keep, drop, and a merge depends on that order. The
    // dismissed set is searched by ordered pair, so whoever handles DismissDuplicate must store
    // the two ids in that order for the card to disappear.
    tk::Element buttons = tk::element(
        tk::row({tk::element(tk::button(sized_text(lookup_text("duplicates.compare"), 12))
                                 .padding(tk::Padding(3, 8))
                                 .style(primary_pill_style)
                                 .on_press(msg(m::OpenCompare{p.keep, p.drop, p.score, p.reason}))),
                 tk::element(health_pill(lookup_text("duplicates.merge"), m::MergeDuplicate{p.keep, p.drop})),
                 tk::element(tk::button(sized_text(lookup_text("duplicates.dismiss"), 12))
                                 .padding(tk::Padding(3, 8))
                                 .style(ghost_button_style)
                                 .on_press(msg(m::DismissDuplicate{p.keep, p.drop})))})
            .spacing(4));
    // The person to keep stands above the one to be merged, matching the order of ids in the
    // messages. The score is printed unscaled before the percent sign.
    list.push(tk::container(tk::column({tk::element(tk::row({tk::element(sized_text(fmt::format("{}%", p.score), 12)
                                                                             .font(tk::Font::named("Inter", tk::Weight::Bold))),
                                                            tk::element(sized_text(p.reason, 11).style(muted_text_style))})
                                                        .spacing(6)),
                                        duplicate_person_line(*ws.tree, p.keep, lookup_text("duplicates.keep")),
                                        duplicate_person_line(*ws.tree, p.drop, lookup_text("duplicates.into")),
                                        std::move(buttons)})
                                .spacing(4)
                                .width(tk::fill()))
                  .padding(8)
                  .width(tk::fill())
                  .style(card_style));
  }
  // The label counts every pair still hidden, not the size of the next page: 75 visible pairs with
  // one page open give 45.
  if (visible.size() > limit)
    list.push(health_pill(lookup_text_with_args("duplicates.show_more", {{"n", plain_count(visible.size() - limit)}}),
                          m::DuplicatesShowMore{}));
  std::string title;
  if (visible.empty()) {
    list.push(panel_section_card("duplicates", lookup_text("duplicates.none"), std::nullopt));
    title = lookup_text("duplicates.title");
  } else {
    // The title counts all undismissed pairs, including those beyond the current page limit.
    title = lookup_plural_text("duplicates.count", visible.size());
  }
  column.push(panel_list_frame("duplicates", std::move(title), std::move(list), !visible.empty()));
  return tk::element(std::move(column));
}

tk::Element places_tab(const VaultWorkspace& ws) {
  // These lists and counts are already worked out in the workspace; the tab only chooses among
  // them.
  const PlaceDerivedState& places = ws.place_state;
  const PlaceDupFilter filter = ws.health.place_filter;
  // The chip of the active filter is passed state 1 and the others 0. Each chip shows the size of
  // its own list whatever filter is active, so the user sees where entries are before switching.
  auto chip = [&](const char* key, std::size_t n, PlaceDupFilter which) {
    return tk::element(chip_button(lookup_text_with_args(key, {{"n", format_count(n)}}), filter == which ? 1 : 0,
                                   m::HealthPlaceFilter{which}));
  };
  tk::Column column = tk::column({}).spacing(8).width(tk::fill()).height(tk::fill());
  column.push(tk::row({chip("places_dups.filter_same", places.namesake_groups.size(), PlaceDupFilter::Same),
                       chip("places_dups.filter_indistinct", places.indistinguishable_groups.size(), PlaceDupFilter::Indistinct),
                       chip("places_dups.filter_ambiguous", places.ambiguous_place_uses.size(), PlaceDupFilter::Ambiguous)})
                  .spacing(4));
  // The ways into the place review and the backfill of place notes.
  std::vector<tk::Element> actions;
  // Each action is offered only when its count is above zero. They are collected first so that the
  // row can be left out altogether when neither applies.
  if (places.place_counts.unlocated > 0)
    actions.push_back(tk::element(health_pill(
        lookup_text_with_args("places_review.open", {{"n", fmt::format("{}", places.place_counts.unlocated)}}),
        place_review_message(place_review::Open{}))));
  if (places.backfill_counts.create > 0)
    actions.push_back(tk::element(health_pill(lookup_plural_text("places_dups.backfill_btn", places.backfill_counts.create),
                                              m::BackfillPlaces{})));
  if (!actions.empty()) column.push(tk::wrapping_row(std::move(actions)).spacing(4).line_spacing(4));
  tk::Column list = tk::column({}).spacing(2).width(tk::fill());
  // Set by whichever branch runs, to the length of the chosen list. Below it decides the header,
  // the empty line, whether the list scrolls and how tall the card is.
  std::size_t n = 0;
  if (filter == PlaceDupFilter::Ambiguous) {
    n = places.ambiguous_place_uses.size();
    for (std::size_t i = 0; i < n; ++i) {
      const AmbiguousPlaceText& a = places.ambiguous_place_uses[i];
      std::vector<tk::Element> parts;
      parts.push_back(tk::element(
          sized_text(a.text + " \xC2\xB7 " + lookup_plural_text("places_dups.uses", a.count), 12)));
      // One button per candidate, labelled with the record's id, since the text in the row is
      // shared by all of them.
      for (const std::string& id : a.candidates) parts.push_back(tk::element(health_pill(id, m::MapSelectPlaceRecord{id}, 11)));
      list.push(striped_row_container(tk::row(std::move(parts)).spacing(4).align_y(tk::Alignment::Center), i % 2 == 1));
    }
  } else {
    // Any filter other than Ambiguous and Same ends up with the indistinguishable groups, so a new
    // filter value would need a branch of its own.
    const auto& groups = filter == PlaceDupFilter::Same ? places.namesake_groups : places.indistinguishable_groups;
    n = groups.size();
    for (std::size_t i = 0; i < n; ++i) {
      // The ids are copied because the message outlives this call. All members of the group are
      // sent, so a group of four opens a comparison of four places, not of a pair.
      std::vector<std::string> ids;
      for (const PlaceGroupMember& member : groups[i].members) ids.push_back(member.id);
      list.push(striped_row_container(
          tk::row({tk::element(sized_text(groups[i].name, 12)),
                   tk::element(sized_text(plain_count(groups[i].members.size()), 11).style(muted_text_style)),
                   tk::element(tk::horizontal_space()),
                   tk::element(health_pill(lookup_text("places_merge.compare_btn"),
                                           m::OpenComparePlaces{groups[i].name, std::move(ids)}, 11))})
              .spacing(6)
              .align_y(tk::Alignment::Center),
          i % 2 == 1));
    }
  }
  if (n == 0) list.push(sized_text(lookup_text("places_dups.none"), 13));
  // Only a list with entries scrolls and fills the height; an empty one shrinks with its card to
  // the single line of text.
  tk::Element body = n > 0 ? tk::element(tk::scrollable(std::move(list)).width(tk::fill()).height(tk::fill()))
                           : tk::element(std::move(list));
  column.push(tk::container(tk::column({icon_title_row("map", lookup_plural_text("places_dups.header", n)), std::move(body)})
                                .spacing(6)
                                .width(tk::fill()))
                  .padding(12)
                  .width(tk::fill())
                  .height(n > 0 ? tk::fill() : tk::shrink())
                  .style(card_style));
  return tk::element(std::move(column));
}

tk::Element history_tab(const App& app, const VaultWorkspace& ws) {
  tk::Column column = tk::column({}).spacing(8).width(tk::fill()).height(tk::fill());
  column.push(tk::button(tk::text(lookup_text("history.save_snapshot")))
                  .padding(tk::Padding(5, 10))
                  .style(primary_pill_style)
                  .on_press(msg(m::SaveSnapshot{})));
  // The box mirrors the app's setting. Toggling sends the wanted value, and the tick follows once
  // the app has changed that setting.
  column.push(tk::checkbox(lookup_text("history.autocommit"), app.autocommit)
                  .size(16)
                  .spacing(8)
                  .on_toggle([](bool on) { return msg(m::ToggleAutocommit{on}); }));
  // Offered only while the app lists drifted paths; their number goes into the label.
  if (!app.drift_paths.empty())
    column.push(tk::button(tk::text(lookup_plural_text("history.restore_snapshot", app.drift_paths.size())))
                    .padding(tk::Padding(5, 10))
                    .style(pill_button_style)
                    .on_press(msg(m::AskRestoreVaultSnapshot{})));
  tk::Column list = tk::column({}).spacing(2).width(tk::fill());
  if (ws.history_commits.empty()) list.push(sized_text(lookup_text("history.no_snapshots"), 13));
  // Capped like the finding lists: a thousand snapshots cost the frame
  // twice a text list's, the newest hundred do not.
  for (std::size_t i = 0; i < ws.history_commits.size() && i < kQualityListCap; ++i) {
    const GitCommit& c = ws.history_commits[i];
    // Keeps what stands before the first space, which drops a time of day. Without a space, find
    // returns npos and substr keeps the whole text.
    const std::string day = c.date.substr(0, c.date.find(' '));
    // The first pill compares the commit with its first parent, which Git writes as the hash
    // followed by "^", and so shows what this snapshot changed. The second leaves the other side
    // empty, which stands for the present state.
    tk::Column entry =
        tk::column({tk::element(sized_text(c.subject, 13)), tk::element(sized_text(day, 11).style(muted_text_style)),
                    tk::element(tk::row({tk::element(health_pill(lookup_text("history.diff_changes"),
                                                                 m::HistoryCompare{c.hash + "^", c.hash,
                                                                                   lookup_text_with_args("history.diff_in", {{"s", c.subject}})},
                                                                 11)),
                                         tk::element(health_pill(lookup_text("history.vs_now"),
                                                                 m::HistoryCompare{c.hash, std::nullopt,
                                                                                   lookup_text_with_args("history.diff_vs_now", {{"s", c.subject}})},
                                                                 11))})
                                    .spacing(4))})
            .spacing(1)
            .width(tk::fill());
    list.push(striped_row_container(std::move(entry), i % 2 == 1));
  }
  // Takes the length of the full history, so the line tells how many older snapshots were left
  // out.
  more_findings_line(list, ws.history_commits.size());
  column.push(panel_list_frame("history", lookup_text("history.snapshots"), std::move(list), !ws.history_commits.empty()));
  return tk::element(std::move(column));
}

}  // namespace

// Error and Warning follow the theme's palette. Muted has two fixed tones instead, one for dark
// and one for light themes, so a palette change does not reach it.
tk::ContainerStyle finding_mark_style(const tk::Theme& theme, FindingMark mark) {
  tk::ContainerStyle s;
  switch (mark) {
    case FindingMark::Error: s.background = theme.palette().danger; break;
    case FindingMark::Warning: s.background = theme.palette().warning; break;
    case FindingMark::Muted: s.background = theme.is_dark() ? tk::Color::rgb8(131, 118, 101) : tk::Color::rgb8(167, 154, 135); break;
  }
  // Far more than half the bar's width of 3, so its ends come out fully round.
  s.border.radius = 999;
  return s;
}

// The pair is ordered before the lookup, so it doesn't matter which person the scan proposes to
// keep: (B, A) and (A, B) are both looked up as (A, B). The result points into `pairs`, which must
// outlive it and stay unchanged meanwhile.
std::vector<const DuplicatePair*> visible_duplicate_pairs(const std::vector<DuplicatePair>& pairs,
                                                          const std::set<std::pair<std::string, std::string>>& dismissed) {
  std::vector<const DuplicatePair*> out;
  for (const DuplicatePair& p : pairs)
    if (!dismissed.contains(ordered_person_pair(p.keep, p.drop))) out.push_back(&p);
  return out;
}

// The selected tab is passed in and not remembered here; a press only sends HealthTab, and the
// next call draws the new choice.
tk::Element quality_panel_view(HealthSection tab, const App& app) {
  const VaultWorkspace* ws = app.workspace();
  auto tab_button = [&](const char* key, HealthSection which) {
    const bool selected = tab == which;
    return tk::element(tk::button(sized_text(lookup_text(key), 12))
                           .padding(tk::Padding(3, 8))
                           .style(selected ? primary_pill_style : pill_button_style)
                           .on_press(msg(m::HealthTab{which})));
  };
  tk::Element tabs = tk::element(tk::wrapping_row({tab_button("quality.title", HealthSection::Quality),
                                                   tab_button("duplicates.title", HealthSection::Duplicates),
                                                   tab_button("places_dups.title", HealthSection::Places),
                                                   tab_button("history.panel", HealthSection::History)})
                                     .spacing(4)
                                     .line_spacing(4)
                                     .width(tk::fill()));
  // Every tab builder takes a workspace by reference, so this check has to come before the switch.
  // The tab buttons are kept, so a tab can be chosen with no vault open.
  if (!ws) return tk::element(tk::column({std::move(tabs)}).spacing(8));
  tk::Element content;
  switch (tab) {
    case HealthSection::Quality: content = quality_tab(app, *ws); break;
    case HealthSection::Duplicates: content = duplicates_tab(*ws); break;
    case HealthSection::Places: content = places_tab(*ws); break;
    case HealthSection::History: content = history_tab(app, *ws); break;
  }
  return tk::element(tk::column({std::move(tabs), std::move(content)}).spacing(8).width(tk::fill()).height(tk::fill()));
}

}  // namespace corvane::ui
