/*
 * Draws the edit form of one research question from its draft and returns it as one element tree.
 * Nothing here changes the draft: inputs, chips and buttons hand out messages, and a change shows
 * once the form is drawn again from the changed draft. Those messages name a repeated row by its
 * position in the draft's list, so a position means something only for the list the form was drawn
 * from. The copy taken when editing began is read for the change marks and the change count, and
 * may be absent.
 */
#include "gui/panels/research_log/research_editor.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "gui/app/ui_msg.hpp"
#include "gui/edit/fields.hpp"
#include "gui/edit/widgets.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/form_styles.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/search.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "i18n/locale.hpp"
#include "model/labels.hpp"
#include "text.hpp"
#include "tk/text.hpp"
#include "tk/widgets.hpp"
#include "tk/wrap.hpp"

namespace corvane::ui {

namespace {

constexpr std::size_t kResearchPersonMatches = 8;

// The order of the pick list's labels, and the way back from a picked index to its status: index 1
// is Solved in both directions. Reordering it moves the labels and the statuses together, but
// index 0 is also the fallback of the pick callback.
constexpr ResearchStatus kEditorStatuses[] = {ResearchStatus::Open, ResearchStatus::Solved, ResearchStatus::Abandoned};

// One toggle chip of an attempt row. A kind held by a row but missing from the table below gets no
// chip, so the form neither shows it nor offers to switch it off.
struct ResearchKindChip {
  SearchKind kind;
  const char* label_key;
};
constexpr ResearchKindChip kResearchKindChips[] = {{SearchKind::Birth, "record_kind.birth"},
                                                   {SearchKind::Marriage, "record_kind.marriage"},
                                                   {SearchKind::Death, "record_kind.death"}};

struct ResearchTextRow {
  const char* label_key;
  ResearchFormField field;
};

// One labelled input per table row, in table order. The table pairs a label with an enum value,
// and research_draft_text turns that value into the draft's member, so the same lookup serves the
// draft and the copy it is compared with.
std::vector<tk::Element> research_text_fields(std::span<const ResearchTextRow> rows, const ResearchDraft& draft,
                                              const std::optional<ResearchDraft>& pristine) {
  std::vector<tk::Element> out;
  for (const ResearchTextRow& row : rows) {
    const std::string& value = research_draft_text(draft, row.field);
    // Without a copy to compare with, no field is marked as changed. The comparison is of exact
    // text, so typing a letter and deleting it again clears the mark.
    const bool changed = pristine && research_draft_text(*pristine, row.field) != value;
    // The input callback runs after this function has returned, so it captures this small value
    // and not the table row.
    const ResearchFormField field = row.field;
    tk::TextInput input =
        padded_text_input(std::string(), value)
            .id(fmt::format("research-{}", static_cast<int>(field)))
            .on_input([field](std::string typed) { return msg(m::ResearchField{field, std::move(typed)}); })
            .style([changed](const tk::Theme& theme, tk::Status status) {
              return field_look_style(theme, status, changed ? FieldLook::Changed : FieldLook::Plain);
            })
            .width(tk::fill());
    out.push_back(labelled_field(lookup_text(row.label_key), changed, std::nullopt, tk::element(std::move(input))));
  }
  return out;
}

// One field of one attempt row. The callback captures the row number and the field by value and
// sends both with the typed text; the id comes from research_attempt_field_id so that focus sent
// to that id finds this input.
tk::Element attempt_field_input(std::size_t i, const char* label_key, const std::string& value, AttemptField field,
                                tk::Length width) {
  return label_above_input(lookup_text(label_key),
                           padded_text_input(std::string(), value)
                               .id(research_attempt_field_id(i, field))
                               .on_input([i, field](std::string typed) {
                                 return msg(m::ResearchAttemptField{i, field, std::move(typed)});
                               }),
                           width);
}

// Wide enough for a whole date of the form a new row is given
// ("2026-12-30") with its field's padding and caret: a share of a narrow
// panel showed only a part of it. A longer text scrolls in the field.
tk::Length research_date_width() {
  // Ten characters at the input's text size, rounded up so that a fraction of a pixel does not cut
  // the last digit. A text measured at 78.3 gives 79 + 24 + 4 = 107.
  const float text = tk::measure_line("0000-00-00", {}, 16).width;
  return tk::fixed(std::ceil(text) + 2 * 12 + 4);
}

// The card of the attempt at position `i` in the draft. The position goes into the field ids and
// into the messages for typing, toggling a kind and removing the row, so it must be the index in
// draft.attempts and not a count of drawn cards.
tk::Element research_attempt_card(std::size_t i, const AttemptRowDraft& row) {
  // Captures by reference, which holds because it is called within this function alone; the
  // callback made inside attempt_field_input takes its own copies.
  auto input = [&](const char* key, AttemptField field, tk::Length width) {
    return attempt_field_input(i, key, research_attempt_text(row, field), field, width);
  };
  std::vector<tk::Element> chips;
  for (const ResearchKindChip& chip : kResearchKindChips) {
    // The press sends the same message whether the chip is on or off. It names the row and the
    // kind but not the direction, so whoever handles it has to look at the row's kinds to tell
    // adding from removing.
    const bool on = std::find(row.kinds.begin(), row.kinds.end(), chip.kind) != row.kinds.end();
    chips.push_back(tk::element(tk::button(sized_text(lookup_text(chip.label_key), 11))
                                    .padding(tk::Padding(1, 6))
                                    .style(on ? primary_pill_style : pill_button_style)
                                    .on_press(msg(m::ResearchAttemptKind{i, chip.kind}))));
  }
  std::vector<tk::Element> date_and_portal;
  date_and_portal.push_back(input("research_log.date", AttemptField::Date, research_date_width()));
  date_and_portal.push_back(input("research_log.portal", AttemptField::Portal, tk::fill()));
  return form_subcard(
      // The portal beside the date while a readable field is left there,
      // else under it; the place on a line of its own: in a side panel's
      // width three fields in a row kept a few letters of each.
      {panel_header_with_close({tk::element(tk::wrapping_row(std::move(date_and_portal))
                                                .spacing(4)
                                                .line_spacing(4)
                                                .min_fill(160)
                                                .align_y(tk::Alignment::End)
                                                .width(tk::fill()))},
                               m::ResearchRemoveAttempt{i}),
       input("research_log.place", AttemptField::Place, tk::fill()),
       // The chips wrap, so that a narrow panel keeps both years in view.
       tk::element(tk::row({tk::element(tk::wrapping_row(std::move(chips)).spacing(4).line_spacing(4).width(tk::fill())),
                            input("research_log.year_from", AttemptField::YearFrom, tk::fixed(72)),
                            input("research_log.year_to", AttemptField::YearTo, tk::fixed(72))})
                       .spacing(4)
                       .align_y(tk::Alignment::End)),
       tk::element(tk::row({input("research_log.found", AttemptField::Found, tk::portion(1)),
                            input("research_log.attempt_note", AttemptField::Note, tk::portion(1))})
                       .spacing(4))});
}

// The chip of a chosen person: the name under the name-order setting, else the id.
std::string research_person_label(const FamilyTree& tree, const std::string& id) {
  // The id stands in both for a person missing from the tree and for one whose formatted name is
  // empty, so a chosen person is not left with a chip that has no text.
  if (auto found = tree.persons.find(id); found != tree.persons.end()) {
    std::string name = format_person_name_global(found->second);
    if (!name.empty()) return name;
  }
  return id;
}

// Chosen persons as removable chips, then the search and, while it holds text, its matches as
// buttons. Removing goes by position in draft.people, adding by person id.
tk::Element research_people_card(std::span<const PersonListRow> rows, const FamilyTree& tree,
                                 const ResearchDraft& draft) {
  std::vector<tk::Element> children;
  std::vector<tk::Element> chips;
  for (std::size_t i = 0; i < draft.people.size(); ++i)
    chips.push_back(removable_chip(research_person_label(tree, draft.people[i]), m::ResearchRemovePerson{i}));
  children.push_back(tk::element(tk::wrapping_row(std::move(chips)).spacing(4).line_spacing(4)));
  children.push_back(tk::element(padded_text_input(lookup_text("research_log.add_person"), draft.people_search)
                                     .id(kResearchPersonSearchId)
                                     .on_input([](std::string typed) { return msg(m::ResearchPeopleSearch{std::move(typed)}); })
                                     .width(tk::fill())));
  // A blank search has no matches anyway; the check also leaves out the empty button row, which
  // would otherwise still take part in the card's layout.
  if (!text::is_blank(draft.people_search)) {
    std::vector<tk::Element> buttons;
    for (const PersonListRow* row : research_person_matches(rows, draft))
      buttons.push_back(tk::element(tk::button(sized_text(name_with_life_span(*row), 11))
                                        .padding(tk::Padding(1, 6))
                                        .style(pill_button_style)
                                        .on_press(msg(m::ResearchAddPerson{row->id}))));
    children.push_back(tk::element(tk::wrapping_row(std::move(buttons)).spacing(4).line_spacing(4)));
  }
  // With nobody chosen the card gets no count instead of a zero. The cards of the searches and the
  // log steps do the same.
  std::optional<std::uint64_t> count;
  if (!draft.people.empty()) count = draft.people.size();
  return icon_titled_card("people", lookup_text("research_log.people"), count, std::move(children));
}

// The status picker, marked as changed when the draft's status differs from the copy's. Labels are
// collected in the order of kEditorStatuses, so the index the pick list reports can be looked up
// in that table.
tk::Element research_status_field(const ResearchDraft& draft, const std::optional<ResearchDraft>& pristine) {
  std::vector<std::string> labels;
  // Stays empty when the draft's status is not in the table; the pick list then starts with
  // nothing chosen.
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < std::size(kEditorStatuses); ++i) {
    labels.push_back(research_status_label(kEditorStatuses[i]));
    if (kEditorStatuses[i] == draft.status) at = i;
  }
  tk::Element pick = tk::element(tk::pick_list(std::move(labels), at, [](std::size_t i) {
                                   // An index past the table falls back to the first entry: 2
                                   // gives Abandoned, 3 would give Open.
                                   return msg(m::ResearchSetStatus{kEditorStatuses[i < std::size(kEditorStatuses) ? i : 0]});
                                 }).style(form_pick_list_style).width(tk::fill()));
  return labelled_field(lookup_text("research_log.status"), pristine && pristine->status != draft.status, std::nullopt,
                        std::move(pick));
}

// A card's foot button, on a row that takes the card's whole width.
tk::Element research_foot_button(std::string label, Message message) {
  return tk::element(tk::row({tk::element(small_text_button(std::move(label), std::move(message))), tk::horizontal_space()}));
}

}  // namespace

