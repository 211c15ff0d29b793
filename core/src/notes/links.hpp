#pragma once
// The link texts written into notes for persons, citation sources and places.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/records.hpp"

namespace corvane {

using NoteTitles = std::unordered_map<std::string, std::string>;       // person id -> note title
using SourceLinkNames = std::unordered_map<std::string, std::string>;  // "@S1@" -> link name

std::string format_aliased_wikilink(std::string_view target, std::string_view alias);
std::string person_link_text(const std::string& person_id, const NoteTitles& titles);
std::string citation_source_link(const SourceCitation& citation, const SourceLinkNames& names);
// The link text of a citation target with an optional label.
std::string citation_target_link(const CitationTarget& target, OptionalTextRef label,
                                 const SourceLinkNames& names);
// The link of a person reference (an id, or a text) in research notes.
inline std::string person_reference_link(const std::string& reference, const NoteTitles& titles) {
  return person_link_text(reference, titles);
}
std::optional<std::string> format_place_link(const PlaceRef& place);

// Trimmed; absent when absent or blank.
std::optional<std::string> trim_to_option(OptionalTextRef text);
// The aliases written under a note's aliases key: the trimmed lead first,
// then each trimmed text that is not empty and not already listed.
std::vector<std::string> collect_note_aliases(std::string_view lead, const std::vector<std::string>& texts);

}  // namespace corvane
