/*
 * Turns vocab.toml text into four lists without duplicates, and such lists back into text in one
 * fixed layout. Loading reads the file, parses it and has it moved aside when it is not TOML; a
 * failure reaches the caller as empty lists, not as an error. A bad entry costs only itself: the
 * entry readers return an error, and the list readers log it and go on. Removing, renaming and
 * formatting work on values in memory, so storing the result is left to the caller.
 */
#include "vocab.hpp"


#include <algorithm>
#include <optional>
#include <type_traits>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "files.hpp"
#include "platform/file_ops.hpp"
#include "logging.hpp"
#include "text.hpp"
#include "toml_writer.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kVocabLog = "corvane_core::vocab";
constexpr std::string_view kFileName = kVocabFileName;

// --- Reading entries ------------------------------------------------------------

// How a value that does not fit is described in the reader's messages.
std::string unexpected(const toml::node& node) {
  if (const auto* s = node.as_string()) return fmt::format("string \"{}\"", s->get());
  if (const auto* i = node.as_integer()) return fmt::format("integer `{}`", i->get());
  if (const auto* f = node.as_floating_point()) return fmt::format("floating point `{}`", f->get());
  if (const auto* b = node.as_boolean()) return fmt::format("boolean `{}`", b->get());
  if (node.is_array()) return "sequence";
  if (node.is_table()) return "map";
  // TOML's dates, times and date-times all end up here, since the other node kinds have returned
  // above.
  return "date-time";
}

Result<std::string> read_string(const toml::node& node) {
  if (const auto* s = node.as_string()) return s->get();
  return fail(fmt::format("invalid type: {}, expected a string", unexpected(node)));
}

// An entry may be a table or an array read by position: { name = "Birth" } and ["Birth"] give the
// same result. A bare string fits neither form and is an error. The name comes back untrimmed and
// may be blank; read_name_entries deals with both.
Result<NameEntry> read_name_entry(const toml::node& node) {
  if (const auto* table = node.as_table()) {
    std::optional<std::string> name;
    for (const auto& [key, value] : *table) {
      if (key.str() == "name") {
        auto text = read_string(value);
        if (!text) return std::unexpected(text.error());
        name = std::move(*text);
      }
      // Other keys are passed over whatever they hold.
    }
    if (!name) return fail("missing field `name`");
    return NameEntry{std::move(*name)};
  }
  if (const auto* array = node.as_array()) {
    if (array->empty()) return fail("invalid length 0, expected struct NameEntry with 1 element");
    if (array->size() > 1) {
      return fail(fmt::format("invalid length {}, expected fewer elements in array", array->size()));
    }
    auto text = read_string(*array->get(0));
    if (!text) return std::unexpected(text.error());
    return NameEntry{std::move(*text)};
  }
  return fail(fmt::format("invalid type: {}, expected struct NameEntry", unexpected(node)));
}

// The placement is kept as the written word, so that read_relation_entries can tell a missing one
// (silently Same) from an unknown one (Same with a warning).
struct RawRelation {
  std::string name;
  std::optional<std::string> placement;
};

// By position the name comes first and the placement may follow: ["Parent", "above"] or just
// ["Parent"]. A placement that is not a string fails the whole entry, whereas a string with an
// unknown word passes here.
Result<RawRelation> read_relation_entry(const toml::node& node) {
  if (const auto* table = node.as_table()) {
    std::optional<std::string> name;
    std::optional<std::string> placement;
    for (const auto& [key, value] : *table) {
      if (key.str() == "name" || key.str() == "placement") {
        auto text = read_string(value);
        if (!text) return std::unexpected(text.error());
        (key.str() == "name" ? name : placement) = std::move(*text);
      }
    }
    if (!name) return fail("missing field `name`");
    return RawRelation{std::move(*name), std::move(placement)};
  }
  if (const auto* array = node.as_array()) {
    if (array->empty()) {
      return fail("invalid length 0, expected struct RelationEntry with 2 elements");
    }
    if (array->size() > 2) {
      return fail(fmt::format("invalid length {}, expected fewer elements in array", array->size()));
    }
    auto name = read_string(*array->get(0));
    if (!name) return std::unexpected(name.error());
    RawRelation raw{std::move(*name), std::nullopt};
    if (array->size() == 2) {
      auto placement = read_string(*array->get(1));
      if (!placement) return std::unexpected(placement.error());
      raw.placement = std::move(*placement);
    }
    return raw;
  }
  return fail(fmt::format("invalid type: {}, expected struct RelationEntry", unexpected(node)));
}

