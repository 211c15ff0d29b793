/*
 * Picks the face of the sources panel and builds the read-only page of one source out of cards.
 * source_detail_view decides between form, page and list; source_page_view then calls one builder
 * per card, and a builder with nothing to show returns nullopt so that its card drops out. State
 * is only read here: buttons and the style list send messages instead. The citing persons come
 * from the cited-by index, while the lines under each person are found by scanning that person's
 * facts again. A CitationRow points at its citation and does not copy it, so rows are made and
 * used up while one card is built.
 */
#include "gui/panels/sources/source_page.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "gui/app/ui_msg.hpp"
#include "gui/detail_view/facts.hpp"
#include "gui/detail_view/link.hpp"
#include "gui/detail_view/media.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/panel.hpp"
#include "gui/kit/panel_page.hpp"
#include "gui/kit/styles.hpp"
#include "gui/panels/sources.hpp"
#include "gui/panels/sources/citation.hpp"
#include "gui/panels/sources/source_form.hpp"
#include "gui/panels/sources/source_list.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/kind_labels.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

namespace fs = std::filesystem;

// The position in this array is also the index the pick list sends back, so labels and messages
// both have to be taken from it in the same order.
constexpr CitationFormat kPageCitationStyles[] = {CitationFormat::EvidenceExplained, CitationFormat::Chicago};

// The photos as 96-px tiles that wrap, so a narrow panel cuts none; files
// that are not in the vault are left out.
std::optional<tk::Element> source_page_photos(const Source& source, const fs::path& vault_root) {
  // The real root is worked out once before the loop and handed to the check of each entry.
  const std::optional<fs::path> real_root = vault_real_root(vault_root);
  std::vector<tk::Element> tiles;
  // Tiles keep the order of source.media. An entry listed twice gives two tiles, since nothing
  // here removes duplicates.
  for (const std::string& entry : source.media)
    if (vault_media_file(vault_root, real_root, entry)) tiles.push_back(media_tile(vault_root, entry, 96));
  // A source whose entries all miss the vault gets no photo section, the same as one without
  // entries.
  if (tiles.empty()) return std::nullopt;
  return panel_section_with_child("camera", lookup_text("media.title"),
                                  tk::element(tk::wrapping_row(std::move(tiles)).spacing(4).line_spacing(4)),
                                  tk::ContainerStyleFn(card_style));
}

// The composed text serves both as the visible citation and as what the copy button puts on the
// clipboard, so the two agree for the chosen style.
std::optional<tk::Element> source_citation_card(const Source& source, CitationFormat style) {
  std::string citation = compose_source_citation(source, style);
  if (citation.empty()) return std::nullopt;
  std::vector<std::string> labels;
  // Stays empty when the stored style is not one of the offered ones; the pick list then gets no
  // selected index, while the card still shows the citation in that stored style.
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < std::size(kPageCitationStyles); ++i) {
    labels.push_back(citation_style_label(kPageCitationStyles[i]));
    if (kPageCitationStyles[i] == style) at = i;
  }
  tk::Row controls =
      tk::row({tk::element(tk::pick_list(std::move(labels), at,
                                         [](std::size_t i) {
                                           // An index past the end falls back to the first style:
                                           // with two styles, 1 sends Chicago and 2 would send
                                           // EvidenceExplained.
                                           return msg(m::CitationStyle{
                                               kPageCitationStyles[i < std::size(kPageCitationStyles) ? i : 0]});
                                         })
                               .text_size(11)
                               .padding(tk::Padding(5, 10))),
               tk::element(tk::button(sized_text(lookup_text("sources.copy_citation"), 13))
                               .padding(tk::Padding(3, 8))
                               .style(pill_button_style)
                               .on_press(msg(m::CopyToClipboard{citation})))})
          .spacing(4)
          .align_y(tk::Alignment::Center);
  // The citation is moved only here, after the copy button above has taken its own copy. Moving it
  // earlier would leave the button with a moved-from string.
  return icon_titled_card_single(
      "sources", lookup_text("sources.citation"),
      tk::element(tk::column({tk::element(sized_text(std::move(citation), 12)), tk::element(std::move(controls))})
                      .spacing(6)));
}

