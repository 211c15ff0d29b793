/*
 * Draws the source citations of a person draft as editable rows and reports the user's edits as
 * messages; the draft is read and not changed here. sources_section_body makes a group each for
 * birth, death and the person as a whole, and citation_editor fills a group by calling
 * append_citation for its citations in order. Messages about one citation carry the fact and its
 * position, which tell the receiver which entry is meant. A combo shows its list when the passed
 * `open` id equals its own.
 */
#include "gui/edit/citations.hpp"

#include <algorithm>
#include <utility>

#include "edit/draft.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/edit/evidence_gap.hpp"
#include "gui/edit/field_messages.hpp"
#include "gui/edit/fields.hpp"
#include "gui/edit/pick_lists.hpp"
#include "gui/edit/widgets.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/form_styles.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/search.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// A plain input of the form sending `send` with every edit.
tk::TextInput citation_input(std::string_view placeholder_key, std::string value, TextMessage send) {
  return padded_text_input(lookup_text(placeholder_key), std::move(value))
      .style([](const tk::Theme& theme, tk::Status status) { return field_look_style(theme, status, FieldLook::Plain); })
      .on_input([send = std::move(send)](std::string text) { return msg(send(std::move(text))); });
}

tk::Element labelled_citation_input(std::string_view label_key, std::string_view placeholder_key, std::string value,
                                    TextMessage send) {
  return label_above_input(lookup_text(label_key), citation_input(placeholder_key, std::move(value), std::move(send)),
                           tk::fill());
}

// Options of a citation combo, only while it is the open one.
template <class M>
std::vector<ComboOption> citation_options(const ComboId& id, const std::optional<ComboId>& open, std::string_view typed,
                                          std::span<const std::string> candidates, const FactRef& fact, Index citation) {
  // Ranking is done for the open combo alone; a closed one gets an empty list. The callers pass as
  // M the type they also give the text input, so a pick and typing arrive as one kind of message.
  std::vector<ComboOption> options;
  if (!open || !(*open == id)) return options;
  for (const RankedMatch& match : rank_search_matches(typed, candidates))
    options.push_back({M{fact, fact_row(fact), citation, *match.label}, *match.label, match.exact});
  return options;
}

// White space around either text is ignored and the rest must be equal, case included: " Parish
// book " finds "Parish book", but "parish book" does not.
bool names_existing_source(std::string_view trimmed, std::span<const std::string> titles) {
  return std::any_of(titles.begin(), titles.end(),
                     [trimmed](const std::string& title) { return text::trim(title) == trimmed; });
}

