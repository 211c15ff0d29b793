/*
 * Copies model events and citations into the entry structs that a note's front matter is written
 * from, leaving the model untouched. An event's kind, type, participants and highlight are settled
 * first-hand, while the fields it shares with a fact go through one common step, which in turn
 * converts the citations and the evidence gap.
 */
#include "notes/frontmatter_out.hpp"

#include "dates/stored_form.hpp"
#include "wikilink.hpp"
#include "text.hpp"

namespace corvane {

YamlValue explained_gap_to_yaml(const NoEvidence& gap) {
  YamlValue::Mapping m;
  m.emplace_back("reason", YamlValue::string(std::string(search_outcome_word(gap.reason))));
  // A blank note is left out; any other is stored as it stands, untrimmed.
  if (gap.note && !text::is_blank(*gap.note)) m.emplace_back("note", YamlValue::string(*gap.note));
  return YamlValue::mapping(std::move(m));
}

std::pair<std::optional<YamlValue>, CustomFields> custom_fields_with_no_evidence(const HeapOptional<NoEvidence>& gap,
                                                                                 const CustomFields& fields) {
  CustomFields copy = fields;
  if (!gap) return {std::nullopt, std::move(copy)};
  // With a gap present the key goes out through the returned value, so a custom entry of that name
  // would give it twice. Without a gap that entry stays.
  copy.erase("no_evidence");
  return {explained_gap_to_yaml(*gap), std::move(copy)};
}

std::vector<CitationFm> citations_to_front_matter(const std::vector<SourceCitation>& citations,
                                                  const SourceLinkNames& sources) {
  std::vector<CitationFm> out;
  out.reserve(citations.size());
  for (const auto& c : citations) {
    CitationFm fm;
    fm.source = trim_to_option(citation_source_link(c, sources));
    fm.page = trim_to_option(c.page);
    if (c.certainty) fm.certainty = std::string(certainty_word(*c.certainty));
    fm.note = trim_to_option(c.note);
    fm.date = trim_to_option(c.data_date);
    fm.text = trim_to_option(c.text);
    fm.event = trim_to_option(c.event);
    fm.role = trim_to_option(c.role);
    fm.custom_fields = c.custom_fields;
    out.push_back(std::move(fm));
  }
  return out;
}

void event_fields_to_front_matter(const EventFields& fields, const SourceLinkNames& sources, EventFm& fm) {
  if (fields.date) {
    std::string normalized = note_date_text(*fields.date);
    // A date whose stored form is empty leaves `fm.date` as it was.
    if (!normalized.empty()) fm.date = std::move(normalized);
  }
  if (fields.place) fm.place = format_place_link(*fields.place);
  fm.value = trim_to_option(fields.value);
  // Each table row holds a member pointer that fits both sides, so a text added to the table is
  // carried over here too.
  for (const auto& t : kEventTextKeys) fm.*t.member = trim_to_option(fields.texts().*t.member);
  fm.sources = citations_to_front_matter(fields.sources, sources);
  auto [gap, custom] = custom_fields_with_no_evidence(fields.no_evidence, fields.custom_fields);
  fm.no_evidence = std::move(gap);
  fm.custom_fields = std::move(custom);
}

EventFm event_to_front_matter(const Event& event, const SourceLinkNames& sources, const ParticipantLinks& links) {
  EventFm fm;
  auto type = trim_to_option(event.event_type);
  // An `Other` event with type "Apprenticeship" gets that as its kind and no type; without a type
  // it keeps the word for `Other`.
  if (type && event.kind == EventKind::Other) {
    fm.kind = std::move(type);
  } else {
    fm.kind = std::string(event_kind_word(event.kind));
    fm.type = std::move(type);
  }
  event_fields_to_front_matter(event, sources, fm);
  for (const auto& id : event.participants) {
    auto it = links.find(id);
    // A participant missing from `links` still gets a link, built from the id alone, so none is
    // dropped.
    fm.with.push_back(it != links.end() ? it->second : format_wikilink(Wikilink{id, {}, {}}));
  }
  if (event.highlight) fm.highlight = true;
  return fm;
}

}  // namespace corvane
