/*
 * Builds the form cards for parents, children and other relations, and supplies the person picker,
 * labels and buttons they share; the event editor uses the picker and labels too. Each card reads
 * the draft, fills the options of the open combo through person_picker_rows, and sends edits as
 * messages with the couple, child or relation index. The optional `kept` object is passed down to
 * the picker, where it answers the people search in place of the plain search. The last functions
 * turn the draft's age warnings into lines of text.
 */
#include "gui/edit/family.hpp"

#include <algorithm>
#include <utility>

#include "edit/draft.hpp"
#include "edit/draft_checks.hpp"
#include "gui/app/derived_records.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/detail_view/relatives.hpp"
#include "gui/edit/field_messages.hpp"
#include "gui/edit/widgets.hpp"
#include "gui/kit/form_styles.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/search.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "i18n/locale.hpp"
#include "i18n/relation_kinds.hpp"
#include "i18n/text_args.hpp"
#include "model/labels.hpp"
#include "model/records.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

bool family_id_listed(std::span<const std::string> ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Shared by the parent, child and relation pickers. It passes no extra actions to the combo: where
// a new person can be created, the card adds a separate row for that. The caller fills `options`
// only when `open` equals `id`.
tk::Element family_picker(ComboId id, std::optional<ComboId> open, std::string_view placeholder_key,
                          const std::string& search, TextMessage on_edit, std::vector<ComboOption> options) {
  tk::TextInput input = padded_text_input(lookup_text(placeholder_key), search)
                            .width(tk::fill())
                            .on_input([send = std::move(on_edit)](std::string text) { return msg(send(std::move(text))); });
  return combo_field(id, open, std::move(input), std::move(options), {});
}

tk::Element family_chip_row(std::vector<tk::Element> chips) {
  return tk::element(tk::Wrap(std::move(chips)).spacing(4).line_spacing(4).width(tk::fill()));
}

// Runs parallel to the glyph array: entry s of one belongs to entry s of the other. The parent and
// child cards loop over both with a fixed 3, so a new entry means changing both arrays and both
// loops.
constexpr Sex kFamilySexes[] = {Sex::Male, Sex::Female, Sex::Unknown};
constexpr const char* kFamilySexGlyphs[] = {"\xE2\x99\x82", "\xE2\x99\x80", "?"};

}  // namespace

// Callers pass a trimmed, non-empty name, since it is shown in quotes as it stands. The buttons
// must already carry their messages; this only lays them out after the label.
tk::Element create_new_row(const std::string& name, std::vector<tk::Element> buttons) {
  std::vector<tk::Element> items;
  items.push_back(tk::element(sized_text(lookup_text("action.create_new") + " \"" + name + "\":", 13)));
  for (tk::Element& b : buttons) items.push_back(std::move(b));
  // A wrap, not a row: a long typed name in the narrow inspector moves the
  // buttons to the next line instead of squeezing them to nothing.
  return tk::element(
      tk::Wrap(std::move(items)).spacing(6).line_spacing(4).align_y(tk::Alignment::Center).width(tk::fill()));
}

// The glyph is only the button's text. What gets created depends entirely on the message, so the
// two must be chosen from the same array position.
tk::Button create_person_button(std::string glyph, Message message) {
  return tk::button(sized_text(std::move(glyph), 13))
      .padding(tk::Padding(4, 8))
      .style(pill_button_style)
      .on_press(msg(std::move(message)));
}

tk::Element section_subheading(std::string_view key, std::optional<tk::Element> trailing) {
  tk::Element title =
      tk::element(sized_text(lookup_text(key), 15).font(tk::Font::named("Inter", tk::Weight::Semibold)));
  // Without a trailing element the title is returned alone, not wrapped in a row.
  if (!trailing) return title;
  return tk::element(tk::row({std::move(title), std::move(*trailing)}).spacing(6).align_y(tk::Alignment::Center));
}

