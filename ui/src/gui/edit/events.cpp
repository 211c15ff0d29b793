/*
 * Builds the edit form's event and attribute cards from a draft and the kind lists their pickers
 * offer. The draft is only read here: each edit leaves as a message that names its row by index.
 * One event editor serves both a person's events and a couple's facts, and the owner's union index
 * decides which messages, combo ids and fact references it uses. Changed markers come from
 * comparing a row with the baseline's row at the same index. A combo's option list is filled only
 * while that combo's id equals the open one.
 */
#include "gui/edit/events.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "edit/draft.hpp"
#include "edit/draft_checks.hpp"
#include "gui/app/derived_records.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/edit/family.hpp"
#include "gui/edit/fields.hpp"
#include "gui/edit/widgets.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/form_styles.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/search.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "i18n/locale.hpp"
#include "model/kind_labels.hpp"
#include "model/records.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"
#include "vocab.hpp"

namespace corvane::ui {

namespace {

// The order here is the order in which the labels are offered, ahead of vocabulary and in-use
// names. Other is left out because it stands for a custom name, which has no fixed label to list.
constexpr std::array kPersonEventKinds = {
    EventKind::Adoption,    EventKind::Baptism,        EventKind::Blessing,   EventKind::FirstCommunion,
    EventKind::Confirmation, EventKind::BarMitzvah,    EventKind::BasMitzvah, EventKind::Residence,
    EventKind::Emigration,  EventKind::Immigration,    EventKind::Naturalization, EventKind::Census,
    EventKind::Graduation,  EventKind::Ordination,     EventKind::Retirement, EventKind::Will,
    EventKind::Probate,     EventKind::Burial,         EventKind::Cremation,  EventKind::Exhumation,
    EventKind::Reburial};
// Census and Residence are in the person's list too; the two lists are built separately, so
// neither hides the other.
constexpr std::array kCoupleEventKinds = {EventKind::Engagement,        EventKind::MarriageBann,
                                          EventKind::MarriageContract,  EventKind::MarriageLicense,
                                          EventKind::MarriageSettlement, EventKind::Separation,
                                          EventKind::Census,            EventKind::Residence};

// The comparison is exact, so "Census" and "census" would be two entries. The first occurrence
// keeps its place, which makes the order of the calls the order of the options.
void append_once(std::vector<std::string>& options, std::string_view name) {
  if (std::find(options.begin(), options.end(), name) == options.end()) options.emplace_back(name);
}

// Takes the labels by value and extends them, so the built-in labels always come first. With
// labels Burial and Will, vocabulary Will and Guild, and in-use Guild and Muster, the result is
// Burial, Will, Guild, Muster.
std::vector<std::string> kind_options_of(std::vector<std::string> labels, const std::vector<NameEntry>* vocabulary,
                                         std::span<const std::string> in_use) {
  // A null vocabulary only skips this step; the names in use are still added.
  if (vocabulary)
    for (const NameEntry& entry : *vocabulary) append_once(labels, entry.name);
  for (const std::string& name : in_use) append_once(labels, name);
  return labels;
}

// N is deduced from the array, so kinds can be added to it without a count to update. It is an
// upper bound for the result: two kinds whose labels read the same in the current language give
// one entry.
template <std::size_t N>
std::vector<std::string> event_labels_of(const std::array<EventKind, N>& kinds) {
  std::vector<std::string> labels;
  labels.reserve(N);
  for (EventKind kind : kinds) append_once(labels, lookup_text(event_kind_label_key(kind)));
  return labels;
}

// The message of one field of the row: EditEvent, or EditCoupleEvent for a couple's fact.
Message event_edit_message(const EventOwner& owner, EventFieldEdit edit) {
  // The test is whether a union index is present, not its value: index 0 is a valid union.
  if (owner.union_index) return m::EditCoupleEvent{*owner.union_index, owner.event, std::move(edit)};
  return m::EditEvent{owner.event, std::move(edit)};
}

// `Edit` is the event_edit type that wraps the typed text. The owner is captured by copy because
// the function runs on later input, when the caller's owner, a temporary in events_block, is gone.
template <class Edit>
TextMessage event_text_edit(const EventOwner& owner) {
  return [owner](std::string text) { return event_edit_message(owner, Edit{std::move(text)}); };
}

// A couple's combo id takes the union index as well, because event indexes start again at 0 in
// each union.
ComboId event_combo(const EventOwner& owner, ComboTag person, ComboTag couple) {
  if (owner.union_index) return combo_id(couple, *owner.union_index, owner.event);
  return combo_id(person, owner.event);
}

// The kind is edited as text: typing and picking an option send the same TypeName message. Nothing
// here turns that text back into an EventKind; the row arrives with `kind` and `event_type`
// already set.
tk::Element event_kind_row(const EventOwner& owner, const EventRow& row, const EventRow* stored,
                           const EventRowLists& lists) {
  // For Other the row's own name is shown, for a built-in kind its label in the current language.
  // This text is also the search query for the options below.
  const std::string value =
      row.kind == EventKind::Other ? row.event_type : lookup_text(event_kind_label_key(row.kind));
  const ComboId id = event_combo(owner, ComboTag::EventKind, ComboTag::CoupleEventKind);
  std::vector<ComboOption> options;
  // Ranking runs only for the open combo, so a form with many events pays for one list per frame
  // at most.
  if (lists.open && *lists.open == id)
    for (const RankedMatch& match : rank_search_matches(value, lists.kind_options))
      options.push_back({Message(event_edit_message(owner, event_edit::TypeName{*match.label})),
                         *match.label, match.exact});
  tk::TextInput input = padded_text_input(lookup_text("placeholder.custom_name"), value)
                            .width(tk::fill())
                            .on_input([send = event_text_edit<event_edit::TypeName>(owner)](std::string text) {
                              return msg(send(std::move(text)));
                            });
  // Unlike the options, the quick-add entries are requested whether or not the combo is open.
  std::vector<ComboAction> extras = vocab_quick_add_entries(VocabList::Events, value, lists.kind_options);
  // The kind alone is not enough: renaming one custom event to another keeps the kind at Other and
  // changes only `event_type`.
  const bool changed = stored && (stored->kind != row.kind || stored->event_type != row.event_type);
  tk::Element field = labelled_field(lookup_text("label.kind"), changed, std::nullopt,
                                     combo_field(id, lists.open, std::move(input), std::move(options), std::move(extras)));
  // Each branch is wrapped in Message because the two message types differ and a conditional
  // expression needs one common type.
  Message remove = owner.union_index ? Message(m::RemoveCoupleEvent{*owner.union_index, owner.event})
                                     : Message(m::RemoveEvent{owner.event});
  // The field has its label above the input, so aligning to the end puts the remove button level
  // with the input instead of the label.
  return tk::element(tk::row({std::move(field), tk::element(close_x_button(std::move(remove)))})
                         .spacing(4)
                         .align_y(tk::Alignment::End));
}

// A chip's remove message carries the participant's position in the row, so it fits only the list
// this frame was built from.
tk::Element event_participants(const EventOwner& owner, const EventRow& row, const EventRowLists& lists,
                               const std::optional<std::string>& excluded, const std::optional<std::string>& excluded_too) {
  // Stands in for a missing tree: no lookup succeeds in it, so the chips show the raw ids.
  static const FamilyTree kNoTree;
  const FamilyTree& tree = lists.tree ? *lists.tree : kNoTree;
  std::vector<tk::Element> chips;
  for (Index j = 0; j < row.participants.size(); ++j)
    chips.push_back(removable_chip(person_label_by_id(tree, row.participants[j]),
                                   event_edit_message(owner, event_edit::RemoveParticipant{j})));
  const ComboId id = event_combo(owner, ComboTag::EventParticipant, ComboTag::CoupleEventParticipant);
  std::vector<ComboOption> options;
  // People already taking part are passed as excluded, so the picker cannot offer the same person
  // twice for one event. The optional ids are collected into a vector because the picker takes
  // them as one list.
  if (lists.open && *lists.open == id) {
    std::vector<std::string> others;
    if (excluded) others.push_back(*excluded);
    if (excluded_too) others.push_back(*excluded_too);
    for (const PersonListRow* person :
         person_picker_rows(lists.people_rows, row.participant_search, row.participants, others, kMaxPersonOptions))
      options.push_back(
          {Message(event_edit_message(owner, event_edit::AddParticipant{person->id})),
           name_with_life_span(*person)});
  }
  tk::TextInput input = padded_text_input(lookup_text("placeholder.add_person"), row.participant_search)
                            .width(tk::fill())
                            .on_input([send = event_text_edit<event_edit::ParticipantSearch>(owner)](std::string text) {
                              return msg(send(std::move(text)));
                            });
  std::vector<tk::Element> inner;
  // The wrap is added only when there are chips, or the column's spacing would leave a gap above
  // the picker.
  if (!chips.empty()) inner.push_back(tk::element(tk::Wrap(std::move(chips)).spacing(4).line_spacing(4).width(tk::fill())));
  inner.push_back(combo_field(id, lists.open, std::move(input), std::move(options), {}));
  return tk::element(tk::column({tk::element(sized_text(lookup_text("field.with"), 13)),
                                 tk::element(tk::column(std::move(inner)).spacing(4).width(tk::fill()))})
                         .spacing(2)
                         .width(tk::fill()));
}

}  // namespace

// With a null `stored`, each `stored && ...` test below is false, so a row that has no baseline
// counterpart shows no changed markers. The order of the pushes is the order on screen.
tk::Element event_row_editor(const EventOwner& owner, const EventRow& row, const EventRow* stored,
                             const EventRowLists& lists, std::optional<std::string> excluded,
                             std::optional<std::string> excluded_too) {
  std::vector<tk::Element> parts;
  parts.push_back(event_kind_row(owner, row, stored, lists));
  parts.push_back(form_date_field(lookup_text("label.date"), std::nullopt, row.date, stored && stored->date != row.date,
                                  lists.parse_year, event_text_edit<event_edit::Date>(owner)));
  // The place field needs this reference in addition to the text sender, and it must name the same
  // row as `owner`.
  const PlaceField place = owner.union_index ? PlaceField(place_field::CoupleEventPlace{*owner.union_index, owner.event})
                                             : PlaceField(place_field::EventPlace{owner.event});
  parts.push_back(form_place_field(lookup_text("label.place"), row.place, stored && stored->place != row.place,
                                   event_combo(owner, ComboTag::EventPlace, ComboTag::CoupleEventPlace), lists.open,
                                   place, lists.place_names, event_text_edit<event_edit::Place>(owner)));
  // An absent note and an empty one differ: the note is written or not.
  parts.push_back(form_text_field(lookup_text("field.notes"), row.note.value_or(""), stored && stored->note != row.note,
                                  event_text_edit<event_edit::Note>(owner)));
  // The key-stop checkbox and the citation editor share this reference, so both act on the same
  // event.
  const FactRef fact = owner.union_index ? FactRef(fact::CoupleEvent{*owner.union_index, owner.event})
                                         : FactRef(fact::Event{owner.event});
  parts.push_back(key_stop_checkbox(row.highlight, fact, true));
  parts.push_back(event_participants(owner, row, lists, excluded, excluded_too));
  // The gap pointer is never null here, which tells the citation editor that an event can carry a
  // gap; the optional it points to may still be empty.
  parts.push_back(citation_editor(fact, row.citations, &row.no_evidence, lists.citation_lists, lists.open));
  return tk::element(tk::column(std::move(parts)).spacing(8).width(tk::fill()));
}

// The member's address is taken only after the null test. Person and couple events share the
// vocabulary's `event_kind` list, so a custom name is offered in both pickers.
std::vector<std::string> event_kind_options(const Vocabulary* vocabulary, std::span<const std::string> in_use) {
  return kind_options_of(event_labels_of(kPersonEventKinds), vocabulary ? &vocabulary->event_kind : nullptr, in_use);
}

std::vector<std::string> couple_event_kind_options(const PersonDraft& draft, const Vocabulary* vocabulary,
                                                   std::span<const std::string> in_use) {
  // Without a union there is no couple fact to edit, so the labels are not looked up at all.
  if (draft.unions.empty()) return {};
  return kind_options_of(event_labels_of(kCoupleEventKinds), vocabulary ? &vocabulary->event_kind : nullptr, in_use);
}

std::vector<std::string> attribute_kind_options(const Vocabulary* vocabulary, std::span<const std::string> in_use) {
  std::vector<std::string> labels;
  // Relies on the enum: the kinds must run from 0 without gaps and Other must come after them. A
  // kind declared behind Other would not be offered.
  for (std::uint8_t k = 0; k < static_cast<std::uint8_t>(AttributeKind::Other); ++k)
    append_once(labels, lookup_text(attribute_kind_label_key(static_cast<AttributeKind>(k))));
  return kind_options_of(std::move(labels), vocabulary ? &vocabulary->attribute_kind : nullptr, in_use);
}

std::vector<tk::Element> events_block(const PersonDraft& draft, const PersonDraft& baseline,
                                      const EventRowLists& lists, const RowKeeper* keep) {
  std::vector<tk::Element> items;
  items.push_back(tk::element(sized_text(lookup_text("hint.blank_unknown"), 11)));
  for (Index i = 0; i < draft.event_rows.size(); ++i) {
    // Rows pair by position. With two baseline rows, the draft's third row (i = 2) gets null and
    // so has no markers.
    const EventRow* stored = i < baseline.event_rows.size() ? &baseline.event_rows[i] : nullptr;
    // Captures by reference, including `i` and `stored`, which end with this iteration. A keeper
    // must therefore call the builder before it returns and must not store it.
    const auto build = [&] {
      std::vector<tk::Element> card;
      card.push_back(event_row_editor(EventOwner{std::nullopt, i}, draft.event_rows[i], stored, lists));
      return form_subcard(std::move(card));
    };
    items.push_back(keep ? (*keep)(i, build) : build());
  }
  items.push_back(tk::element(small_text_button(lookup_text("action.add_event"), m::AddEvent{})));
  return items;
}

// Follows the same pattern as the event cards, but the row is built inline because only persons
// have attributes here. `kind_options` should come from attribute_kind_options, since picked
// labels are sent back as the type name.
std::vector<tk::Element> attributes_block(const PersonDraft& draft, const PersonDraft& baseline,
                                          std::span<const std::string> kind_options, CitationLists citation_lists,
                                          std::optional<ComboId> open) {
  std::vector<tk::Element> items;
  for (Index i = 0; i < draft.attribute_rows.size(); ++i) {
    const AttributeRow& row = draft.attribute_rows[i];
    const AttributeRow* stored = i < baseline.attribute_rows.size() ? &baseline.attribute_rows[i] : nullptr;
    const std::string shown =
        row.kind == AttributeKind::Other ? row.attribute_type : lookup_text(attribute_kind_label_key(row.kind));
    const ComboId id = combo_id(ComboTag::AttrKind, i);
    std::vector<ComboOption> options;
    if (open && *open == id)
      for (const RankedMatch& match : rank_search_matches(shown, kind_options))
        options.push_back({Message(m::EditAttrTypeName{i, *match.label}), *match.label,
                           match.exact});
    // The handlers capture the index by value because they run after the loop has ended.
    tk::TextInput input = padded_text_input(lookup_text("placeholder.custom_name"), shown)
                              .width(tk::fill())
                              .on_input([i](std::string text) { return msg(m::EditAttrTypeName{i, std::move(text)}); });
    // As with events, a change between two custom names leaves the kind at Other, so the name is
    // compared too.
    const bool kind_changed = stored && (stored->kind != row.kind || stored->attribute_type != row.attribute_type);
    tk::Element kind = labelled_field(
        lookup_text("label.kind"), kind_changed, std::nullopt,
        combo_field(id, open, std::move(input), std::move(options),
                    vocab_quick_add_entries(VocabList::Attrs, shown, kind_options)));
    tk::Element kind_row = tk::element(tk::row({std::move(kind), tk::element(close_x_button(m::RemoveAttribute{i}))})
                                           .spacing(4)
                                           .align_y(tk::Alignment::End));
    tk::Element value = form_text_field(lookup_text("label.value"), row.value, stored && stored->value != row.value,
                                        [i](std::string text) { return Message(m::EditAttributeValue{i, std::move(text)}); });
    // Passes a gap pointer like an event does, so an attribute can also record why no evidence
    // exists.
    tk::Element citations = citation_editor(fact::Attribute{i}, row.citations, &row.no_evidence, citation_lists, open);
    std::vector<tk::Element> card;
    card.push_back(tk::element(
        tk::column({std::move(kind_row), std::move(value), std::move(citations)}).spacing(8).width(tk::fill())));
    items.push_back(form_subcard(std::move(card)));
  }
  items.push_back(tk::element(small_text_button(lookup_text("action.add_attribute"), m::AddAttribute{})));
  return items;
}

}  // namespace corvane::ui
