#pragma once
// Note file stems: the one rule that turns a text into a usable file name,
// and the default stems and paths of records.
#include <string>
#include <string_view>

#include "note_stem.hpp"
#include "model/records.hpp"

namespace corvane {

// The recorded path of the person's note, else "Persons/<stem>.md".
std::string person_note_rel_path(const FamilyTree& tree, const std::string& id);
// The record whose note has this stem (research notes for NoteKind::Research,
// sources for every other kind); the smallest id wins.
std::optional<std::string> note_id_for_stem(const FamilyTree& tree, NoteKind kind, std::string_view stem);
bool note_names_differ_from_ids(const FamilyTree& tree);

}  // namespace corvane
