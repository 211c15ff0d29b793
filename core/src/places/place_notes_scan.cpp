/*
 * Reads the places folder into parsed notes paired with their vault-relative paths. The scan does
 * the work: it lists the files, sorts them, parses each one and then moves some to the end. The
 * plain note list and the id-to-file map both depend on the order it leaves. Reading a single file
 * repeats the scan's size and parse checks, so both accept the same notes.
 */
#include "places/place_notes_scan.hpp"

#include <algorithm>

#include "files.hpp"
#include "notes/note_paths.hpp"
#include "notes/walk.hpp"
#include "notes/parallel_parse.hpp"
#include "text.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

// The file name up to its last dot ("name.with.dots.md" -> "name.with.dots");
// "" when the name is not valid UTF-8.
std::string file_stem_text(const fs::path& path) {
  std::string stem = path.filename().stem().string();
  return text::is_valid_utf8(stem) ? stem : std::string();
}

}  // namespace

std::vector<ScannedPlaceNote> scan_place_notes(const fs::path& vault_root) {
  std::vector<fs::path> files;
  // A missing folder is no error here: whatever was found is used.
  (void)collect_markdown_files(vault_root / kPlacesFolder, files, WalkMode::TopLevelLenient);
  sort_in_path_order(files);

  struct Item {
    bool named_after_id;
    ScannedPlaceNote scanned;
  };
  std::vector<Item> items;
  items.reserve(files.size());
  for (const auto& file : files) {
    // The note reader's own limits: a regular file of bounded size, UTF-8.
    auto read = read_note_file(file);
    if (!read || read->too_large) continue;
    auto note = parse_place_note(read->text);
    if (!note) continue;
    auto relative = vault_relative_slash_path(vault_root, file);
    if (!relative) continue;
    // The empty check matters because a file name that is not UTF-8 gives an empty stem, which
    // would equal an empty id. The comparison must come before the note is moved into the item.
    bool named = !note->id.empty() && note->id == file_stem_text(file);
    items.push_back(Item{named, ScannedPlaceNote{std::move(*relative), std::move(*note)}});
  }
  // Stable, so path order holds within both groups. With A.md (id L2), L1.md (id L1) and Z.md (id
  // L1), the result is A.md, Z.md, L1.md.
  std::stable_partition(items.begin(), items.end(), [](const Item& i) { return !i.named_after_id; });

  std::vector<ScannedPlaceNote> out;
  out.reserve(items.size());
  for (auto& i : items) out.push_back(std::move(i.scanned));
  return out;
}

std::optional<PlaceNote> read_place_note_at(const fs::path& vault_root, std::string_view relative_path) {
  auto file = join_vault_relative_path(vault_root, relative_path);
  if (!file) return std::nullopt;
  auto read = read_note_file(*file);
  if (!read || read->too_large) return std::nullopt;
  auto note = parse_place_note(read->text);
  if (!note) return std::nullopt;
  return std::move(*note);
}

std::vector<PlaceNote> read_place_notes(const fs::path& vault_root) {
  std::vector<PlaceNote> out;
  for (auto& s : scan_place_notes(vault_root)) out.push_back(std::move(s.note));
  return out;
}

std::unordered_map<std::string, std::string> place_note_files(const std::vector<ScannedPlaceNote>& notes) {
  std::unordered_map<std::string, std::string> files;
  // The first path met for an id stays, as try_emplace ignores later ones. Notes without an id are
  // skipped, or they would share one empty key.
  for (const ScannedPlaceNote& s : notes)
    if (!s.note.id.empty()) files.try_emplace(s.note.id, s.relative_path);
  return files;
}

}  // namespace corvane