// Bytes outside A to Z stay as they are, so UTF-8 sequences are kept whole and the locale plays no
// part.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::vector<NameEntry> read_name_entries(const toml::table& root, std::string_view section) {
  std::vector<NameEntry> entries;
  // Null both for a missing key and for a value that is not an array, so event_kind = "Birth"
  // gives an empty list without a warning.
  const toml::array* array = root.get_as<toml::array>(section);
  if (!array) return entries;
  for (const toml::node& node : *array) {
    auto entry = read_name_entry(node);
    if (!entry) {
      LOG_WARN(kVocabLog, "{}: skipping a malformed [[{}]]: {}", kFileName, section,
               entry.error().message);
      continue;
    }
    std::string name(text::trim(entry->name));
    if (name.empty()) {
      LOG_WARN(kVocabLog, "{}: skipping an unnamed [[{}]]", kFileName, section);
      continue;
    }
    // Compared after trimming, with letter case counting: once "Birth" is in, " Birth " is dropped
    // but "birth" is kept. The first one wins, which preserves the file's order.
    if (std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.name == name; })) {
      LOG_WARN(kVocabLog, "{}: skipping duplicate [[{}]] {}", kFileName, section, name);
      continue;
    }
    entries.push_back(NameEntry{std::move(name)});
  }
  return entries;
}

std::vector<RelationEntry> read_relation_entries(const toml::table& root) {
  std::vector<RelationEntry> entries;
  const toml::array* array = root.get_as<toml::array>("relation_kind");
  if (!array) return entries;
  for (const toml::node& node : *array) {
    auto raw = read_relation_entry(node);
    if (!raw) {
      LOG_WARN(kVocabLog, "{}: skipping a malformed [[relation_kind]]: {}", kFileName,
               raw.error().message);
      continue;
    }
    std::string name(text::trim(raw->name));
    if (name.empty()) {
      LOG_WARN(kVocabLog, "{}: skipping an unnamed [[relation_kind]]", kFileName);
      continue;
    }
    // The first entry also decides the placement; a later one with the same name cannot change it.
    if (std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.name == name; })) {
      LOG_WARN(kVocabLog, "{}: skipping duplicate [[relation_kind]] {}", kFileName, name);
      continue;
    }
    RelationPlacement placement = RelationPlacement::Same;
    if (raw->placement) {
      // Trimmed and lowered first, so " Above " gives Above. A word like "left" is logged and
      // leaves Same, which is then what vocab_toml_text writes.
      std::string word = ascii_lower(text::trim(*raw->placement));
      if (word == "above") {
        placement = RelationPlacement::Above;
      } else if (word == "below") {
        placement = RelationPlacement::Below;
      } else if (word != "same") {
        LOG_WARN(kVocabLog, "{}: [[relation_kind]] {}: unknown placement {}, using \"same\"",
                 kFileName, name, *raw->placement);
      }
    }
    entries.push_back(RelationEntry{std::move(name), placement});
  }
  return entries;
}

template <class Entry>
void rename_entry(std::vector<Entry>& entries, std::string_view old_name,
                  std::string_view new_name) {
  std::string_view trimmed = text::trim(new_name);
  auto found = std::find_if(entries.begin(), entries.end(),
                            [&](const Entry& e) { return e.name == old_name; });
  if (found == entries.end()) return;
  if (trimmed.empty() || trimmed == old_name) return;
  // The new name differs from old_name by now, so a match here is a different entry, never the one
  // being renamed. Renaming "A" to "B" beside an existing "B" therefore erases "A" and leaves "B"
  // untouched.
  bool taken = std::any_of(entries.begin(), entries.end(),
                           [&](const Entry& e) { return e.name == trimmed; });
  if (taken) {
    entries.erase(found);
  } else {
    found->name = std::string(trimmed);
  }
}

}  // namespace

// These are the words read_relation_entries accepts, so a written placement reads back as the same
// value.
std::string_view relation_placement_word(RelationPlacement placement) {
  switch (placement) {
    case RelationPlacement::Above: return "above";
    case RelationPlacement::Below: return "below";
    case RelationPlacement::Same: break;
  }
  return "same";
}

Result<Vocabulary> parse_vocab_toml(std::string_view toml_text) {
  toml::table root;
  // toml::parse_error is itself a std::exception, so its handler has to come first or the line and
  // column would be lost.
  try {
    root = toml::parse(toml_text);
  } catch (const toml::parse_error& error) {
    const auto& begin = error.source().begin;
    return fail(fmt::format("{} at line {} column {}", error.description(), begin.line,
                            begin.column));
  } catch (const std::exception& error) {
    return fail(error.what());
  }
  Vocabulary vocabulary;
  vocabulary.relation_kind = read_relation_entries(root);
  vocabulary.event_kind = read_name_entries(root, "event_kind");
  vocabulary.attribute_kind = read_name_entries(root, "attribute_kind");
  vocabulary.source_category = read_name_entries(root, "source_category");
  return vocabulary;
}

