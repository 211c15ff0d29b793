#pragma once
// Finding and reading every place note of a vault, in the order in which
// the place index adds them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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
// The place note in one file of the vault (a path the scan gave), read by
// the scan's rules; nothing when it is unreadable, no place note, or the
// path would leave the vault.
std::optional<PlaceNote> read_place_note_at(const std::filesystem::path& vault_root, std::string_view relative_path);

}  // namespace corvane
