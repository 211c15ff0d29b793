/*
 * Lays out the unions of a person draft as a column of editable blocks, followed by a search box
 * for adding a spouse. The draft is not changed here: inputs and buttons send messages, and those
 * of a block carry the union's index in draft.unions, so they make sense only against the order
 * they were drawn from. spouses_unions_editor computes the ordinals for the whole draft, then
 * pairs each union with its baseline and hands both to union_block. The search box shows
 * draft.partner_search, so the typed text survives a redraw.
 */
#include "gui/edit/spouses.hpp"

#include <algorithm>
#include <utility>

#include "dates/display.hpp"
#include "edit/draft.hpp"
#include "edit/draft_checks.hpp"
#include "gui/app/derived_records.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/detail_view/relatives.hpp"
#include "gui/edit/evidence_gap.hpp"
#include "gui/edit/family.hpp"
#include "gui/edit/fields.hpp"
#include "gui/edit/widgets.hpp"
#include "gui/kit/form_styles.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/labels.hpp"
#include "model/records.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

tk::Element spouse_bold_label(std::string_view key) {
  return tk::element(sized_text(lookup_text(key), 12).font(tk::Font::named("Inter", tk::Weight::Bold)));
}

tk::Element spouse_pill(std::string label, Message message) {
  return tk::element(tk::button(sized_text(std::move(label), 13))
                         .padding(tk::Padding(2, 8))
                         .style(pill_button_style)
                         .on_press(msg(std::move(message))));
}

// An unset kind reads as a marriage. Of the set kinds only Civil has its own label here; any other
// is shown as partners.
std::string_view union_kind_key(const std::optional<UnionKind>& kind) {
  if (!kind) return "union.marriage";
  return *kind == UnionKind::Civil ? "union.civil" : "union.partners";
}

template <class M>
TextMessage union_text(Index i) {
  // Makes the input handler of one text field: the message type M picks the field and the captured
  // index picks the union. M must be constructible from the index and the text, in that order.
  return [i](std::string text) { return Message(M{i, std::move(text)}); };
}

// An existing gap keeps its editor visible even when date and place are blank, so it can still be
// edited. Without one, a non-blank date or place is needed: "1890" with no place shows the editor,
// two blank fields do not.
bool gap_shown(const std::optional<NoEvidence>& gap, std::string_view date, std::string_view place) {
  return gap || !text::trim(date).empty() || !text::trim(place).empty();
}