// Adds the rows of one citation from top to bottom. The fixed fields come first; what follows them
// depends on the source text: nothing when it is blank, a note when it matches a known title, else
// a category field for the new source.
void append_citation(std::vector<tk::Element>& rows, const FactRef& fact, Index i, const SourceCitation& citation,
                     const CitationLists& lists, const std::optional<ComboId>& open) {
  const std::string source = citation_source_text(citation);
  // The id joins the combo's role, the fact and the position, so the source and category lists of
  // one citation open apart.
  const ComboId source_id = citation_combo_id(ComboTag::CitationSource, fact, i);
  tk::Element source_field = combo_field(
      source_id, open, citation_input("placeholder.source", source, citation_text_message<m::EditCitationSource>(fact, i)),
      citation_options<m::EditCitationSource>(source_id, open, source, lists.source_titles, fact, i), {});
  rows.push_back(tk::element(
      tk::row({tk::element(tk::container(label_above_element(lookup_text("label.source"), std::move(source_field)))
                               .width(tk::fill())),
               tk::element(close_x_button(m::RemoveCitation{fact, fact_row(fact), i}))})
          .spacing(4)
          .align_y(tk::Alignment::End)));

  tk::Element certainty = tk::element(
      tk::column({tk::element(sized_text(lookup_text("label.certainty"), 13)), certainty_pick_list(fact, i, citation.certainty)})
          .spacing(2));
  rows.push_back(tk::element(tk::row({labelled_citation_input("label.page", "placeholder.page", citation.page.value_or(""),
                                                              citation_text_message<m::EditCitationPage>(fact, i)),
                                      std::move(certainty)})
                                 .spacing(8)));
  rows.push_back(tk::element(
      tk::row({labelled_citation_input("label.entry_date", "placeholder.cite_date", citation.data_date.value_or(""),
                                       citation_text_message<m::EditCitationDataDate>(fact, i)),
               labelled_citation_input("label.role", "placeholder.role", citation.role.value_or(""),
                                       citation_text_message<m::EditCitationRole>(fact, i))})
          .spacing(8)));
  rows.push_back(labelled_citation_input("label.transcript", "placeholder.transcript", citation.text.value_or(""),
                                         citation_text_message<m::EditCitationText>(fact, i)));
  rows.push_back(tk::element(tk::button(sized_text(lookup_text("cite.add_scan"), 12))
                                 .padding(tk::Padding(3, 8))
                                 .style(pill_button_style)
                                 .on_press(msg(m::CiteAddMedia{fact, fact_row(fact), i}))));

  // This is a view into `source`, which lives to the end of the function; trimming a temporary
  // string here would leave the view dangling.
  const std::string_view trimmed = text::trim(source);
  if (trimmed.empty()) return;
  // The early return keeps the category field away from a source that already exists.
  if (names_existing_source(trimmed, lists.source_titles)) {
    rows.push_back(tk::element(sized_text(lookup_text("cite.links_existing"), 11).style(success_text_color)));
    return;
  }
  const std::string category = citation.new_category.value_or("");
  const ComboId category_id = citation_combo_id(ComboTag::CitationCategory, fact, i);
  std::vector<ComboOption> options =
      citation_options<m::EditCitationCategory>(category_id, open, category, lists.categories, fact, i);
  std::vector<ComboAction> foot;
  // The quick-add entries are built just while the category list is open, from the typed text and
  // the known categories.
  if (open && *open == category_id) foot = vocab_quick_add_entries(VocabList::Categories, category, lists.categories);
  tk::Element field = combo_field(
      category_id, open,
      citation_input("placeholder.category", category, citation_text_message<m::EditCitationCategory>(fact, i)),
      std::move(options), std::move(foot));
  rows.push_back(label_above_element(lookup_text("sources.field.category"), std::move(field)));
}

}  // namespace

// Free text is tried first, then the id; a target with neither gives an empty string, which
// append_citation treats as no source.
std::string citation_source_text(const SourceCitation& citation) {
  if (const std::string* free = target_free(citation.target)) return *free;
  if (const SourceId* id = target_id(citation.target)) return id->value;
  return {};
}

// The gap pointer has three states. Null means the gap editor never shows. A pointer to an empty
// optional shows it while there are no citations. A filled one shows it even beside citations, so
// a statement already made stays in view.
tk::Element citation_editor(const FactRef& fact, const std::vector<SourceCitation>& citations,
                            const std::optional<NoEvidence>* gap, CitationLists lists, std::optional<ComboId> open) {
  std::vector<tk::Element> rows;
  for (Index i = 0; i < citations.size(); ++i) append_citation(rows, fact, i, citations[i], lists, open);
  if (gap && (citations.empty() || gap->has_value())) rows.push_back(evidence_gap_editor(fact, *gap));
  // The button does not depend on the list, so a first citation can be added to an empty one.
  rows.push_back(tk::element(small_text_button(lookup_text("sources.add_cite"), m::AddCitation{fact, fact_row(fact)})));
  return tk::element(tk::column(std::move(rows)).spacing(8).padding(tk::Padding(0, 0, 0, 12)).width(tk::fill()));
}

tk::Element citation_group(std::string_view key, tk::Element element) {
  return tk::element(
      tk::column({tk::element(sized_text(lookup_text(key), 13).font(tk::Font::named("Inter", tk::Weight::Bold))),
                  std::move(element)})
          .spacing(2));
}

tk::Element sources_section_body(const PersonDraft& draft, CitationLists lists, std::optional<ComboId> open) {
  std::vector<tk::Element> parts;
  parts.push_back(citation_group(
      "field.birth_date", citation_editor(fact::Birth{}, draft.birth_citations, &draft.birth_no_evidence, lists, open)));
  parts.push_back(thin_divider());
  parts.push_back(citation_group(
      "field.death_date", citation_editor(fact::Death{}, draft.death_citations, &draft.death_no_evidence, lists, open)));
  parts.push_back(thin_divider());
  // Null in place of a no-evidence field keeps the gap editor out of this group, even when it has
  // no citations.
  parts.push_back(
      citation_group("sources.person_level", citation_editor(fact::Person{}, draft.citations, nullptr, lists, open)));
  return tk::element(tk::column(std::move(parts)).spacing(8).width(tk::fill()));
}

}  // namespace corvane::ui