// Row 2 and a field whose enum number is 3 give "attempt-2-3". The row is a position, so after row
// 1 is removed the old row 2 answers to the ids of row 1.
std::string research_attempt_field_id(std::size_t row, AttemptField field) {
  return fmt::format("attempt-{}-{}", row, static_cast<int>(field));
}

// Row 0 gives "log-0-date". The editor takes the date input's id from here, so the form and the
// code that moves the focus cannot drift apart.
std::string research_log_date_id(std::size_t row) { return fmt::format("log-{}-date", row); }

// Open leaves the switch by its break and shares the last return, so a value outside the three
// names would read as open too.
std::string research_status_label(ResearchStatus status) {
  switch (status) {
    case ResearchStatus::Solved: return lookup_text("research_log.solved");
    case ResearchStatus::Abandoned: return lookup_text("research_log.abandoned");
    case ResearchStatus::Open: break;
  }
  return lookup_text("research_log.open");
}

// Either text is enough. A draft with notes, persons or attempts but only spaces in both title and
// question does not count as savable.
bool research_draft_savable(const ResearchDraft& draft) {
  return !text::is_blank(draft.title) || !text::is_blank(draft.question);
}

// Counts changed parts, not single edits: a new title and three edited attempts give 2, one for
// the title and one for the attempts as a whole. The text in the person search is not compared, so
// searching alone leaves the count as it was.
std::uint64_t research_change_count(const ResearchDraft& draft, const std::optional<ResearchDraft>& pristine) {
  if (!pristine) return 0;
  const ResearchDraft& p = *pristine;
  const bool parts[] = {draft.title != p.title,       draft.question != p.question, draft.conclusion != p.conclusion,
                        draft.notes != p.notes,       draft.status != p.status,     draft.log != p.log,
                        draft.people != p.people,     draft.attempts != p.attempts};
  return static_cast<std::uint64_t>(std::count(std::begin(parts), std::end(parts), true));
}

