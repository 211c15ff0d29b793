/*
 * Turns a person record into two inspector sections: one labelled row per attribute, and one
 * button per citation with the cited pictures below. Citations are first gathered into plain
 * entries by citation_entries, which sources_section then turns into widgets, so the order and the
 * labels are settled before any element is built. Both sections give nothing when they have no
 * rows, and the wording comes from the helpers in facts.
 */
#include "gui/detail_view/attributes_sources.hpp"

#include <unordered_set>
#include <utility>

#include "gui/app/ui_msg.hpp"
#include "gui/detail_view/facts.hpp"
#include "gui/detail_view/media.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "model/kind_labels.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// Appends to out and never clears it, so the order of the calls is the order of the buttons. An
// empty prefix leaves the bare citation label. An id "S1" becomes the key "@S1@"; a citation
// without an id keeps an empty key.
void add_citations(const FamilyTree& tree, std::vector<CitationEntry>& out, const std::vector<SourceCitation>& list,
                   const std::string& prefix) {
  for (const SourceCitation& citation : list) {
    CitationEntry entry;
    entry.label = prefix.empty() ? citation_label(tree, citation) : prefix + ": " + citation_label(tree, citation);
    if (const SourceId* id = target_id(citation.target)) entry.source_key = "@" + id->value + "@";
    out.push_back(std::move(entry));
  }
}

}  // namespace

// A separator is put in only when both sides have text: value "Baker" with "1900, Ghent" gives
// "Baker · 1900, Ghent", while either alone stands without the dot.
std::string attribute_shown_text(const Attribute& attribute) {
  const std::string value = attribute.value.value_or("");
  const std::string subtitle = date_place_text(attribute.date, attribute.place ? &attribute.place->text : nullptr);
  std::string main;
  if (subtitle.empty()) main = value;
  else if (value.empty()) main = subtitle;
  else main = value + " \xC2\xB7 " + subtitle;
  return event_facts_text(std::move(main), attribute.texts());
}

std::optional<tk::Element> attributes_section(const Person& person, bool card) {
  if (person.attributes.empty()) return std::nullopt;
  std::vector<tk::Element> rows;
  for (const Attribute& attribute : person.attributes)
    rows.push_back(labelled_value_row(attribute_kind_label(attribute), attribute_shown_text(attribute)));
  return inspector_section(card, "inspector", lookup_text("section.attributes"), person.attributes.size(),
                           std::move(rows));
}

// Duplicates are kept on purpose of the label: a source cited for both birth and death gives two
// entries that differ in their prefix.
std::vector<CitationEntry> citation_entries(const FamilyTree& tree, const Person& person) {
  std::vector<CitationEntry> out;
  add_citations(tree, out, person.sources, {});
  if (person.birth) add_citations(tree, out, person.birth->sources, lookup_text("field.born"));
  if (person.death) add_citations(tree, out, person.death->sources, lookup_text("field.died"));
  for (const Event& event : person.events)
    if (!event.sources.empty()) add_citations(tree, out, event.sources, event_kind_label(event));
  for (const Attribute& attribute : person.attributes)
    if (!attribute.sources.empty()) add_citations(tree, out, attribute.sources, attribute_kind_label(attribute));
  for (const std::string& fid : person.families_as_spouse) {
    auto it = tree.families.find(fid);
    // A family id the tree does not hold is passed over, since dereferencing the end iterator
    // would be undefined.
    if (it == tree.families.end()) continue;
    for (const Event& event : it->second.events)
      if (!event.sources.empty()) add_citations(tree, out, event.sources, event_kind_label(event));
  }
  return out;
}

std::optional<tk::Element> sources_section(const FamilyTree& tree, const Person& person,
                                           const std::filesystem::path& vault_root, bool card) {
  std::vector<CitationEntry> entries = citation_entries(tree, person);
  if (entries.empty()) return std::nullopt;
  std::unordered_set<std::string> seen;
  std::vector<tk::Element> rows;
  for (CitationEntry& entry : entries) {
    // Only the label is moved out; source_key must stay intact for the picture lookup below.
    rows.push_back(tk::element(tk::button(sized_text(std::move(entry.label), 13))
                                   .padding(tk::Padding(1, 0))
                                   .style(ghost_button_style)
                                   .on_press(msg(m::ViewSource{entry.source_key}))));
    // The button is already in the rows here, so a repeated source skips only its pictures.
    if (!seen.insert(entry.source_key).second) continue;
    auto source = tree.sources.find(entry.source_key);
    if (source == tree.sources.end()) continue;
    if (std::optional<tk::Element> pictures = media_tiles_row(source->second.media, vault_root, 72))
      rows.push_back(std::move(*pictures));
  }
  // Counts the citations, not the rows, because rows also holds the picture strips.
  return inspector_section(card, "sources", lookup_text("sources.title"), entries.size(), std::move(rows));
}

}  // namespace corvane::ui