// Gathers the filled-in fields of the source. The web address is handled apart because it is drawn
// as a link button without a label.
std::optional<tk::Element> source_details_card(const Source& source) {
  std::vector<tk::Element> blocks;
  // The array order is the order on the card. It holds pointers to the optionals, so no text is
  // copied for fields that turn out absent or blank.
  const std::pair<const char*, const std::optional<std::string>*> fields[] = {
      {"sources.field.category", &source.category},       {"sources.field.publication", &source.publication},
      {"sources.field.abbreviation", &source.abbreviation}, {"sources.field.repository", &source.repository},
      {"sources.field.call_number", &source.call_number},   {"sources.field.text", &source.text},
      {"sources.field.notes", &source.notes}};
  for (const auto& [key, value] : fields)
    if (std::optional<tk::Element> block = labelled_value_block(key, *value)) blocks.push_back(std::move(*block));
  // The trimmed address is both the button's text and the address it opens, so stray spaces around
  // the stored value reach neither.
  if (source.url)
    if (std::optional<std::string> url = trimmed_nonempty(*source.url))
      blocks.push_back(tk::element(tk::button(sized_text(*url, 12).style(primary_text_style))
                                       .padding(tk::Padding(1, 0))
                                       .style(link_button_style)
                                       .on_press(msg(m::OpenUrl{*url}))));
  if (blocks.empty()) return std::nullopt;
  return icon_titled_card_single("sources", lookup_text("section.details"),
                                 tk::element(tk::column(std::move(blocks)).spacing(6)));
}

}  // namespace

std::optional<tk::Element> labelled_value_block(std::string_view label_key, const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  std::optional<std::string> kept = trimmed_nonempty(*value);
  if (!kept) return std::nullopt;
  return tk::element(tk::column({tk::element(sized_text(lookup_text(label_key), 11).style(muted_text_style)),
                                 tk::element(sized_text(std::move(*kept), 13))})
                         .spacing(1));
}

// Rows are appended, so several calls build one list in call order. Each row points into
// `citations`, which must therefore stay alive and unmoved as long as the rows are read; the label
// is copied.
void collect_citations_of_source(std::vector<CitationRow>& rows, std::string_view source_id, std::string_view label,
                                 const std::vector<SourceCitation>& citations) {
  for (const SourceCitation& citation : citations) {
    const SourceId* id = target_id(citation.target);
    // Compares the bare id with the one wrapped in at signs without building a new string. For the
    // value S1 and "@S1@" the sizes fit (2 + 2 = 4), both ends are '@', and the two characters
    // from position 1 are S1. Testing the size first also ensures that position 1 exists for
    // substr.
    if (!id || id->value.size() + 2 != source_id.size() || !source_id.starts_with('@') || !source_id.ends_with('@') ||
        source_id.substr(1, id->value.size()) != id->value)
      continue;
    rows.push_back(CitationRow{std::string(label), &citation});
  }
}

namespace {

// Every citation of the source among one person's facts, in fact order:
// general sources, birth, death, events, attributes, the events of marriage
// entries tied to no union, then the events of the unions they are a
// partner in (each union once, by id).
std::vector<CitationRow> person_citation_rows(const FamilyTree& tree, const Person& person, std::string_view source_id) {
  std::vector<CitationRow> rows;
  // The empty label marks a citation of the person as a whole; cited_by_card then prints the
  // detail text alone.
  collect_citations_of_source(rows, source_id, {}, person.sources);
  if (person.birth) collect_citations_of_source(rows, source_id, lookup_text("field.born"), person.birth->sources);
  if (person.death) collect_citations_of_source(rows, source_id, lookup_text("field.died"), person.death->sources);
  for (const Event& event : person.events)
    collect_citations_of_source(rows, source_id, event_kind_label(event), event.sources);
  for (const Attribute& attribute : person.attributes)
    collect_citations_of_source(rows, source_id, attribute_kind_label(attribute), attribute.sources);
  for (const UnresolvedUnion& marriage : person.unresolved_marriages())
    for (const Event& event : marriage.events)
      collect_citations_of_source(rows, source_id, event_kind_label(event), event.sources);
  // Works on a copy because the person is const. Sorting has to come before unique, which drops
  // only neighbouring duplicates: F2, F1, F2 becomes F1, F2, so the events of F2 are listed once.
  std::vector<std::string> unions = person.families_as_spouse;
  std::sort(unions.begin(), unions.end());
  unions.erase(std::unique(unions.begin(), unions.end()), unions.end());
  for (const std::string& id : unions) {
    const auto family = tree.families.find(id);
    // A union id without a family in the tree is passed over, and the remaining unions are still
    // read.
    if (family == tree.families.end()) continue;
    for (const Event& event : family->second.events)
      collect_citations_of_source(rows, source_id, event_kind_label(event), event.sources);
  }
  return rows;
}

}  // namespace

