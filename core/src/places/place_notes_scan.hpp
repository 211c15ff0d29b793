#pragma once
// Finding and reading every place note of a vault, in the order in which
// the place index adds them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "notes/note_parsers.hpp"

namespace corvane {

class Gazetteer;

struct ScannedPlaceNote {
  std::string relative_path;  // "Places/Kraków.md"
  PlaceNote note;
};

// The place notes under <root>/Places in path order, except that notes
// whose file is named after their id come last (so they win when the index
// adds notes with one id). Unreadable files and other notes are left out.
std::vector<ScannedPlaceNote> scan_place_notes(const std::filesystem::path& vault_root);
std::vector<PlaceNote> read_place_notes(const std::filesystem::path& vault_root);
// The place note in one file of the vault (a path the scan gave), read by
// the scan's rules; nothing when it is unreadable, no place note, or the
// path would leave the vault.
std::optional<PlaceNote> read_place_note_at(const std::filesystem::path& vault_root, std::string_view relative_path);
// The note in the one file `index.note_paths` names for `id`, when that
// file still reads as a place note of that id.
std::optional<ScannedPlaceNote> find_place_note_at_recorded_path(const Gazetteer& index,
                                                                 const std::filesystem::path& vault_root,
                                                                 std::string_view id);
// find_place_note_by_id (places/gazetteer.hpp) with the note's file: the
// recorded one above, else the first found by a scan.
std::optional<ScannedPlaceNote> find_place_note_file_by_id(const Gazetteer& index,
                                                           const std::filesystem::path& vault_root,
                                                           std::string_view id);
// The file of each id's first note in scan order, as the index records it
// (Gazetteer::note_paths).
std::unordered_map<std::string, std::string> place_note_files(const std::vector<ScannedPlaceNote>& notes);

}  // namespace corvane
