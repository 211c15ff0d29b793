#pragma once
// What a person note says about the person's relations: parents by kind,
// unions, parent unions, and the link texts of the persons its events name.
#include <optional>
#include <string>
#include <unordered_map>

#include "notes/links.hpp"
#include "notes/person_frontmatter.hpp"
#include "model/records.hpp"

namespace corvane {

using NoteRelations = PersonRelationLists;

// Derived from the loaded families plus everything the note held that
// matched no note when the vault was read, so that no written link is lost.
NoteRelations person_relations_for_note(const Person& person, const std::unordered_map<std::string, Family>& families,
                                        const NoteTitles& titles, const SourceLinkNames& source_links);

// The partner of `person_id` in the family: none when the person is not a
// partner or has no partner there.
std::optional<std::string> family_other_partner(const Family& family, const std::string& person_id);

}  // namespace corvane