// Takes names and count from the index, and the lines under each name from the tree.
tk::Element cited_by_card(const FamilyTree& tree, std::string_view source_id, const CitedByIndex& cited_by) {
  auto found = cited_by.find(source_id);
  const std::size_t n = found == cited_by.end() ? 0 : found->second.size();
  // Covers both a source missing from the index and one with an empty list. It must return before
  // the code below reads found->second, which does not exist in the first case.
  if (n == 0)
    return tk::element(
        sized_text(lookup_text_with_args("sources.cited_by_people", {{"n", format_count(0)}}), 12).style(muted_text_style));
  std::vector<tk::Element> rows;
  const std::vector<CitedByEntry>& entries = found->second;
  // With 300 citing persons, 250 get a button and the closing hint says 300.
  const std::size_t shown = std::min(n, kSourceListCap);
  for (std::size_t i = 0; i < shown; ++i) {
    rows.push_back(tk::element(tk::button(sized_text(entries[i].name, 12))
                                   .padding(tk::Padding(5, 10))
                                   .style(soft_tinted_style)
                                   .on_press(msg(go_to_detail_link(entries[i].person_id)))));
    // The button above needs only the index entry, so a person the tree no longer holds keeps the
    // button and merely gets no citation lines.
    const auto person = tree.persons.find(entries[i].person_id);
    if (person == tree.persons.end()) continue;
    for (const CitationRow& row : person_citation_rows(tree, person->second, source_id)) {
      const std::string summary = citation_detail_text(*row.citation);
      // A general source without any detail would leave a bare bullet, so it is skipped.
      if (row.label.empty() && summary.empty()) continue;
      // The dash appears only between two non-empty parts: label Born and detail p. 12 give "Born
      // — p. 12", while either one alone stands without it.
      std::string line = "    \u2022 ";
      if (row.label.empty()) line += summary;
      else if (summary.empty()) line += row.label;
      else line += row.label + " \u2014 " + summary;
      rows.push_back(tk::element(sized_text(std::move(line), 11).style(muted_text_style)));
    }
  }
  if (n > kSourceListCap)
    rows.push_back(tk::element(
        sized_text(lookup_text_with_args("list.total_hint", {{"n", format_count(n)}}), 12).style(muted_text_style)));
  return icon_titled_card_single("people", lookup_text_with_args("sources.cited_by_people", {{"n", format_count(n)}}),
                                 tk::element(tk::column(std::move(rows)).spacing(2)));
}

// Stacks the page from top to bottom. The details, citation and photo cards are optional; the
// cited-by part and the delete button are there for every source.
tk::Element source_page_view(const FamilyTree& tree, const Source& source, const SourcesPanelState& state,
                             const fs::path& vault_root, const CitedByIndex& cited_by) {
  std::vector<tk::Element> items;
  items.push_back(action_button_pair(lookup_text("action.back"), m::CancelSourceEdit{}, lookup_text("action.edit"),
                                     m::EditSource{source.id}));
  // Blankness is judged on the trimmed title, but a title that passes is shown as stored. A title
  // of spaces alone therefore reads as untitled.
  const bool untitled = !trimmed_nonempty(source.title);
  items.push_back(panel_header_card(untitled ? lookup_text("sources.untitled") : source.title,
                                    source.author ? trimmed_nonempty(*source.author) : std::nullopt));
  if (std::optional<tk::Element> details = source_details_card(source)) items.push_back(std::move(*details));
  if (std::optional<tk::Element> citation = source_citation_card(source, state.citation_style))
    items.push_back(std::move(*citation));
  if (std::optional<tk::Element> photos = source_page_photos(source, vault_root)) items.push_back(std::move(*photos));
  items.push_back(cited_by_card(tree, source.id, cited_by));
  items.push_back(spaced_danger_button(lookup_text("sources.delete"), m::DeleteSource{source.id}));
  return scrolling_panel_body(tk::column(std::move(items)).spacing(8));
}

// The order of the checks is the rule of precedence: an open draft hides the open source, and an
// open source hides the list.
tk::Element source_detail_view(const FamilyTree& tree, const SourcesPanelState& state, const fs::path& vault_root,
                               const CitedByIndex& cited_by, std::span<const std::string> categories,
                               const std::optional<ComboId>& open_combo, Revision data, Revision derived) {
  if (state.draft)
    return source_edit_form(tree, *state.draft, state.pristine_draft, vault_root, cited_by, categories, open_combo);
  if (state.open_source) {
    // The open id may name a source that is not in the tree. The note below then offers a way back
    // with the same message as the page's back button.
    auto found = tree.sources.find(*state.open_source);
    if (found != tree.sources.end()) return source_page_view(tree, found->second, state, vault_root, cited_by);
    return tk::element(
        tk::column({tk::element(sized_text(lookup_text_with_args("sources.empty", {{"button", lookup_text("sources.new")}}), 13)),
                    tk::element(tk::button(sized_text(lookup_text("action.back"), 13))
                                    .padding(tk::Padding(3, 8))
                                    .style(pill_button_style)
                                    .on_press(msg(m::CancelSourceEdit{})))})
            .spacing(8));
  }
  // The two revisions matter to the list alone; form and page are built without them.
  return sources_list_view(tree, state, cited_by, vault_root, data, derived);
}

}  // namespace corvane::ui
