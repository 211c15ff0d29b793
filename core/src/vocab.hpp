#pragma once
// A vault's own vocabulary of kinds, read from "vocab.toml" in the vault
// folder: relation kinds (with where the tree draws such a relative), event
// kinds, attribute kinds and source categories.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace corvane {

// Where the tree draws a person related by a kind, relative to the person.
// Written "above", "same" and "below" in vocab.toml.
enum class RelationPlacement : std::uint8_t { Above = 0, Same = 1, Below = 2 };

std::string_view relation_placement_word(RelationPlacement placement);

struct NameEntry {
  std::string name;  // trimmed, never empty
  bool operator==(const NameEntry&) const = default;
};

struct RelationEntry {
  std::string name;  // trimmed, never empty
  RelationPlacement placement = RelationPlacement::Same;
  bool operator==(const RelationEntry&) const = default;
};

// Four lists in file order, each free of byte-equal duplicates.
struct Vocabulary {
  std::vector<NameEntry> event_kind;
  std::vector<NameEntry> attribute_kind;
  std::vector<RelationEntry> relation_kind;
  std::vector<NameEntry> source_category;
  bool operator==(const Vocabulary&) const = default;
};

// The vocabulary of the vault at `vault_folder`; empty when vocab.toml is
// missing or unusable. Findings go to the log (target "corvane_core::vocab").
// A file whose content is not UTF-8 or not TOML is set aside as
// "vocab.toml.bad"; a file that cannot be read (no access, locked) stays.
Vocabulary load_vocab_toml(const std::filesystem::path& vault_folder);

inline constexpr std::string_view kVocabFileName = "vocab.toml";

// The same, with the bytes it read: none when there was no file or it was
// set aside (what the file held when the vocabulary was taken).
struct LoadedVocabulary {
  Vocabulary vocabulary;
  std::optional<std::string> bytes;
  // Where a file that could not be read was set aside (".bad", ".bad.1", ...).
  std::optional<std::filesystem::path> kept_copy;
};
LoadedVocabulary load_vocab_toml_with_bytes(const std::filesystem::path& vault_folder);

// The file's text: the four keys in the order event_kind, attribute_kind,
// relation_kind, source_category; the empty lists first as "key = []"
// lines, then one "[[key]]" table per entry, each after a blank line (but
// on the first line of the file), a relation entry always with its
// placement.
std::string vocab_toml_text(const Vocabulary& vocabulary);

// What vocab_toml_text makes of what the reader takes from a file's bytes;
// none when they are not UTF-8 TOML.
std::optional<std::string> vocab_canonical_text(std::string_view bytes);

// Removes every entry named exactly `name`; false when there was none.
bool remove_name_entries(std::vector<NameEntry>& entries, std::string_view name);
bool remove_relation_entries(std::vector<RelationEntry>& entries, std::string_view name);

// Reads a vocab.toml text. Fails only when the text is not TOML; entries
// that do not fit are skipped with a warning.
Result<Vocabulary> parse_vocab_toml(std::string_view toml_text);

// Renames the first entry named exactly `old_name` to the trimmed
// `new_name`. When another entry already has that name the two merge (the
// renamed one is removed; a relation keeps the other entry's placement).
// A blank or unchanged new name, or an unknown old name, changes nothing.
void rename_name_entry(std::vector<NameEntry>& entries, std::string_view old_name,
                       std::string_view new_name);
void rename_relation_entry(std::vector<RelationEntry>& entries, std::string_view old_name,
                           std::string_view new_name);

}  // namespace corvane