// Falls back in two steps. An id the tree does not know is returned as it is, without a life span;
// a known person without a name gets the id in place of the name, still followed by the life span.
// A chip therefore has a text even for a person missing from the tree.
std::string person_label_by_id(const FamilyTree& tree, std::string_view id) {
  auto it = tree.persons.find(std::string(id));
  if (it == tree.persons.end()) return std::string(id);
  const Person& p = it->second;
  std::string name = format_person_name_global(p);
  if (name.empty()) name = std::string(id);
  // A named static lets the conditionals below yield a reference in both cases instead of copying
  // the date. It stands for a missing date, whether the whole event or only its date is absent.
  static const std::string kNoDate;
  const std::string& birth = p.birth && p.birth->date ? *p.birth->date : kNoDate;
  const std::string& death = p.death && p.death->date ? *p.death->date : kNoDate;
  return name + life_span_suffix(birth, death);
}

// Returns at most `max` matches in search order, leaving out both excluded lists. The result holds
// pointers to rows, not copies, so it is meant for building options at once and not for keeping.
std::vector<const PersonListRow*> person_picker_rows(std::span<const PersonListRow> rows, std::string_view query,
                                                     std::span<const std::string> excluded,
                                                     std::span<const std::string> excluded_too, std::size_t max,
                                                     PeopleSearchMatches* kept) {
  // Every excluded id can take one of the first rows, so that many more are read.
  const std::size_t wanted = max + excluded.size() + excluded_too.size();
  // The query is trimmed for both searches, so spaces around a typed name do not affect the
  // matches. Example for the count: with max 8, two ids in one list and one in the other, 11 rows
  // are read, and 8 remain even if all three excluded people are among them.
  std::vector<const PersonListRow*> found = kept ? kept->first_rows(rows, text::trim(query), wanted)
                                                 : first_rows_by_search(rows, text::trim(query), wanted);
  // Filtering comes after the search and before the cut; cutting to `max` first could leave a
  // short list although more matches exist.
  std::erase_if(found, [&](const PersonListRow* row) {
    return family_id_listed(excluded, row->id) || family_id_listed(excluded_too, row->id);
  });
  // Excluded people who did not match leave surplus rows: if only one of the three was found, 10
  // remain and are cut to 8.
  if (found.size() > max) found.resize(max);
  return found;
}

// Each option's message carries the person's id, not a row position, so the choice does not depend
// on the order of the list.
std::vector<ComboOption> child_picker_options(std::span<const PersonListRow> rows, std::string_view query,
                                              std::span<const std::string> excluded,
                                              std::span<const std::string> excluded_too, std::size_t max,
                                              PeopleSearchMatches* kept) {
  std::vector<ComboOption> options;
  for (const PersonListRow* row : person_picker_rows(rows, query, excluded, excluded_too, max, kept))
    options.push_back({Message(m::EditPersonChildAdd{row->id}), name_with_life_span(*row)});
  return options;
}

// Differs from the child version only in the message, which also names the couple the person
// joins.
std::vector<ComboOption> parent_picker_options(Index couple, std::span<const PersonListRow> rows,
                                               std::string_view query, std::span<const std::string> excluded,
                                               std::span<const std::string> excluded_too, std::size_t max,
                                               PeopleSearchMatches* kept) {
  std::vector<ComboOption> options;
  for (const PersonListRow* row : person_picker_rows(rows, query, excluded, excluded_too, max, kept))
    options.push_back(
        {Message(m::EditPersonParentAdd{couple, row->id}), name_with_life_span(*row)});
  return options;
}

// Takes the glyph first and the name second, while new_parent_button takes the name before the
// glyph. Both are strings, so the compiler does not notice a swap.
tk::Button new_child_button(std::string glyph, std::string name, Sex sex) {
  return create_person_button(std::move(glyph), m::EditPersonChildCreate{std::move(name), sex});
}

tk::Button new_parent_button(Index couple, std::string name, std::string glyph, Sex sex) {
  return create_person_button(std::move(glyph), m::EditPersonParentCreate{couple, std::move(name), sex});
}

