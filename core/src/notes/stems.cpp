/*
 * Maps records to note file names and back, using the stems and paths recorded in the FamilyTree
 * and falling back to the default stem made from the id.
 */
#include "notes/stems.hpp"

#include <fmt/format.h>

#include "text.hpp"

namespace corvane {

std::string person_note_rel_path(const FamilyTree& tree, const std::string& id) {
  if (auto it = tree.note_paths.find(id); it != tree.note_paths.end()) return it->second;
  return fmt::format("{}/{}.md", "Persons", note_stem_from_id(id));
}

std::optional<std::string> note_id_for_stem(const FamilyTree& tree, NoteKind kind, std::string_view stem) {
  std::optional<std::string> best;
  auto consider = [&](const std::string& id) {
    // Ids compare as text, so `S10` wins over `S9`.
    if (!best || id < *best) best = id;
  };
  // A recorded stem beats a default one: the second pass runs only when none matched, and skips
  // records whose recorded stem replaces the default.
  auto search = [&](const auto& records, const std::unordered_map<std::string, std::string>& stems) {
    for (const auto& [id, record] : records) {
      auto it = stems.find(id);
      if (it != stems.end() && it->second == stem) consider(id);
    }
    if (best) return;
    for (const auto& [id, record] : records) {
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

// A record with no entry in these maps counts as unchanged.
bool note_names_differ_from_ids(const FamilyTree& tree) {
  for (const auto* map : {&tree.note_titles, &tree.source_stems, &tree.research_stems}) {
    for (const auto& [id, stem] : *map)
      if (stem != note_stem_from_id(id)) return true;
  }
  return false;
}

}  // namespace corvane
