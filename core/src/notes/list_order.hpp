#pragma once
// A person note's relation lists in the order the note on disk already
// gives them. The lists are derived from the loaded families, whose
// partners and numbers follow the ids' byte order; a note written by hand
// or by an importer lists the father first, a first marriage first. A
// rewrite keeps that order for every entry the note already lists, so that
// a note changes only where its content does.
#include <string_view>

#include "notes/person_frontmatter.hpp"

namespace corvane {

// Reorders `lists` by the note text `on_disk`: an entry (a parent group, a
// parent within it, a union, a parent union) that the note lists, found by
// the persons and union numbers it names, takes the note's place for it;
// entries the note does not list follow, in their own order. A text
// without readable person front matter changes nothing.
void keep_note_list_order(PersonRelationLists& lists, std::string_view on_disk);

// For a write that changes none of the person's relations (a place
// decision): each link to a parent or a spouse that the note on disk
// already has, to the same person, keeps the note's own text (a name the
// importer gave, not the note's title). The lists' order is kept too.
void keep_note_link_texts(PersonRelationLists& lists, std::string_view on_disk);

}  // namespace corvane