// Writes one block per parent couple: heading with buttons, partner chips, picker, create row and
// remove button. All messages carry the couple's index c, which is only valid for the draft this
// card was built from.
tk::Element parents_card(const PersonDraft& draft, const FamilyTree& tree, std::span<const PersonListRow> rows,
                         std::optional<ComboId> open, PeopleSearchMatches* kept) {
  std::vector<tk::Element> items;
  // A one-element array, so that the edited person can be passed as an excluded list and is not
  // offered as their own parent.
  const std::string own[] = {draft.id};
  for (Index c = 0; c < draft.parent_couples.size(); ++c) {
    const ParentCoupleDraft& couple = draft.parent_couples[c];
    std::vector<tk::Element> trailing;
    // The kind belongs to the couple, not to a single partner, so there is one button in the
    // heading for both.
    trailing.push_back(child_kind_button(couple.kind, false, m::EditPersonParentKindCycle{c}));
    // The references bound below point into `family`, which lives until the end of this block.
    if (auto family = parent_couple_family(draft, c, tree)) {
      const auto& [choice, unions] = *family;
      // Looks for the chosen union to learn its position. If the choice is the second entry (n =
      // 1), the label gets ordinal 2; if it matches no entry, no button is added.
      for (std::size_t n = 0; n < unions.size(); ++n) {
        if (unions[n].union_id != choice) continue;
        // The year counts only when `has_year` is set; otherwise the label is made without one.
        const std::optional<std::int32_t> year =
            unions[n].has_year ? std::optional<std::int32_t>(unions[n].year) : std::nullopt;
        trailing.push_back(tk::element(tk::button(sized_text(union_ordinal_label(n + 1, year), 13))
                                           .padding(tk::Padding(2, 8))
                                           .style(pill_button_style)
                                           .on_press(msg(m::EditPersonParentUnionCycle{c}))));
        break;
      }
    }
    // Only the first couple gets the plain heading; all later ones are titled as additional
    // parents.
    items.push_back(section_subheading(c == 0 ? "relation.parents" : "relation.parents_additional",
                                       tk::element(tk::row(std::move(trailing)).spacing(4))));
    if (!couple.partners.empty()) {
      std::vector<tk::Element> chips;
      for (Index p = 0; p < couple.partners.size(); ++p)
        chips.push_back(removable_chip(person_label_by_id(tree, couple.partners[p]), m::EditPersonParentRemove{c, p}));
      items.push_back(family_chip_row(std::move(chips)));
    }
    const ComboId id = combo_id(ComboTag::ParentAdd, c);
    std::vector<ComboOption> options;
    // Leaves out this couple's partners and the edited person. A partner of another couple is
    // still offered.
    if (open && *open == id)
      options = parent_picker_options(c, rows, couple.search, couple.partners, own, kMaxPersonOptions, kept);
    items.push_back(family_picker(
        id, open, "placeholder.add_parents", couple.search,
        [c](std::string text) { return Message(m::EditPersonParentSearch{c, std::move(text)}); }, std::move(options)));
    // Does not depend on the combo being open: the create row stays as long as the search holds
    // more than whitespace, and the new person gets the trimmed name.
    const std::string name(text::trim(couple.search));
    if (!name.empty()) {
      std::vector<tk::Element> buttons;
      for (std::size_t s = 0; s < 3; ++s)
        buttons.push_back(tk::element(new_parent_button(c, name, kFamilySexGlyphs[s], kFamilySexes[s])));
      items.push_back(create_new_row(name, std::move(buttons)));
    }
    // With a single couple there is no remove button, so this card offers no way to drop the last
    // one; its partners can still be removed one by one.
    if (draft.parent_couples.size() > 1)
      items.push_back(
          tk::element(small_text_button(lookup_text("action.remove_parent_couple"), m::EditPersonRemoveParentCouple{c})));
  }
  items.push_back(tk::element(small_text_button(lookup_text("action.add_parent_couple"), m::EditPersonAddParentCouple{})));
  return form_subcard(std::move(items));
}

