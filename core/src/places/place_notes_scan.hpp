#pragma once
// Finding and reading every place note of a vault, in the order in which
// the place index adds them.
#include <filesystem>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "notes/note_parsers.hpp"

namespace corvane {

struct ScannedPlaceNote {
  std::string relative_path;  // "Places/Kraków.md"
  PlaceNote note;
};

// The place notes under <root>/Places in path order, except that notes
// whose file is named after their id come last (so they win when the index
// adds notes with one id). Unreadable files and other notes are left out.
std::vector<ScannedPlaceNote> scan_place_notes(const std::filesystem::path& vault_root);
std::vector<PlaceNote> read_place_notes(const std::filesystem::path& vault_root);
// The file of each id's note, as the index takes it: of two notes with one
// id, the later in scan order.
std::unordered_map<std::string, std::string> place_note_files(const std::vector<ScannedPlaceNote>& notes);

}  // namespace corvane
