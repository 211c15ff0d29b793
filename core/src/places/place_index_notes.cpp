#include "places/place_index_notes.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

#include <fmt/format.h>

#include "model/place_name_key.hpp"
#include "places/gazetteer.hpp"
#include "notes/note_paths.hpp"
#include "notes/parallel_parse.hpp"
#include "notes/walk.hpp"
#include "places/place_notes_scan.hpp"
#include "text.hpp"

namespace fs = std::filesystem;

namespace corvane {

namespace {

std::optional<PlaceNote> read_place_note_file(const fs::path& file) {
  auto read = read_note_file(file);
  if (!read || read->too_large) return std::nullopt;
  return parse_place_note(read->text);
}

struct ExistingNote {
  std::string rel;
  PlaceNote note;
  LoadedNoteState loaded;
};

// The key a note is known by in the index: its id, else its name's key.
std::string note_key(const PlaceNote& note) { return note.id.empty() ? place_name_key(note.name) : note.id; }

template <class T>
std::optional<T> first_of(std::initializer_list<const std::optional<T>*> options) {
  for (const auto* o : options)
    if (*o) return *o;
  return std::nullopt;
}

// `within` and `on_map` as the entry has them. A note's own spelling of an
// equal `within` is kept, so a note written once is not written again.
void apply_within_and_off_map(PlaceNote& note, const GazetteerEntry& entry) {
  if (!entry.within) {
    note.custom_fields.erase("within");
  } else if (place_note_within(note) != entry.within) {
    note.custom_fields.insert_or_assign("within", YamlValue::string(*entry.within));
  }
  if (!entry.off_map) {
    note.custom_fields.erase("on_map");
  } else if (!place_note_off_map(note)) {
    note.custom_fields.insert_or_assign("on_map", YamlValue::boolean(false));
  }
}

// The aliases each entry declares, (alias key, text) by alias key, once
// for the whole index instead of a pass over every alias per entry.
using DeclaredAliases = TextMap<std::vector<const std::pair<const std::string, AliasTarget>*>>;
DeclaredAliases declared_aliases(const Gazetteer& index) {
  DeclaredAliases out;
  for (const auto& item : index.alias_index) out[item.second.target].push_back(&item);
  for (auto& [target, items] : out)
    std::sort(items.begin(), items.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  return out;
}

// "Savannah, US" -> "Savannah": a display name without the two capital
// letters of a country's code after its last comma; any other text as it is.
std::string without_country_code(std::string_view shown) {
  const std::size_t comma = shown.rfind(", ");
  if (comma == std::string_view::npos || comma == 0 || shown.size() != comma + 4) return std::string(shown);
  const std::string_view code = shown.substr(comma + 2);
  const bool capitals = std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  return std::string(capitals ? shown.substr(0, comma) : shown);
}

PlaceNote planned_record(const std::string& key, const GazetteerEntry& entry, const ExistingNote* existing,
                         const DeclaredAliases& aliases) {
  static const PlaceNote none;
  const PlaceNote& old = existing ? existing->note : none;
  PlaceNote note;
  if (existing) {
    note.id = old.id;
    note.name = old.name;
  } else {
    // Only a place-note id names a note; other keys are names of places
    // without one.
    if (is_place_note_id(key)) note.id = key;
    note.name = entry.raw_first_seen;
  }

  note.aliases = old.aliases;
  static const std::vector<const std::pair<const std::string, AliasTarget>*> none_declared;
  auto found = aliases.find(key);
  for (const auto* item : found == aliases.end() ? none_declared : found->second) {
    bool known = std::any_of(note.aliases.begin(), note.aliases.end(),
                             [&](const std::string& alias) { return place_name_key(alias) == item->first; });
    if (!known) note.aliases.push_back(item->second.text);
  }

  const std::optional<std::string> absent;
  const PlaceCoord* coord = entry.coord ? &*entry.coord : nullptr;
  if (coord) {
    note.lat = coord->lat;
    note.lon = coord->lon;
    note.source = coord->source;
  }
  const auto& hierarchy = entry.hierarchy;
  note.display_name = first_of<std::string>({coord ? &coord->display_name : &absent, &old.display_name});
  note.region = first_of<std::string>({coord ? &coord->region : &absent, &old.region, &hierarchy.region});
  note.country = first_of<std::string>({coord ? &coord->country : &absent, &old.country, &hierarchy.country});
  // A place the tables found is shown with its country's code after its
  // name ("Savannah, US"); a note whose region no country was settled for
  // ("Georgia" of "Savannah, Georgia") claims none.
  if (note.source == CoordSource::GeoNames && note.display_name && text::absent_or_blank(note.country) &&
      !text::absent_or_blank(note.region))
    note.display_name = without_country_code(*note.display_name);
  note.parish = first_of<std::string>({&old.parish, &hierarchy.parish});
  note.county = first_of<std::string>({&old.county, &hierarchy.county});
  note.historical_names = entry.historical_names.empty() ? old.historical_names : entry.historical_names;
  note.notes = old.notes;
  note.custom_fields = old.custom_fields;
  apply_within_and_off_map(note, entry);
  return note;
}

bool path_taken(const fs::path& root, const std::string& rel, const std::set<std::string>& planned) {
  if (planned.contains(rel)) return true;
  std::error_code ec;
  auto status = fs::symlink_status(root / fs::path(rel), ec);
  // Anything there is not ours to take. A name the system refuses to look
  // at (too long, say) is refused by the write too, which reports it.
  return !ec && fs::exists(status);
}

// A new note's file: its own name, else the first free "Name (2).md", so a
// new note never writes over a file that holds something else.
std::string free_note_path(const fs::path& root, const PlaceNote& note, const std::set<std::string>& planned) {
  std::string file = place_note_file_name(note);
  std::string stem = file.substr(0, file.size() - 3);
  std::string rel = fmt::format("{}/{}", kPlacesFolder, file);
  for (std::uint64_t n = 2; path_taken(root, rel, planned); ++n)
    rel = fmt::format("{}/{} ({}).md", kPlacesFolder, stem, n);
  return rel;
}

// Entry keys in the order of the index's name lists.
std::vector<const std::string*> entry_keys(const Gazetteer& index) {
  std::vector<const std::string*> keys;
  keys.reserve(index.entries.size());
  for (const auto& [key, entry] : index.entries) keys.push_back(&key);
  std::sort(keys.begin(), keys.end(), [](const auto* a, const auto* b) { return place_id_order(*a, *b); });
  return keys;
}

bool has_md_extension(const std::string& name) {
  auto dot = name.rfind('.');
  return dot != std::string::npos && dot != 0 && name.substr(dot + 1) == "md";
}

// A note on disk that no entry stands for any more. A note with a blank
// name was never an entry, and a second note of an id is still the id's:
// neither is removed.
bool stands_for_no_entry(const PlaceNote& note, const Gazetteer& index) {
  if (text::trim(note.name).empty()) return false;
  return !index.entries.contains(note_key(note));
}

// `left_keys` null: every note that stands for no entry goes. With them,
// `candidates` (when given) are the only files that can hold such a note:
// those whose note the scan found under a left key; each is read again.
void remove_stale_notes(const VaultWriteSession& session, const Gazetteer& index,
                        const std::set<std::string>& planned, const std::set<std::string>* left_keys,
                        const std::set<std::string>* candidates, NoteWriteOutcome& outcome) {
  std::vector<std::pair<std::string, fs::path>> files;
  if (left_keys && candidates) {
    for (const std::string& rel : *candidates) files.emplace_back(rel, session.root / fs::path(rel));
  } else {
    std::error_code ec;
    fs::directory_iterator it(session.root / kPlacesFolder, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      std::error_code type_ec;
      if (!it->is_regular_file(type_ec) || type_ec) continue;
      std::string name = it->path().filename().string();
      // A name that is no text cannot be spelled as a note path: left alone.
      if (!text::is_valid_utf8(name) || !has_md_extension(name)) continue;
      files.emplace_back(fmt::format("{}/{}", kPlacesFolder, name), it->path());
    }
  }
  std::sort(files.begin(), files.end());
  for (const auto& [rel, full] : files) {
    if (planned.contains(rel)) continue;
    // Stamped before reading: a change after this is seen by the removal.
    LoadedNoteState loaded = LoadedNoteState::of_file(full);
    auto note = read_place_note_file(full);
    if (!note || !stands_for_no_entry(*note, index)) continue;
    if (left_keys && !left_keys->contains(note_key(*note))) continue;
    remove_vault_note_file(session, rel, outcome, loaded);
  }
}

}  // namespace

bool is_place_note_file(const fs::path& file) { return read_place_note_file(file).has_value(); }

namespace {

// The notes of `changed` and `left` keys from the files the index records
// for them (Gazetteer::note_paths), each stamped before it is read. False
// when a key is no place-note id or its note is not at its recorded file:
// only a scan of the folder finds such a note.
bool recorded_notes_of(const VaultWriteSession& session, const Gazetteer& index, const std::set<std::string>& changed,
                       const std::set<std::string>& left, TextMap<ExistingNote>& existing,
                       std::set<std::string>& leaving) {
  for (const std::set<std::string>* keys : {&changed, &left}) {
    for (const std::string& key : *keys) {
      if (!is_place_note_id(key)) return false;
      auto path = index.note_paths.find(key);
      if (path == index.note_paths.end()) return false;
      LoadedNoteState loaded = LoadedNoteState::of_file(session.root / fs::path(path->second));
      auto found = find_place_note_at_recorded_path(index, session.root, key);
      if (!found) return false;
      if (keys == &left) leaving.insert(found->relative_path);
      existing.insert_or_assign(key, ExistingNote{std::move(found->relative_path), std::move(found->note), loaded});
    }
  }
  return true;
}

NoteWriteOutcome write_index_notes_keeping(const VaultWriteSession& session, const Gazetteer& index,
                                           const PlaceIndexNotesScope* scope) {
  const std::set<std::string>* left_keys = scope ? &scope->left_keys : nullptr;
  NoteWriteOutcome outcome;
  const fs::path& root = session.root;

  const std::set<std::string>* changed = scope && scope->changed_keys ? &*scope->changed_keys : nullptr;
  TextMap<ExistingNote> existing;
  std::set<std::string> leaving;  // the files of notes under a left key

  // Step 1: the notes on disk, each with the stamp it had before it was read.
  if (!(changed && recorded_notes_of(session, index, *changed, *left_keys, existing, leaving))) {
    existing.clear();
    leaving.clear();
    std::map<std::string, LoadedNoteState> stamps;
    std::vector<fs::path> files;
    (void)collect_markdown_files(root / kPlacesFolder, files, WalkMode::TopLevelLenient);
    for (const auto& file : files)
      if (auto rel = vault_relative_slash_path(root, file)) stamps.emplace(*rel, LoadedNoteState::of_file(file));
    for (auto& scanned : scan_place_notes(root)) {
      auto stamp = stamps.find(scanned.relative_path);
      LoadedNoteState loaded =
          stamp != stamps.end() ? stamp->second : LoadedNoteState::of_file(root / scanned.relative_path);
      std::string key = note_key(scanned.note);
      if (left_keys && left_keys->contains(key)) leaving.insert(scanned.relative_path);
      existing.insert_or_assign(std::move(key),
                                ExistingNote{std::move(scanned.relative_path), std::move(scanned.note), loaded});
    }
  }

  // Step 2: the plan.
  struct Planned {
    PlaceNote note;
    std::string rel;
    LoadedNoteState loaded;
  };
  std::vector<Planned> plan;
  std::set<std::string> planned_paths;
  const DeclaredAliases declared = declared_aliases(index);
  for (const std::string* key : entry_keys(index)) {
    if (changed && !changed->contains(*key)) continue;
    const GazetteerEntry& entry = index.entries.find(*key)->second;
    auto found = existing.find(*key);
    const ExistingNote* note = found != existing.end() ? &found->second : nullptr;
    // An alias of another place gets no note of its own; one it already
    // has is kept.
    if (!note && !entry.coord && !index.alias_index.empty() &&
        index.alias_index.contains(place_name_key(entry.raw_first_seen)))
      continue;
    // An entry that is no place-note id gets a note without id, which the
    // index then knows by its name: when that note is there already, the
    // entry has its note and another would only pile up run after run.
    if (!note && !is_place_note_id(*key) && existing.contains(place_name_key(entry.raw_first_seen))) continue;
    PlaceNote record = planned_record(*key, entry, note, declared);
    std::string rel = note ? note->rel : free_note_path(root, record, planned_paths);
    planned_paths.insert(rel);
    plan.push_back(Planned{std::move(record), std::move(rel), note ? note->loaded : LoadedNoteState::absent()});
  }

  // Step 3: the writes.
  for (const auto& item : plan) {
    if (scope && scope->untouched.contains(item.rel)) continue;
    const PlaceNote& record = item.note;
    write_note_guarded(
        session, item.rel, record.id.empty() ? record.name : record.id, record.name,
        [&](const NoteWriterContext& context, std::string_view rel) { return write_place_note(context, record, rel); },
        outcome, item.loaded);
  }

  // Step 4: notes that stand for no entry.
  remove_stale_notes(session, index, planned_paths, left_keys, &leaving, outcome);
  return outcome;
}

}  // namespace

NoteWriteOutcome write_place_index_notes(const VaultWriteSession& session, const Gazetteer& index) {
  return write_index_notes_keeping(session, index, nullptr);
}

NoteWriteOutcome write_place_index_notes(const VaultWriteSession& session, const Gazetteer& index,
                                         const PlaceIndexNotesScope& scope) {
  return write_index_notes_keeping(session, index, &scope);
}

NoteWriteOutcome write_vault_place_notes(const VaultWriteSession& session) {
  return write_place_index_notes(session, load_place_index(session.root));
}

}  // namespace corvane