// Works like the parents card, but with one flat list, so the picker's combo id and search message
// need no index.
tk::Element children_card(const PersonDraft& draft, const FamilyTree& tree, std::span<const PersonListRow> rows,
                          std::optional<ComboId> open, PeopleSearchMatches* kept) {
  std::vector<tk::Element> items;
  items.push_back(section_subheading("relation.children"));
  if (!draft.children.empty()) {
    std::vector<tk::Element> chips;
    // Each child adds two neighbours to the wrap, the name chip and then the kind button. Both
    // messages use the child's position j.
    for (Index j = 0; j < draft.children.size(); ++j) {
      const std::string& child = draft.children[j];
      chips.push_back(removable_chip(person_label_by_id(tree, child), m::EditPersonChildRemove{j}));
      // Kinds are stored by child id, not by position, so the lookup does not depend on the order
      // of the children. A child without an entry counts as Birth.
      auto kind = draft.child_kinds.find(child);
      chips.push_back(child_kind_button(kind == draft.child_kinds.end() ? ChildKind::Birth : kind->second, true,
                                        m::EditPersonChildKindCycle{j}));
    }
    items.push_back(family_chip_row(std::move(chips)));
  }
  const std::string own[] = {draft.id};
  const ComboId id = combo_id(ComboTag::ChildAdd);
  std::vector<ComboOption> options;
  // Children already listed and the edited person are left out, so neither can be added through
  // the picker.
  if (open && *open == id) options = child_picker_options(rows, draft.child_search, draft.children, own, kMaxPersonOptions, kept);
  items.push_back(family_picker(
      id, open, "placeholder.add_children", draft.child_search,
      [](std::string text) { return Message(m::EditPersonChildSearch{std::move(text)}); }, std::move(options)));
  const std::string name(text::trim(draft.child_search));
  if (!name.empty()) {
    std::vector<tk::Element> buttons;
    for (std::size_t s = 0; s < 3; ++s)
      buttons.push_back(tk::element(new_child_button(kFamilySexGlyphs[s], name, kFamilySexes[s])));
    items.push_back(create_new_row(name, std::move(buttons)));
  }
  return form_subcard(std::move(items));
}

// Duplicates are judged by the displayed label, not the stored name: two names that translate to
// the same text give one option.
std::vector<std::string> relation_kind_options(std::span<const std::string> in_use) {
  std::vector<std::string> options;
  auto add = [&options](std::string label) {
    if (std::find(options.begin(), options.end(), label) == options.end()) options.push_back(std::move(label));
  };
  for (const RelationKindEntry& entry : relation_kinds_snapshot())
    if (!entry.hidden) add(relation_kind_label(entry.name));
  // Runs after the known kinds and does not check `hidden`, so a hidden kind that is still in use
  // is offered all the same, behind the visible ones.
  for (const std::string& name : in_use) add(relation_kind_label(name));
  return options;
}