// `base` is null for a union that has no baseline. Each comparison below tests it first, so the
// fields of such a union are not marked as changed.
tk::Element union_block(const PersonDraft& draft, Index i, const UnionDraft* base, const FamilyTree& tree,
                        const EventRowLists& lists, const std::optional<DraftUnionOrdinal>& ordinal) {
  const UnionDraft& u = draft.unions[i];
  std::vector<tk::Element> parts;

  std::vector<tk::Element> name;
  name.push_back(tk::element(sized_text(person_label_in_tree(tree, u.partner), 14)
                                 .font(tk::Font::named("Inter", tk::Weight::Bold))));
  // The ordinal line is left out when the union has none, and the name then stands alone in its
  // column.
  if (ordinal)
    name.push_back(tk::element(sized_text(union_ordinal_label(ordinal->n, ordinal->year), 13).style(muted_text_style)));
  parts.push_back(tk::element(tk::row({tk::element(tk::column(std::move(name)).width(tk::fill())),
                                       spouse_pill(lookup_text(union_kind_key(u.union_kind)), m::EditSpouseUnionCycle{i}),
                                       tk::element(close_x_button(m::EditPersonSpouseRemove{i}))})
                                  .spacing(8)
                                  .align_y(tk::Alignment::Center)));

  parts.push_back(spouse_bold_label("label.married"));
  // The changed mark comes from comparing the raw strings, so a date written differently counts as
  // changed even if it means the same day.
  parts.push_back(form_date_field(lookup_text("label.date"), std::nullopt, u.marriage_date,
                                  base && base->marriage_date != u.marriage_date, lists.parse_year,
                                  union_text<m::EditSpouseMarriageDate>(i)));
  parts.push_back(form_place_field(lookup_text("label.place"), u.marriage_place,
                                   base && base->marriage_place != u.marriage_place,
                                   combo_id(ComboTag::MarriagePlace, i), lists.open, place_field::MarriagePlace{i},
                                   lists.place_names, union_text<m::EditSpouseMarriagePlace>(i)));
  parts.push_back(form_text_field(lookup_text("field.notes"), u.marriage_note,
                                  base && base->marriage_note != u.marriage_note,
                                  union_text<m::EditSpouseMarriageNote>(i)));
  if (gap_shown(u.marriage_no_evidence, u.marriage_date, u.marriage_place))
    parts.push_back(evidence_gap_editor(fact::Wedding{i}, u.marriage_no_evidence));

  // The end of the union has one set of fields for both outcomes. The pill shows "label.annulled"
  // only for Annulment and "label.divorced" for any other end kind, including when no end has been
  // entered.
  parts.push_back(tk::element(tk::row({spouse_pill(
      lookup_text(u.end_kind == EventKind::Annulment ? "label.annulled" : "label.divorced"),
      m::EditSpouseEndKindCycle{i})})));
  parts.push_back(form_date_field(lookup_text("label.date"), std::nullopt, u.end_date, base && base->end_date != u.end_date,
                                  lists.parse_year, union_text<m::EditSpouseDivorceDate>(i)));
  parts.push_back(form_place_field(lookup_text("label.place"), u.end_place, base && base->end_place != u.end_place,
                                   combo_id(ComboTag::DivorcePlace, i), lists.open, place_field::DivorcePlace{i},
                                   lists.place_names, union_text<m::EditSpouseDivorcePlace>(i)));
  if (gap_shown(u.end_no_evidence, u.end_date, u.end_place))
    parts.push_back(evidence_gap_editor(fact::UnionEnd{i}, u.end_no_evidence));

  parts.push_back(spouse_bold_label("label.couple_events"));
  for (Index k = 0; k < u.event_rows.size(); ++k) {
    // Stored events are paired by position, not by identity. With two events in the baseline and
    // three in the draft, the third (k = 2) gets null and is treated as having no stored version.
    const EventRow* stored = base && k < base->event_rows.size() ? &base->event_rows[k] : nullptr;
    std::vector<tk::Element> card;
    // Neither partner takes part in the couple's own fact as a witness.
    card.push_back(event_row_editor(EventOwner{i, k}, u.event_rows[k], stored, lists, draft.id, u.partner));
    parts.push_back(form_subcard(std::move(card)));
  }
  parts.push_back(tk::element(small_text_button(lookup_text("action.add_couple_event"), m::AddCoupleEvent{i})));
  parts.push_back(tk::element(small_text_button(lookup_text("action.another_union"), m::EditSpouseAnotherUnion{i})));
  // Splitting is offered only when second_wedding_date finds a date, and the button shows that
  // date in readable form so the user can see which wedding would be split off.
  if (std::optional<std::string> second = second_wedding_date(draft, i, tree))
    parts.push_back(tk::element(small_text_button(
        lookup_text_with_args("action.split_union", {{"date", display_imprecise_date(*second)}}),
        m::EditSpouseSplitUnion{i})));
  bool earlier_same = false;
  // Looks only at the unions before this one, so the first union with a spouse never offers a
  // merge. With spouses A, B, A the button appears on the third block alone. The search stops at
  // the first match.
  for (Index j = 0; j < i && !earlier_same; ++j) earlier_same = draft.unions[j].partner == u.partner;
  if (earlier_same)
    parts.push_back(tk::element(small_text_button(lookup_text("action.merge_union"), m::EditSpouseMergeUnion{i})));
  return tk::element(tk::column(std::move(parts)).spacing(8).width(tk::fill()));
}

}  // namespace