std::vector<const PersonListRow*> research_person_matches(std::span<const PersonListRow> rows,
                                                          const ResearchDraft& draft) {
  if (text::is_blank(draft.people_search)) return {};
  // The limit applies before chosen persons are dropped. With eight hits of which two are already
  // chosen, six remain, and a ninth hit is not fetched to fill the gap.
  std::vector<const PersonListRow*> out = first_rows_by_search(rows, draft.people_search, kResearchPersonMatches);
  std::erase_if(out, [&](const PersonListRow* row) {
    return std::find(draft.people.begin(), draft.people.end(), row->id) != draft.people.end();
  });
  return out;
}

// Builds the cards from top to bottom: details, persons, searches, log steps, then conclusion and
// notes. The order of the push_back calls is the order on the page.
tk::Element research_question_editor(std::span<const PersonListRow> rows, const FamilyTree& tree,
                                     const ResearchDraft& draft, const std::optional<ResearchDraft>& pristine) {
  static constexpr ResearchTextRow kHeadRows[] = {{"research_log.field.title", ResearchFormField::Title},
                                                  {"research_log.field.question", ResearchFormField::Question}};
  static constexpr ResearchTextRow kFootRows[] = {{"research_log.field.conclusion", ResearchFormField::Conclusion},
                                                  {"research_log.field.notes", ResearchFormField::Notes}};
  std::vector<tk::Element> body;

  std::vector<tk::Element> details = research_text_fields(kHeadRows, draft, pristine);
  details.push_back(research_status_field(draft, pristine));
  body.push_back(icon_titled_card("research", lookup_text("section.details"), std::nullopt, std::move(details)));

  body.push_back(research_people_card(rows, tree, draft));

  std::vector<tk::Element> attempts;
  // The loop index is what the card's messages carry back, so the cards must follow draft.attempts
  // one for one, with none skipped.
  for (std::size_t i = 0; i < draft.attempts.size(); ++i) attempts.push_back(research_attempt_card(i, draft.attempts[i]));
  attempts.push_back(research_foot_button(lookup_text("research_log.add_attempt"), m::ResearchAddAttempt{}));
  attempts.push_back(tk::element(sized_text(lookup_text("research_log.negative_hint"), 11)));
  std::optional<std::uint64_t> attempt_count;
  if (!draft.attempts.empty()) attempt_count = draft.attempts.size();
  body.push_back(icon_titled_card("research_log", lookup_text("research_log.searches"), attempt_count, std::move(attempts)));

  std::vector<tk::Element> steps;
  // The step's text beside its date while its placeholder reads whole
  // there, else under it: in a side panel's width it kept "what was ch…".
  const std::string step_hint = lookup_text("research_log.step");
  // The room the placeholder needs, reckoned like the date's width: a hint measured at 130.2 gives
  // 131 + 28 = 159. It is passed as min_fill below, so the point at which the text moves under the
  // date follows the length of the hint in the current language.
  const float step_room = std::ceil(tk::measure_line(step_hint, {}, 16).width) + 2 * 12 + 4;
  for (std::size_t i = 0; i < draft.log.size(); ++i) {
    std::vector<tk::Element> fields;
    fields.push_back(tk::element(padded_text_input(lookup_text("research_log.date"), draft.log[i].date)
                                     .id(research_log_date_id(i))
                                     .on_input([i](std::string typed) { return msg(m::ResearchLogDate{i, std::move(typed)}); })
                                     .width(research_date_width())));
    fields.push_back(tk::element(padded_text_input(step_hint, draft.log[i].text)
                                     .id(fmt::format("log-{}-text", i))
                                     .on_input([i](std::string typed) { return msg(m::ResearchLogText{i, std::move(typed)}); })
                                     .width(tk::fill())));
    steps.push_back(panel_header_with_close(
        {tk::element(tk::wrapping_row(std::move(fields)).spacing(4).line_spacing(4).min_fill(step_room).width(tk::fill()))},
        m::ResearchRemoveLog{i}));
  }
  steps.push_back(research_foot_button(lookup_text("research_log.add_step"), m::ResearchAddLog{}));
  std::optional<std::uint64_t> step_count;
  if (!draft.log.empty()) step_count = draft.log.size();
  body.push_back(icon_titled_card("history", lookup_text("research_log.log"), step_count, std::move(steps)));

  body.push_back(icon_titled_card("quality", lookup_text("section.notes"), std::nullopt,
                                  research_text_fields(kFootRows, draft, pristine)));

  // One answer drives both sides of the footer: a savable draft gets the save message and no note,
  // any other gets the note and no save message. The change count is only passed along, so an
  // unchanged draft with a title still gets its save message.
  const bool savable = research_draft_savable(draft);
  FormActions actions;
  actions.cancel_label = lookup_text("action.cancel");
  actions.cancel = m::CancelResearchEdit{};
  actions.save_label = lookup_text("action.save");
  if (savable) actions.save = Message(m::SaveResearch{});
  actions.change_count = research_change_count(draft, pristine);
  if (!savable) actions.note = lookup_text("research_log.needs_save");
  return panel_page_frame(lookup_text("research_log.edit"), std::move(body), std::move(actions));
}

}  // namespace corvane::ui