Vocabulary load_vocab_toml(const fs::path& vault_folder) { return load_vocab_toml_with_bytes(vault_folder).vocabulary; }

LoadedVocabulary load_vocab_toml_with_bytes(const fs::path& vault_folder) {
  const fs::path path = vault_folder / kFileName;
  // The bytes there after a failed read: none, or what could not be moved.
  auto left = [&]() -> std::optional<std::string> {
    auto bytes = platform::read_file_bytes(path);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
  };
  std::error_code ec;
  // Noted before the read, because the read may move the file away. Without it, a vault with no
  // vocab.toml but an old vocab.toml.bad would report that old copy as just set aside.
  const bool was_there = fs::is_regular_file(fs::symlink_status(path, ec));
  auto text = read_text_or_set_aside(path);
  if (!text) {
    LoadedVocabulary out{{}, left(), std::nullopt};
    // Not text: the reader set it aside under the last free name.
    if (was_there && !fs::exists(fs::symlink_status(path, ec))) {
      fs::path copy = path;
      copy += ".bad";
      // Steps through ".bad", ".bad.1", ".bad.2" until a name is free, remembering the last one
      // that exists: with ".bad" and ".bad.1" present, kept_copy ends as ".bad.1".
      for (int n = 1; fs::exists(fs::symlink_status(copy, ec)); ++n) {
        out.kept_copy = copy;
        copy = path;
        copy += fmt::format(".bad.{}", n);
      }
    }
    return out;
  }
  auto vocabulary = parse_vocab_toml(*text);
  if (!vocabulary) {
    LOG_WARN(kVocabLog, "{}: not valid TOML: {}", kFileName, vocabulary.error().message);
    std::optional<fs::path> kept = set_unreadable_file_aside(path);
    // left() runs after the attempt to set the file aside, so it gives nothing once the file has
    // moved and the bytes when it is still there.
    return {{}, left(), std::move(kept)};
  }
  // The vocabulary owns its strings, so the text can be moved out once parsing is done.
  return {std::move(*vocabulary), std::move(*text), std::nullopt};
}

namespace {

template <class Entry>
void write_vocab_tables(std::string& out, std::string_view key, const std::vector<Entry>& entries) {
  for (const Entry& entry : entries) {
    if (!out.empty()) out += '\n';
    out += fmt::format("[[{}]]\nname = {}\n", key, toml_quote(entry.name));
    // Must be decided at compile time: NameEntry has no placement member, so the branch would not
    // compile for it.
    if constexpr (std::is_same_v<Entry, RelationEntry>)
      out += fmt::format("placement = {}\n", toml_quote(relation_placement_word(entry.placement)));
  }
}

}  // namespace

// The empty lists have to come before any table, because in TOML a key after a [[...]] header
// belongs to that table. With "Birth" as the only event kind, three "key = []" lines come first,
// then a blank line and the [[event_kind]] table.
std::string vocab_toml_text(const Vocabulary& v) {
  std::string out;
  if (v.event_kind.empty()) out += "event_kind = []\n";
  if (v.attribute_kind.empty()) out += "attribute_kind = []\n";
  if (v.relation_kind.empty()) out += "relation_kind = []\n";
  if (v.source_category.empty()) out += "source_category = []\n";
  write_vocab_tables(out, "event_kind", v.event_kind);
  write_vocab_tables(out, "attribute_kind", v.attribute_kind);
  write_vocab_tables(out, "relation_kind", v.relation_kind);
  write_vocab_tables(out, "source_category", v.source_category);
  return out;
}

// Comments, unknown keys, skipped entries and spaces around names do not survive the round trip,
// so texts that differ only in these give the same result.
std::optional<std::string> vocab_canonical_text(std::string_view bytes) {
  if (!text::decode_utf8(bytes)) return std::nullopt;
  auto vocabulary = parse_vocab_toml(bytes);
  if (!vocabulary) return std::nullopt;
  return vocab_toml_text(*vocabulary);
}

bool remove_name_entries(std::vector<NameEntry>& entries, std::string_view name) {
  return std::erase_if(entries, [&](const NameEntry& e) { return e.name == name; }) > 0;
}

bool remove_relation_entries(std::vector<RelationEntry>& entries, std::string_view name) {
  return std::erase_if(entries, [&](const RelationEntry& e) { return e.name == name; }) > 0;
}

void rename_name_entry(std::vector<NameEntry>& entries, std::string_view old_name,
                       std::string_view new_name) {
  rename_entry(entries, old_name, new_name);
}

void rename_relation_entry(std::vector<RelationEntry>& entries, std::string_view old_name,
                           std::string_view new_name) {
  rename_entry(entries, old_name, new_name);
}

}  // namespace corvane