std::vector<ComboOption> spouse_candidates(const PersonDraft& draft, std::span<const PersonListRow> rows,
                                           std::string_view query, std::size_t max) {
  // The spouses already in the draft are gathered for exclusion, so the picker cannot add the same
  // person twice; a further union with a present spouse goes through the block's own "another
  // union" button.
  std::vector<std::string> spouses;
  spouses.reserve(draft.unions.size());
  for (const UnionDraft& u : draft.unions) spouses.push_back(u.partner);
  const std::string own[] = {draft.id};
  std::vector<ComboOption> options;
  // Each option carries its finished message with the person's id, so picking it does not depend
  // on the label, which two people may share.
  for (const PersonListRow* row : person_picker_rows(rows, query, spouses, own, max))
    options.push_back({Message(m::EditPersonSpouseAdd{row->id}), name_with_life_span(*row)});
  return options;
}

tk::Button new_spouse_button(std::string glyph, std::string name, Sex sex) {
  return create_person_button(std::move(glyph), m::EditPersonSpouseCreate{std::move(name), sex});
}

const UnionDraft* union_baseline(const UnionDraft& draft_union, std::span<const UnionDraft> baseline) {
  // Tested before the search so that a new union with a known spouse is not compared with an older
  // union of the same couple.
  if (draft_union.is_new) return nullptr;
  // The spouse alone is not enough, because a couple may have several unions; the union id tells
  // them apart. The returned pointer refers to the caller's baseline and is valid only as long as
  // that storage is.
  for (const UnionDraft& b : baseline)
    if (b.partner == draft_union.partner && b.union_id == draft_union.union_id) return &b;
  return nullptr;
}

std::vector<tk::Element> spouses_unions_editor(const PersonDraft& draft, std::span<const UnionDraft> baseline,
                                               const FamilyTree& tree, const EventRowLists& lists) {
  std::vector<tk::Element> rows;
  rows.push_back(section_subheading("relation.spouses"));
  // Worked out once for the whole draft rather than per block. The loop reads it by union index,
  // so it must hold one entry for every union, empty where there is no ordinal.
  const std::vector<std::optional<DraftUnionOrdinal>> ordinals = union_ordinals(draft, tree);
  for (Index i = 0; i < draft.unions.size(); ++i)
    rows.push_back(union_block(draft, i, union_baseline(draft.unions[i], baseline), tree, lists, ordinals[i]));

  const ComboId id = combo_id(ComboTag::SpouseAdd);
  // Filled only while this combo is the open one, so a closed picker does not search the list of
  // people on each redraw.
  std::vector<ComboOption> options;
  if (lists.open && *lists.open == id)
    options = spouse_candidates(draft, lists.people_rows, draft.partner_search, kMaxPersonOptions);
  tk::TextInput input = padded_text_input(lookup_text("placeholder.add_spouse"), draft.partner_search)
                            .width(tk::fill())
                            .on_input([](std::string text) { return msg(m::EditPersonSpouseSearch{std::move(text)}); });
  rows.push_back(combo_field(id, lists.open, std::move(input), std::move(options), {}));
  // The trimmed text decides whether the create row appears and is the name the new person gets.
  // The input keeps the untrimmed text, so a space typed between two names is not lost.
  const std::string name(text::trim(draft.partner_search));
  if (!name.empty()) {
    std::vector<tk::Element> buttons;
    // `name` is passed as a copy to each button because the other buttons and the row below still
    // need it.
    buttons.push_back(tk::element(new_spouse_button("\xE2\x99\x82", name, Sex::Male)));
    buttons.push_back(tk::element(new_spouse_button("\xE2\x99\x80", name, Sex::Female)));
    buttons.push_back(tk::element(new_spouse_button("?", name, Sex::Unknown)));
    rows.push_back(create_new_row(name, std::move(buttons)));
  }
  return rows;
}

}  // namespace corvane::ui
