/*
 * Composes the texts and frames that the inspector's sections have in common. The text helpers
 * build up a string and put a separator in only when something already stands before it, so
 * missing or blank parts leave no stray marks. citation_label finds the name of the source and
 * hangs the result of citation_detail_text on it. Sections hand their finished rows to
 * inspector_section, which picks the card or the plain form.
 */
#include "gui/detail_view/facts.hpp"

#include <utility>

#include "dates/display.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "model/labels.hpp"
#include "query/display.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

constexpr std::string_view kFactsDot = " \xC2\xB7 ";     // " · "
constexpr std::string_view kFactsDash = " \xE2\x80\x94 ";  // " — "
// Measured in characters rather than bytes, after white space has been collapsed.
constexpr std::size_t kTranscriptChars = 60;


}  // namespace

// Blank parts are skipped inside add, so a missing prefix or suffix leaves no doubled or trailing
// blank.
std::string person_title(const Person& person) {
  std::string out;
  auto add = [&out](const std::string& part) {
    if (text::is_blank(part)) return;
    if (!out.empty()) out += ' ';
    out += part;
  };
  if (person.name.prefix) add(*person.name.prefix);
  add(person_display_name(person));
  if (person.name.suffix) add(*person.name.suffix);
  return out;
}

tk::Element labelled_value_row(std::string label, std::string value) {
  label += ':';
  std::vector<tk::Element> items;
  items.push_back(tk::element(sized_text(std::move(label), 13).style(muted_text_style)));
  items.push_back(tk::element(sized_text(std::move(value), 14)));
  return tk::element(tk::wrapping_row(std::move(items))
                         .spacing(6)
                         .line_spacing(0));
}

// A null place means none. The date passes through display_imprecise_date, so the result is for
// showing and not for parsing back.
std::string date_place_text(const std::optional<std::string>& date, const std::string* place) {
  std::string out = date ? display_imprecise_date(*date) : std::string();
  if (place) {
    if (!out.empty()) out += ", ";
    out += *place;
  }
  return out;
}

// With base "Baker", an age of "40" and the note "retired", the result is "Baker · ", the age
// label, ": 40 — retired". An empty base starts straight with the first fact.
std::string event_facts_text(std::string base, const EventTexts& facts) {
  struct Part {
    std::string_view key;
    const std::optional<std::string>* value;
  };
  // The order of this table is the order on screen. It holds pointers into facts, which must
  // outlive the loop.
  const Part parts[] = {{"field.cause", &facts.cause},
                        {"field.age", &facts.age},
                        {"field.agency", &facts.agency},
                        {"field.address", &facts.address}};
  std::string out = std::move(base);
  for (const Part& part : parts) {
    if (text::absent_or_blank(*part.value)) continue;
    if (!out.empty()) out += kFactsDot;
    out += lookup_text(part.key);
    out += ": ";
    out += **part.value;
  }
  if (!text::absent_or_blank(facts.note)) {
    if (!out.empty()) out += kFactsDash;
    out += *facts.note;
  }
  return out;
}

tk::Element inspector_section_heading(std::string title) {
  return tk::element(tk::column({tk::element(tk::Space(tk::shrink(), tk::fixed(8))),
                                 tk::element(sized_text(std::move(title), 17)
                                                 .font(tk::Font::named("Inter", tk::Weight::Semibold))),
                                 tk::element(tk::container(tk::Space(tk::fill(), tk::fixed(1)))
                                                 .width(tk::fill())
                                                 .height(tk::fixed(1))
                                                 .style(divider_style))})
                         .spacing(4)
                         .width(tk::fill()));
}

// The plain form uses neither icon nor count. Rows are taken over by value and moved on, so the
// caller's vector is spent after the call.
tk::Element inspector_section(bool card, std::string_view icon, std::string title,
                              std::optional<std::uint64_t> count, std::vector<tk::Element> rows) {
  if (card) return icon_titled_card(icon, std::move(title), count, std::move(rows));
  std::vector<tk::Element> items;
  items.reserve(rows.size() + 1);
  items.push_back(inspector_section_heading(std::move(title)));
  for (tk::Element& row : rows) items.push_back(std::move(row));
  return tk::element(tk::column(std::move(items)).spacing(6).width(tk::fill()));
}

// Goes from the kind to its word, from the word to its group and from there to the colour, so
// kinds in one group share a colour.
Rgba event_kind_color(EventKind kind) {
  return event_group_color(event_color_group_of_kind(event_kind_word(kind)));
}

tk::Color to_tk_color(const Rgba& rgba) { return tk::Color{rgba.r, rgba.g, rgba.b, rgba.a}; }

// The parts come in a fixed order and blank ones are left out. The certainty is not joined by the
// dot but follows in brackets, and stands at the very start when nothing else is given;
// citation_label tests for that bracket.
std::string citation_detail_text(const SourceCitation& citation) {
  std::string out;
  auto add = [&out](std::string_view part) {
    if (!out.empty()) out += kFactsDot;
    out += part;
  };
  if (!text::absent_or_blank(citation.page)) add(*citation.page);
  if (!text::absent_or_blank(citation.data_date)) add(display_imprecise_date(*citation.data_date));
  if (!text::absent_or_blank(citation.role)) add(*citation.role);
  if (!text::absent_or_blank(citation.text)) {
    // Runs of white space, line breaks included, become single blanks, so the transcript fits in a
    // one-line label and the limit counts only what is shown.
    std::string joined;
    for (std::string_view word : text::split_white_space(*citation.text)) {
      if (!joined.empty()) joined += ' ';
      joined += word;
    }
    std::string quoted = "\xE2\x80\x9E";  // „
    quoted += text::take_chars(joined, kTranscriptChars);
    // A text of exactly 60 characters is quoted whole; one of 61 shows the first 60 and the
    // ellipsis.
    if (text::char_count(joined) > kTranscriptChars) quoted += "\xE2\x80\xA6";  // …
    quoted += "\xE2\x80\x9D";                                                     // ”
    add(quoted);
  }
  if (citation.certainty) {
    if (!out.empty()) out += "  ";
    out += '(';
    out += lookup_text(std::string("certainty.") + std::string(certainty_word(*citation.certainty)));
    out += ')';
  }
  return out;
}

// Tries the title of the source in the tree first, then the citation's display text, then the id,
// then the free text. A blank title counts as missing, so the button does not lose its name.
std::string citation_label(const FamilyTree& tree, const SourceCitation& citation) {
  std::string base;
  bool found = false;
  if (const SourceId* id = target_id(citation.target)) {
    // The tree keys sources with the signs around the id: "S1" is looked up as "@S1@".
    auto it = tree.sources.find("@" + id->value + "@");
    if (it != tree.sources.end() && !text::is_blank(it->second.title)) {
      base = it->second.title;
      found = true;
    }
  }
  if (!found) {
    if (citation.display) base = *citation.display;
    else if (const SourceId* id = target_id(citation.target)) base = id->value;
    else if (const std::string* free = target_free(citation.target)) base = *free;
  }
  std::string detail = citation_detail_text(citation);
  if (detail.empty()) return base;
  // A detail that is only the certainty follows after a blank, as in "Parish register (…)"; a page
  // follows after a comma, as in "Parish register, 12".
  base += detail.starts_with('(') ? " " : ", ";
  base += detail;
  return base;
}

std::string formatted_name(const Person& person) { return format_person_name_global(person); }

}  // namespace corvane::ui
