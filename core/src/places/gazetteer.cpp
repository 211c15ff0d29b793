/*
 * Fills and looks after the in-memory index of places, drawing on the stored JSON file and the
 * place notes. Loading puts the stored entries in first, files them by name through reindex, then
 * has add_place_note replace or extend them from the scanned notes, so a note wins over a stored
 * entry with the same key. Entries, name lists and aliases refer to one another by key text, so a
 * change of entries has to be followed through both indexes. Finding a note by id tries the path
 * recorded at load and falls back to scanning the vault.
 */
#include "places/gazetteer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "files.hpp"
#include "load/id_numbers.hpp"
#include "model/place_name_key.hpp"
#include "places/gazetteer_json.hpp"
#include "places/place_notes_scan.hpp"
#include "platform/file_ops.hpp"
#include "text.hpp"

namespace corvane {

bool coord_is_valid(double lat, double lon) {
  return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0;
}

bool is_place_note_id(std::string_view key) {
  if (key.size() < 2 || key[0] != 'L') return false;
  return std::all_of(key.begin() + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// The number of a place-note id that fits in 64 bits.
std::optional<std::uint64_t> place_note_number(std::string_view key) {
  if (!is_place_note_id(key)) return std::nullopt;
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(key.data() + 1, key.data() + key.size(), n);
  // Too many digits for 64 bits make from_chars report an error, so such a key has no number and
  // place_id_order sorts it among the plain texts.
  if (ec != std::errc() || end != key.data() + key.size()) return std::nullopt;
  return n;
}

}  // namespace

// L7 comes before L12, though bytes alone would put L12 first. L07 and L7 share a number and fall
// through to the byte comparison, so two different keys never tie and the binary search in
// file_name finds one definite place.
bool place_id_order(std::string_view a, std::string_view b) {
  auto na = place_note_number(a), nb = place_note_number(b);
  if (na.has_value() != nb.has_value()) return na.has_value();
  if (na && *na != *nb) return *na < *nb;
  return a < b;
}

std::uint64_t highest_place_number(const TextMap<GazetteerEntry>& entries) {
  std::uint64_t highest = 0;
  for (const auto& [key, entry] : entries)
    if (auto n = parse_id_number('L', key)) highest = std::max(highest, *n);
  return highest;
}

std::optional<std::string> place_note_within(const PlaceNote& note) {
  auto it = note.custom_fields.find("within");
  if (it == note.custom_fields.end()) return std::nullopt;
  const std::string* s = it->second.as_string();  // a tag sits beside the value
  if (!s) return std::nullopt;
  std::string_view trimmed = text::trim(*s);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

bool place_note_off_map(const PlaceNote& note) {
  auto it = note.custom_fields.find("on_map");
  if (it == note.custom_fields.end()) return false;
  const bool* b = it->second.as_bool();
  // Only a boolean false takes a place off the map; when as_bool gives null the place stays on it.
  return b && !*b;
}

void Gazetteer::file_name(const std::string& name_key, const std::string& key) {
  auto& list = name_index[name_key];
  // Filing the same key twice is harmless, which loading relies on: a stored entry and its note
  // can both file one key under one name.
  if (std::find(list.begin(), list.end(), key) != list.end()) return;
  // The list is kept sorted, so inserting at the upper bound is the stable
  // insertion of the appended key.
  auto at = std::upper_bound(list.begin(), list.end(), key,
                             [](const std::string& a, const std::string& b) { return place_id_order(a, b); });
  list.insert(at, key);
}

void Gazetteer::unfile_name(std::string_view name_key, std::string_view key) {
  auto it = name_index.find(name_key);
  if (it == name_index.end()) return;
  std::erase(it->second, key);
  if (it->second.empty()) name_index.erase(it);
}

void Gazetteer::add_place_note(const PlaceNote& note) {
  std::string name_key = place_name_key(note.name);
  // A note without an id is kept under its name key, so two such notes with the same name key
  // share one entry and the later one replaces the earlier.
  std::string key = note.id.empty() ? name_key : note.id;
  if (key.empty() || name_key.empty()) return;

  GazetteerEntry entry;
  entry.raw_first_seen = std::string(text::trim(note.name));
  // A coordinate outside the globe is no coordinate.
  if (note.lat && note.lon && coord_is_valid(*note.lat, *note.lon))
    entry.coord = PlaceCoord{*note.lat, *note.lon, note.source, note.display_name, note.region, note.country};
  entry.historical_names = note.historical_names;
  entry.hierarchy = PlaceHierarchy{note.county, note.region, note.country, note.parish};
  for (const auto& [level, t] : entry.hierarchy.levels()) {
    if (!t) continue;
    std::string k = place_name_key(*t);
    if (!k.empty()) entry.admin.push_back(std::move(k));
  }
  entry.within = place_note_within(note);
  entry.off_map = place_note_off_map(note);
  entries.insert_or_assign(key, std::move(entry));
  file_name(name_key, key);

  // Aliases filed for this key earlier go first, so one since removed from the note does not
  // linger. An alias claimed by two notes ends up with the note added last.
  std::erase_if(alias_index, [&](const auto& item) { return item.second.target == key; });
  for (const auto& alias : note.aliases) {
    std::string alias_key = place_name_key(alias);
    if (alias_key.empty() || alias_key == name_key) continue;
    alias_index.insert_or_assign(std::move(alias_key), AliasTarget{key, std::string(text::trim(alias))});
  }
}

void Gazetteer::reindex() {
  name_index.clear();
  std::vector<const std::string*> keys;
  keys.reserve(entries.size());
  for (const auto& [key, entry] : entries) keys.push_back(&key);
  std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
  for (const std::string* key : keys) {
    // The entry key may be an id such as L7, so the name key is derived afresh from the stored
    // name.
    std::string name_key = place_name_key(entries.find(*key)->second.raw_first_seen);
    if (!name_key.empty()) file_name(name_key, *key);
  }
  std::erase_if(alias_index, [&](const auto& item) { return !entries.contains(item.second.target); });
}

Gazetteer load_place_index(const std::filesystem::path& vault_root) {
  Gazetteer g;
  // One too large for its reader is logged and set aside; any other
  // unreadable or malformed file is passed over silently.
  if (auto bytes = read_capped_file_or_set_aside(vault_root / "places.json", kMaxGazetteerFileBytes)) {
    if (auto parsed = parse_gazetteer_json(*bytes)) g.entries = std::move(parsed->entries);
  }
  g.reindex();
  for (const auto& scanned : scan_place_notes(vault_root)) {
    g.add_place_note(scanned.note);
    if (!scanned.note.id.empty()) g.note_paths.try_emplace(scanned.note.id, scanned.relative_path);
  }
  g.root = vault_root;
  return g;
}

// The recorded file is read again and its id compared, so a path that has gone stale yields
// nothing instead of another place's note.
std::optional<ScannedPlaceNote> find_place_note_at_recorded_path(const Gazetteer& index,
                                                                 const std::filesystem::path& vault_root,
                                                                 std::string_view id) {
  if (id.empty()) return std::nullopt;
  if (auto path = index.note_paths.find(id); path != index.note_paths.end())
    if (auto note = read_place_note_at(vault_root, path->second); note && note->id == id)
      return ScannedPlaceNote{path->second, std::move(*note)};
  return std::nullopt;
}

std::optional<ScannedPlaceNote> find_place_note_file_by_id(const Gazetteer& index,
                                                           const std::filesystem::path& vault_root,
                                                           std::string_view id) {
  // Notes without an id carry an empty one, so an empty id would match the first of them in the
  // scan below.
  if (id.empty()) return std::nullopt;
  if (auto found = find_place_note_at_recorded_path(index, vault_root, id)) return found;
  for (auto& scanned : scan_place_notes(vault_root))
    if (scanned.note.id == id) return std::move(scanned);
  return std::nullopt;
}

std::optional<PlaceNote> find_place_note_by_id(const Gazetteer& index, const std::filesystem::path& vault_root,
                                               std::string_view id) {
  auto found = find_place_note_file_by_id(index, vault_root, id);
  if (!found) return std::nullopt;
  return std::move(found->note);
}

}  // namespace corvane
