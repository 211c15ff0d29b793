#pragma once
// What a person note says about the person's relations: parents by kind,
// unions, parent unions, and the link texts of the persons its events name.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "notes/links.hpp"
#include "notes/person_frontmatter.hpp"
#include "model/records.hpp"

namespace corvane {

using NoteRelations = PersonRelationLists;

// Derived from the loaded families plus everything the note held that
// matched no note when the vault was read, so that no written link is lost.
NoteRelations person_relations_for_note(const Person& person, const std::unordered_map<std::string, Family>& families,
                                        const NoteTitles& titles, const SourceLinkNames& source_links);

// The parent unions without partners that the person's note describes (in
// `unknown_parents`): those with a number and with details of their
// own, or in which the person is not a birth child; in list order.
std::vector<const Family*> described_partnerless_parent_unions(const Person& person,
                                                               const std::unordered_map<std::string, Family>& families);

// The partner of `person_id` in the family: none when the person is not a
// partner or has no partner there.
std::optional<std::string> family_other_partner(const Family& family, const std::string& person_id);

}  // namespace corvane
