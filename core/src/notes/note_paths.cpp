/*
 * Works out where a record's note lies, and keeps the maps in the tree that remember notes lying
 * or named differently from what their id gives. Recording stores a path only when it carries
 * information beyond the default one and erases the entry otherwise, so a missing entry means "use
 * the default path". The lookups rely on that: they return the stored path or rebuild the default
 * from the id. Stems of sources and research notes are kept in maps of their own, which serve the
 * search from a stem back to an id.
 */
#include "notes/note_paths.hpp"

#include <fmt/format.h>

#include "note_stem.hpp"
#include "notes/walk.hpp"
#include "text.hpp"

namespace corvane {

std::string_view kind_folder(NoteKind kind) {
  switch (kind) {
    case NoteKind::Person: return kPersonsFolder;
    case NoteKind::Source: return kSourcesFolder;
    case NoteKind::Research: return kResearchFolder;
    case NoteKind::Place: return kPlacesFolder;
    default: return {};
  }
}

// For a kind without a folder the result would start with "/", so callers pass one of the four
// kinds that kind_folder knows.
std::string default_note_rel_path(NoteKind kind, std::string_view id) {
  return fmt::format("{}/{}.md", kind_folder(kind), note_stem_from_id(id));
}

namespace {

// Tests each folder of the path, but not the file name, since the loop ends at the last slash. For
// "Archive/2020/x.md" it asks about "Archive" and then "2020"; one skipped folder at any depth is
// enough to refuse the path.
bool lies_apart_from_default(std::string_view default_path, std::string_view rel_path) {
  std::size_t start = 0;
  for (std::size_t slash = rel_path.find('/'); slash != std::string_view::npos;
       slash = rel_path.find('/', start)) {
    if (walk_skips_folder(rel_path.substr(start, slash - start))) return false;
    start = slash + 1;
  }
  return rel_path != default_path;
}

}  // namespace

bool is_recorded_note_path(std::string_view default_path, std::string_view id, std::string_view stem,
                           std::string_view rel_path) {
  return lies_apart_from_default(default_path, rel_path) && stem == note_stem_from_id(id);
}

bool is_recorded_person_note_path(std::string_view id, std::string_view rel_path) {
  return lies_apart_from_default(default_note_rel_path(NoteKind::Person, id), rel_path);
}

void record_note_path(NotePathMap& paths, std::string_view default_path, const std::string& id,
                      std::string_view stem, std::string_view rel_path) {
  // The erase matters as much as the insert: when a note moves back to its default path, an old
  // entry left behind would keep sending the path lookups to the former place.
  if (is_recorded_note_path(default_path, id, stem, rel_path))
    paths.insert_or_assign(id, std::string(rel_path));
  else
    paths.erase(id);
}

// The stem plays no part, as a person note is recorded under any file name.
void record_person_note_path(NotePathMap& paths, const std::string& id, std::string_view /*stem*/,
                             std::string_view rel_path) {
  if (is_recorded_person_note_path(id, rel_path))
    paths.insert_or_assign(id, std::string(rel_path));
  else
    paths.erase(id);
}
void record_source_note_path(NotePathMap& paths, const std::string& id, std::string_view stem,
                             std::string_view rel_path) {
  record_note_path(paths, default_note_rel_path(NoteKind::Source, id), id, stem, rel_path);
}
void record_research_note_path(NotePathMap& paths, const std::string& id, std::string_view stem,
                               std::string_view rel_path) {
  record_note_path(paths, default_note_rel_path(NoteKind::Research, id), id, stem, rel_path);
}

// The stem is stored even when the path is not. A source note renamed inside its folder loses its
// path entry, because its stem no longer fits its id, yet note_id_for_stem can still find it by
// the new name.
void record_note_location(FamilyTree& tree, NoteKind kind, const std::string& id, std::string_view stem,
                          std::string_view rel_path) {
  switch (kind) {
    case NoteKind::Person:
      record_person_note_path(tree.note_paths, id, stem, rel_path);
      break;
    case NoteKind::Source:
      record_source_note_path(tree.note_paths, id, stem, rel_path);
      tree.source_stems.insert_or_assign(id, std::string(stem));
      break;
    case NoteKind::Research:
      record_research_note_path(tree.note_paths, id, stem, rel_path);
      tree.research_stems.insert_or_assign(id, std::string(stem));
      break;
    default:
      break;
  }
}

// Foretells what the record functions would do, so its conditions must stay in step with theirs.
// An existing entry changes if it would be erased or given another path; without an entry, only a
// path that would be recorded is a change. The stem maps are not looked at.
bool note_path_record_changes(const NotePathMap& paths, NoteKind kind, const std::string& id,
                              std::string_view stem, std::string_view rel_path) {
  if (kind != NoteKind::Person && kind != NoteKind::Source && kind != NoteKind::Research) return false;
  bool recorded = kind == NoteKind::Person ? is_recorded_person_note_path(id, rel_path)
                                           : is_recorded_note_path(default_note_rel_path(kind, id), id, stem, rel_path);
  auto it = paths.find(id);
  if (it != paths.end()) return !(recorded && it->second == rel_path);
  return recorded;
}

// Persons, sources and research notes share the one note_paths map, keyed by id alone, so an id
// must not be used by two of these kinds.
std::string source_note_rel_path(const FamilyTree& tree, const std::string& id) {
  if (auto it = tree.note_paths.find(id); it != tree.note_paths.end()) return it->second;
  return default_note_rel_path(NoteKind::Source, id);
}

std::string research_note_rel_path(const FamilyTree& tree, const std::string& id) {
  if (auto it = tree.note_paths.find(id); it != tree.note_paths.end()) return it->second;
  return default_note_rel_path(NoteKind::Research, id);
}

// The name depends on the record alone, not on what is on disk: two places without an id whose
// names sanitise to the same stem get the same file name.
std::string place_note_file_name(const PlaceNote& place) {
  if (!place.id.empty()) return fmt::format("{}.md", note_stem_from_id(place.id));
  std::string stem = sanitize_note_stem(place.name);
  if (!stem.empty()) return fmt::format("{}.md", stem);
  return "Place.md";
}

std::string new_place_note_rel_path(const PlaceNote& place) {
  return fmt::format("{}/{}", kPlacesFolder, place_note_file_name(place));
}

std::string person_note_rel_path(const FamilyTree& tree, const std::string& id) {
  if (auto it = tree.note_paths.find(id); it != tree.note_paths.end()) return it->second;
  // This folder has to stay equal to kPersonsFolder. A person note at the default path is
  // deliberately not recorded, so this fallback must rebuild exactly that path.
  return fmt::format("{}/{}.md", "Persons", note_stem_from_id(id));
}

std::optional<std::string> note_id_for_stem(const FamilyTree& tree, NoteKind kind, std::string_view stem) {
  std::optional<std::string> best;
  auto consider = [&](const std::string& id) {
    // Taking the smallest id makes the answer independent of the order in which the records come.
    // Ids compare as text, so "@S10@" wins over "@S2@".
    if (!best || id < *best) best = id;
  };
  auto search = [&](const auto& records, const std::unordered_map<std::string, std::string>& stems) {
    // Walks the records and not the stems, so a stem left over from a record that is gone is never
    // matched.
    for (const auto& [id, record] : records) {
      auto it = stems.find(id);
      if (it != stems.end() && it->second == stem) consider(id);
    }
    // A recorded stem is the note's real name and beats any stem merely derived from an id; the
    // second pass runs only when no recorded one matched.
    if (best) return;
    for (const auto& [id, record] : records) {
      // A record with a recorded stem has had its chance above. If its note is named otherwise,
      // the stem made from its id does not name that note.
      if (stems.contains(id)) continue;
      if (note_stem_from_id(id) == stem) consider(id);
    }
  };
  if (kind == NoteKind::Research) {
    search(tree.research_notes, tree.research_stems);
  } else {
    search(tree.sources, tree.source_stems);
  }
  return best;
}

std::string note_title_of_id(const FamilyTree& tree, NoteKind kind, const std::string& id) {
  const auto& stems = kind == NoteKind::Research ? tree.research_stems : tree.source_stems;
  if (auto it = stems.find(id); it != stems.end()) return it->second;
  return note_stem_from_id(id);
}

// Ids without an entry in these maps count as not differing, so empty maps give false. The first
// stem that differs settles the answer.
bool note_names_differ_from_ids(const FamilyTree& tree) {
  for (const auto* map : {&tree.note_titles, &tree.source_stems, &tree.research_stems}) {
    for (const auto& [id, stem] : *map)
      if (stem != note_stem_from_id(id)) return true;
  }
  return false;
}

}  // namespace corvane
