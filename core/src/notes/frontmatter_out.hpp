#pragma once
// Model events and citations turned into the entries a note writes.
#include <optional>
#include <utility>
#include <vector>

#include "notes/entries.hpp"
#include "notes/links.hpp"
#include "model/records.hpp"

namespace corvane {

using ParticipantLinks = std::unordered_map<std::string, std::string>;  // person id -> link text

// The fields an event shares with a fact into its entry: the date in its
// stored form, texts trimmed, the gap explained under `no_evidence`.
void event_fields_to_front_matter(const EventFields& fields, const SourceLinkNames& sources, EventFm& fm);
EventFm event_to_front_matter(const Event& event, const SourceLinkNames& sources, const ParticipantLinks& links);
std::vector<CitationFm> citations_to_front_matter(const std::vector<SourceCitation>& citations,
                                                  const SourceLinkNames& sources);
YamlValue explained_gap_to_yaml(const NoEvidence& gap);
// The `no_evidence` value to write and the custom fields without a stale
// "no_evidence" entry when a gap is present.
std::pair<std::optional<YamlValue>, CustomFields> custom_fields_with_no_evidence(const HeapOptional<NoEvidence>& gap,
                                                                                 const CustomFields& fields);

}  // namespace corvane
