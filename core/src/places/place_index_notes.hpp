#pragma once
// Bringing the vault's place notes into line with the place index: every
// entry that stands for a place of its own gets a note, the entry's data is
// merged into the note it already has, and place notes that no longer
// stand for any entry are removed. Nothing a user wrote is lost on the way:
// a note is removed only when it belongs to no entry at all.
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "edit/note_writes.hpp"
#include "vault/write_registry.hpp"

namespace corvane {

class Gazetteer;

NoteWriteOutcome write_place_index_notes(const VaultWriteSession& session, const Gazetteer& index);
// What a persist of an index held in memory may touch.
struct PlaceIndexNotesScope {
  // A note is removed only when its key is one of these (keys that were
  // entries of the index and left it: merged away, removed), so a note
  // written outside since the index was loaded is never deleted unread.
  std::set<std::string> left_keys;
  // Vault-relative notes just put back byte for byte: neither rewritten
  // nor removed, so their comments and key order stay.
  std::set<std::string> untouched;
  // When set, the only entries whose notes are brought into line (the keys
  // a change touched): every other note is neither read nor rewritten, and
  // the notes of these keys and of `left_keys` are read from the files the
  // index records for them, the whole folder only when one is not there.
  std::optional<std::set<std::string>> changed_keys;
};
NoteWriteOutcome write_place_index_notes(const VaultWriteSession& session, const Gazetteer& index,
                                         const PlaceIndexNotesScope& scope);
// The same over the place index of the session's vault as it loads now.
NoteWriteOutcome write_vault_place_notes(const VaultWriteSession& session);

// The file can be read and parses as a place note.
bool is_place_note_file(const std::filesystem::path& file);

}  // namespace corvane
