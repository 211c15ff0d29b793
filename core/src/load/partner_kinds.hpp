#pragma once
// A person note's `parent_kinds`: the parents whose link to the person is
// of another kind than the list naming them says (a stepfather beside the
// birth mother), as a mapping from the parent's link text to a kind word.
#include <span>
#include <string>
#include <unordered_map>

#include "model/records.hpp"
#include "notes/person_links.hpp"

namespace corvane {

// Takes each person's `parent_kinds` (read as a custom field) into the
// families the person is a child of: an entry whose link names a partner
// of one of them and whose word is a kind sets the person's kind to that
// partner there. Entries that name no such partner, or no kind, stay in
// the custom field as written (which goes when none stays).
void take_parent_kinds(std::span<Person* const> persons, std::unordered_map<std::string, Family>& families,
                       const StemTable& person_stems);

}  // namespace corvane