// Writes one inner card per relation row. A row shows either its chosen person or a person picker,
// never both, depending on whether `target` is empty.
tk::Element relations_card(const PersonDraft& draft, const FamilyTree& tree, std::span<const PersonListRow> rows,
                           std::optional<ComboId> open, std::span<const std::string> kind_options,
                           PeopleSearchMatches* kept) {
  std::vector<tk::Element> items;
  items.push_back(section_subheading("relation.other"));
  const std::string own[] = {draft.id};
  for (Index r = 0; r < draft.relation_rows.size(); ++r) {
    const RelationRow& row = draft.relation_rows[r];
    const ComboId kind_id = combo_id(ComboTag::RelationKind, r);
    std::vector<ComboOption> kinds;
    // Each row has two combos, for kind and person, with different tags, so opening one does not
    // fill the list of the other.
    if (open && *open == kind_id)
      for (const RankedMatch& match : rank_search_matches(row.kind, kind_options))
        kinds.push_back({Message(m::EditRelationKind{r, *match.label}), *match.label,
                         match.exact});
    tk::TextInput kind_input =
        padded_text_input(lookup_text("placeholder.relation_kind"), row.kind)
            .width(tk::fill())
            .on_input([r](std::string text) { return msg(m::EditRelationKind{r, std::move(text)}); });
    tk::Element kind = label_above_element(
        lookup_text("label.relation_kind"),
        combo_field(kind_id, open, std::move(kind_input), std::move(kinds),
                    vocab_quick_add_entries(VocabList::Relations, row.kind, kind_options)));
    std::vector<tk::Element> column;
    column.push_back(tk::element(tk::row({tk::element(tk::container(std::move(kind)).width(tk::fill())),
                                          tk::element(close_x_button(m::RemoveRelation{r}))})
                                     .spacing(4)
                                     .align_y(tk::Alignment::End)));
    // Clearing the target sends a message; the picker returns in the next build, when the row's
    // target is empty.
    if (!row.target.empty()) {
      column.push_back(removable_chip(person_label_by_id(tree, row.target), m::ClearRelationTarget{r}));
    } else {
      // Only the edited person is excluded, not the targets of other rows, so the same person can
      // be linked by more than one relation.
      const ComboId person_id = combo_id(ComboTag::RelationTarget, r);
      std::vector<ComboOption> people;
      if (open && *open == person_id)
        for (const PersonListRow* person : person_picker_rows(rows, row.search, own, {}, kMaxPersonOptions, kept))
          people.push_back({Message(m::SetRelationTarget{r, person->id}),
                            name_with_life_span(*person)});
      column.push_back(label_above_element(
          lookup_text("label.person"),
          family_picker(person_id, open, "placeholder.add_person", row.search,
                        [r](std::string text) { return Message(m::EditRelationSearch{r, std::move(text)}); },
                        std::move(people))));
    }
    // Placed after the branch, so the note can be written before a person is chosen.
    column.push_back(label_above_input(
        lookup_text("field.notes"),
        padded_text_input(std::string(), row.note)
            .on_input([r](std::string text) { return msg(m::EditRelationNote{r, std::move(text)}); }),
        tk::fill()));
    std::vector<tk::Element> card;
    card.push_back(tk::element(tk::column(std::move(column)).spacing(8).width(tk::fill())));
    items.push_back(form_subcard(std::move(card)));
  }
  items.push_back(tk::element(small_text_button(lookup_text("action.add_relation"), m::AddRelation{})));
  return form_subcard(std::move(items));
}

// Texts come out in the order age_warnings returns them. Example: TooYoung with a Child relative
// and 12 years looks up "edit.link_child_parent_age" with the count 12 and the person's name.
std::vector<std::string> link_warning_texts(const PersonDraft& draft, const FamilyTree& tree) {
  std::vector<std::string> out;
  for (const AgeWarning& w : age_warnings(draft, tree)) {
    // A warning about someone the tree does not hold is dropped, because its text is built around
    // the name looked up there.
    if (!tree.persons.contains(w.person)) continue;
    const TextArgs name = {{"name", person_label_in_tree(tree, w.person)}};
    const bool child = w.relative == AgeRelative::Child;
    // The count is needed by the plural texts only; WrongOrder uses a text without a number.
    const auto years = static_cast<std::uint64_t>(w.years);
    // There is no default branch: a problem added to the enum produces no text until it gets a
    // case here.
    switch (w.problem) {
      case AgeProblem::WrongOrder:
        out.push_back(lookup_text_with_args(child ? "edit.link_child_born_before_parent" : "edit.link_child_before_parent",
                                            name));
        break;
      case AgeProblem::TooYoung:
        out.push_back(
            lookup_plural_text(child ? "edit.link_child_parent_age" : "edit.link_parent_too_young", years, name));
        break;
      // This case and the next have one text each, whichever relative the warning concerns.
      case AgeProblem::TooOld: out.push_back(lookup_plural_text("edit.link_parent_too_old", years, name)); break;
      case AgeProblem::GapTooLarge: out.push_back(lookup_plural_text("edit.link_spouse_gap", years, name)); break;
    }
  }
  return out;
}

std::vector<tk::Element> link_warning_lines(const PersonDraft& draft, const FamilyTree& tree) {
  std::vector<tk::Element> lines;
  // The non-const reference allows each text to be moved out of the temporary list, which lives
  // until the loop ends.
  for (std::string& text : link_warning_texts(draft, tree))
    lines.push_back(tk::element(sized_text(std::move(text), 11).style(warning_text_color)));
  return lines;
}

}  // namespace corvane::ui
