/*
 * Builds the birth and death controls from the draft and its diff, and decides whether the death
 * may be a key stop. The date and place fields take what they need from the caller: one year
 * parser for both dates, one list of place names and the currently open pick list for both places.
 * Edits leave as messages, and the next build reads the draft again, so the death key stop follows
 * what was typed.
 */
#include "gui/edit/life.hpp"

#include <utility>

#include "edit/draft.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/edit/field_messages.hpp"
#include "gui/edit/fields.hpp"
#include "gui/kit/form_styles.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "gui/state/edit_states.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// Spaces alone count as no text, so a field holding "  " does not enable the death key stop.
bool has_text(const std::string& s) { return !text::trim(s).empty(); }

}  // namespace

bool death_key_stop_enabled(const PersonDraft& d) {
  // One known thing is enough: with the deceased flag off and all texts blank, a single citation
  // still gives true. The highlight flag itself is not consulted.
  return d.deceased || has_text(d.death_date) || has_text(d.death_place) || has_text(d.death_note) ||
         has_text(d.death_cause) || !d.death_citations.empty();
}

std::string date_format_hint() {
  // Held in a local because `rest` is a view into it for the whole loop.
  const std::string examples = lookup_text("date.examples");
  std::string approx;
  std::string_view rest = examples;
  // Splits the translated examples at each bar, trims them and joins them with commas: "a | b||c"
  // becomes "a, b, c". The empty piece between the two bars is dropped and adds no comma.
  while (true) {
    const std::size_t bar = rest.find('|');
    const std::string_view item = text::trim(rest.substr(0, bar));
    if (!item.empty()) {
      if (!approx.empty()) approx += ", ";
      approx += item;
    }
    // The last piece has no bar after it, so it is handled before the loop ends. A text ending in
    // a bar leaves an empty rest, which gives one more blank piece and then stops.
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  return lookup_text_with_args("hint.date_format", {{"approx", approx}});
}

std::vector<tk::Element> life_section_body(const PersonDraft& draft, const PersonFieldDiff& diff,
                                           std::optional<ComboId> open, std::span<const std::string> place_names,
                                           DateYearFn parse_year) {
  std::vector<tk::Element> body;
  body.push_back(form_date_field(field_label(lookup_text("field.birth_date"), diff.both_ways, "born"), date_format_hint(), draft.birth_date, diff.birth_date,
                                 parse_year, text_message<m::EditBirthDate>()));
  body.push_back(form_place_field(field_label(lookup_text("field.birth_place"), diff.both_ways, "birthplace"), draft.birth_place, diff.birth_place,
                                  combo_id(ComboTag::BirthPlace), open, place_field::BirthPlace{}, place_names,
                                  text_message<m::EditBirthPlace>()));
  body.push_back(form_text_field(field_label(lookup_text("field.birth_note"), diff.both_ways, "born_note"), draft.birth_note, diff.birth_note,
                                 text_message<m::EditBirthNote>()));
  body.push_back(key_stop_checkbox(draft.birth_highlight, fact::Birth{}, true));
  // The flag does not hide the death fields below; they are built either way, so a death date can
  // be entered without ticking it.
  body.push_back(tk::element(tk::checkbox(lookup_text("field.deceased"), draft.deceased)
                                 .size(16)
                                 .spacing(8)
                                 .style(form_checkbox_style)
                                 .on_toggle([](bool on) { return msg(m::EditDeceased{on}); })));
  body.push_back(form_date_field(field_label(lookup_text("field.death_date"), diff.both_ways, "died"), lookup_text("hint.death_blank_unknown"),
                                 draft.death_date, diff.death_date, parse_year, text_message<m::EditDeathDate>()));
  body.push_back(form_place_field(field_label(lookup_text("field.death_place"), diff.both_ways, "deathplace"), draft.death_place, diff.death_place,
                                  combo_id(ComboTag::DeathPlace), open, place_field::DeathPlace{}, place_names,
                                  text_message<m::EditDeathPlace>()));
  body.push_back(form_text_field(field_label(lookup_text("field.death_cause"), diff.both_ways, "died_cause"), draft.death_cause, diff.death_cause,
                                 text_message<m::EditDeathCause>()));
  body.push_back(form_text_field(field_label(lookup_text("field.death_note"), diff.both_ways, "died_note"), draft.death_note, diff.death_note,
                                 text_message<m::EditDeathNote>()));
  const bool death_enabled = death_key_stop_enabled(draft);
  // The box gets the draft's highlight value even while disabled, whereas the birth's box above is
  // enabled unconditionally.
  body.push_back(key_stop_checkbox(draft.death_highlight, fact::Death{}, death_enabled));
  if (!death_enabled)
    body.push_back(tk::element(sized_text(lookup_text("edit.highlight_death_needs"), 13).style(muted_text_style)));
  return body;
}

}  // namespace corvane::ui
