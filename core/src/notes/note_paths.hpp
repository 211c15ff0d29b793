#pragma once
// Where the note of a record lies: kind folders, default paths and stems,
// and the bookkeeping of notes that lie elsewhere. The rule that makes a
// text file-safe is note_stem.hpp's; this is what records make of it.
#include <string>
#include <string_view>
#include <optional>
#include <unordered_map>

#include "notes/note_parsers.hpp"
#include "model/records.hpp"
#include "note_stem.hpp"

namespace corvane {

using NotePathMap = std::unordered_map<std::string, std::string>;  // record id -> vault-relative path

inline constexpr std::string_view kPersonsFolder = "Persons";
inline constexpr std::string_view kSourcesFolder = "Sources";
inline constexpr std::string_view kResearchFolder = "Research";
inline constexpr std::string_view kPlacesFolder = "Places";

// "Persons", "Sources", "Research", "Places"; empty for other kinds.
std::string_view kind_folder(NoteKind kind);
// "<folder>/<stem of id>.md".
std::string default_note_rel_path(NoteKind kind, std::string_view id);

// A path is kept only when it lies in no folder the walk skips, differs from
// the default path, and the note is named after its id.
bool is_recorded_note_path(std::string_view default_path, std::string_view id, std::string_view stem,
                           std::string_view rel_path);
// A person note is found by its id under any name: one renamed outside is
// written where it lies. Its path is kept when it lies in no folder the walk
// skips and differs from the default path.
bool is_recorded_person_note_path(std::string_view id, std::string_view rel_path);
void record_note_path(NotePathMap& paths, std::string_view default_path, const std::string& id,
                      std::string_view stem, std::string_view rel_path);
void record_person_note_path(NotePathMap& paths, const std::string& id, std::string_view stem,
                             std::string_view rel_path);
void record_source_note_path(NotePathMap& paths, const std::string& id, std::string_view stem,
                             std::string_view rel_path);
void record_research_note_path(NotePathMap& paths, const std::string& id, std::string_view stem,
                               std::string_view rel_path);
// Records a note of a person, source or research note in the tree (path,
// and the stem of sources and research notes); other kinds do nothing.
void record_note_location(FamilyTree& tree, NoteKind kind, const std::string& id, std::string_view stem,
                          std::string_view rel_path);
// Whether recording the note now would change its entry.
bool note_path_record_changes(const NotePathMap& paths, NoteKind kind, const std::string& id,
                              std::string_view stem, std::string_view rel_path);

std::string source_note_rel_path(const FamilyTree& tree, const std::string& id);
std::string research_note_rel_path(const FamilyTree& tree, const std::string& id);
// "<id stem>.md", else "<sanitised name>.md", else "Place.md".
std::string place_note_file_name(const PlaceNote& place);
// "Places/<place_note_file_name>": where a place note not yet on disk goes.
std::string new_place_note_rel_path(const PlaceNote& place);

// The recorded path of the person's note, else "Persons/<stem>.md".
std::string person_note_rel_path(const FamilyTree& tree, const std::string& id);
// The record whose note has this stem (research notes for NoteKind::Research,
// sources for every other kind); the smallest id wins.
std::optional<std::string> note_id_for_stem(const FamilyTree& tree, NoteKind kind, std::string_view stem);
bool note_names_differ_from_ids(const FamilyTree& tree);
// The note stem of a source (NoteKind::Source) or research note (any other
// kind): the recorded one, else the stem made from its id.
std::string note_title_of_id(const FamilyTree& tree, NoteKind kind, const std::string& id);

}  // namespace corvane
