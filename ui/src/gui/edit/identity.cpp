/*
 * Builds the controls for names, sex and the hand-set flags from the draft and its diff, and
 * returns them as a list for the caller to lay out. The text inputs and check boxes show the
 * draft's value and report an edit as a message, so nothing here changes the draft. The list has
 * six entries in either surname order, because both surnames share one nested column.
 */
#include "gui/edit/identity.hpp"

#include <utility>

#include "edit/draft.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/edit/field_messages.hpp"
#include "gui/edit/fields.hpp"
#include "gui/edit/pick_lists.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/form_styles.hpp"
#include "gui/state/edit_states.hpp"
#include "i18n/locale.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// A flag's check box and the info glyph of its hint, 6 apart.
tk::Element flag_row(std::string_view label_key, std::string_view hint_key, bool ticked, FlagMessage send) {
  std::vector<tk::Element> items;
  // The sender is moved into the toggle's closure because the check box calls it after this
  // function has returned.
  items.push_back(tk::element(tk::checkbox(lookup_text(label_key), ticked)
                                  .size(16)
                                  .spacing(8)
                                  .style(form_checkbox_style)
                                  .on_toggle([send = std::move(send)](bool on) { return msg(send(on)); })));
  // Without a hint element the row holds the check box alone.
  if (std::optional<tk::Element> hint = info_hint_of(lookup_text(hint_key))) items.push_back(std::move(*hint));
  return tk::element(tk::row(std::move(items)).spacing(6).align_y(tk::Alignment::Center));
}

}  // namespace

std::vector<tk::Element> identity_section_body(const PersonDraft& draft, const PersonFieldDiff& diff,
                                               bool birth_surname_first) {
  std::vector<tk::Element> body;
  body.push_back(form_text_field(field_label(lookup_text("field.given_name"), diff.both_ways, "given"), draft.given, diff.given_name,
                                 text_message<m::EditGiven>(), std::string(kEditGivenNameId)));
  // Pairs draft.maiden with diff.birth_surname; the married-name field below pairs draft.surname
  // with diff.surname. Crossing them would show one surname with the other's difference.
  tk::Element maiden = form_text_field(field_label(lookup_text("field.maiden_name"), diff.both_ways, "maiden_name"), draft.maiden, diff.birth_surname,
                                       text_message<m::EditMaiden>());
  tk::Element married = form_text_field(field_label(lookup_text("field.married_name"), diff.both_ways, "married_name"), draft.surname, diff.surname,
                                        text_message<m::EditSurname>());
  std::vector<tk::Element> surnames;
  // The flag decides only which field stands on top. Each was built with its own message, so
  // typing edits the same surname in both orders.
  if (birth_surname_first) {
    surnames.push_back(std::move(maiden));
    surnames.push_back(std::move(married));
  } else {
    surnames.push_back(std::move(married));
    surnames.push_back(std::move(maiden));
  }
  body.push_back(tk::element(tk::column(std::move(surnames)).spacing(8)));
  body.push_back(form_text_field(field_label(lookup_text("field.nickname"), diff.both_ways, "nickname"), draft.nickname, diff.nickname,
                                 text_message<m::EditNickname>()));
  body.push_back(labelled_field(field_label(lookup_text("field.sex"), diff.both_ways, "sex"), diff.sex, std::nullopt, sex_pick_list(draft.sex)));
  body.push_back(flag_row("field.no_descendants", "field.no_descendants_hint", draft.no_descendants,
                          flag_message<m::EditNoDescendants>()));
  body.push_back(
      flag_row("field.research", "field.research_hint", draft.research, flag_message<m::EditResearch>()));
  return body;
}

}  // namespace corvane::ui
