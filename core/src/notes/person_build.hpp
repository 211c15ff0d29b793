#pragma once
// A person note's front matter turned into the in-memory person, and the
// conversions of its event and citation entries.
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "config/style.hpp"
#include "notes/person_frontmatter.hpp"
#include "model/records.hpp"

namespace corvane {

// The relation lists and union entries of a note, as written (unresolved).
struct PersonNoteLinks {
  LinkGroups parents;
  LinkGroups adoptive_parents;
  LinkGroups step_parents;
  LinkGroups foster_parents;
  std::vector<MarriageFm> marriages;  // `marriages` then `remarriages`
  std::vector<std::string> parent_unions;
  std::vector<MarriageFm> parent_union_details;
  // The two entry lists above in record form (convert_union_entries), which
  // then replaces them: a load converts each note's entries as it parses
  // it, instead of holding every note's entries in their read form until
  // the links resolve. A marriage's spouse is still the text as written.
  bool unions_converted = false;
  std::vector<UnresolvedUnion> converted_marriages;
  std::vector<UnresolvedUnion> converted_parent_union_details;
};

// The record's texts and lists are moved from.
std::pair<Person, PersonNoteLinks> person_from_front_matter(PersonFrontmatter&& fm, std::optional<std::string> body);
// The same into a default-made person and links.
void person_from_front_matter(PersonFrontmatter&& fm, std::optional<std::string> body, Person& person,
                              PersonNoteLinks& links);

std::optional<Event> event_from_front_matter(EventFm entry);
std::optional<SourceCitation> citation_from_front_matter(CitationFm entry);
std::vector<SourceCitation> citations_from_front_matter(std::vector<CitationFm> entries);
// A gap, or the value back when it is not one.
std::variant<NoEvidence, YamlValue> parse_explained_gap(YamlValue value);
// A gap; a value that is not one is kept in `custom_fields` under "no_evidence".
std::optional<NoEvidence> parse_no_evidence_value(std::optional<YamlValue> value, CustomFields& custom_fields);
// "not_kept", "destroyed", "searched_nothing" (trimmed, ASCII case ignored).
std::optional<SearchOutcome> parse_gap_reason(std::string_view text);
// "birth", "death", "marriage", "migration", "other", compared exactly (no
// trimming, case kept): the event-group reader of the style settings.
inline constexpr auto parse_gap_event_kind = event_color_group_from_word;

}  // namespace corvane
