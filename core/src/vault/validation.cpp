#include "vault/validation.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <unordered_map>

#include <fmt/format.h>

#include "notes/note_parsers.hpp"
#include "note_stem.hpp"
#include "notes/reader.hpp"
#include "notes/walk.hpp"
#include "notes/wikilink_scan.hpp"
#include "text.hpp"
#include "platform/file_ops.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

struct ScannedNote {
  std::string rel;
  std::string stem;
  std::string front_matter;
  std::optional<std::string> id;
};

std::optional<std::string> read_text(const fs::path& path) {
  auto bytes = platform::read_file_bytes(path);
  if (!bytes || !text::is_valid_utf8(*bytes)) return std::nullopt;
  return std::move(*bytes);
}


// "I12", "L7": an ASCII capital, then one or more ASCII digits.
bool shaped_like_id_stem(std::string_view t) {
  if (t.size() < 2 || t[0] < 'A' || t[0] > 'Z') return false;
  return std::all_of(t.begin() + 1, t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> block_id(std::string_view block) {
  return front_matter_line_value(block, "id", "gedcom_id");
}

std::vector<ScannedNote> scan_notes(const fs::path& vault) {
  std::vector<fs::path> paths;
  (void)collect_markdown_files(vault, paths, WalkMode::TopLevelLenient);
  std::sort(paths.begin(), paths.end());
  std::vector<ScannedNote> notes;
  for (const auto& path : paths) {
    auto note = read_text(path);
    if (!note) continue;
    auto block = front_matter_block_lenient(*note);
    if (!block) continue;
    NoteKind kind = read_type_hint(*note);
    if (kind != NoteKind::Person && kind != NoteKind::Source && kind != NoteKind::Research &&
        kind != NoteKind::Place)
      continue;
    auto rel = vault_relative_slash_path(vault, path);
    if (!rel) continue;
    ScannedNote s;
    s.rel = text::decode_utf8_lossy(*rel);
    s.stem = text::decode_utf8_lossy(path.stem().string());
    s.front_matter = std::move(*block);
    s.id = block_id(s.front_matter);
    notes.push_back(std::move(s));
  }
  std::stable_sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) { return a.rel < b.rel; });
  return notes;
}

}  // namespace

std::string vault_issue_text(const VaultIssue& issue) {
  return std::visit(
      [](const auto& i) -> std::string {
        using T = std::decay_t<decltype(i)>;
        if constexpr (std::is_same_v<T, MissingId>) {
          return fmt::format("MissingId {{ rel: {} }}", text::debug_quoted(i.rel));
        } else if constexpr (std::is_same_v<T, FilenameNotId>) {
          return fmt::format("FilenameNotId {{ rel: {}, id: {} }}", text::debug_quoted(i.rel), text::debug_quoted(i.id));
        } else if constexpr (std::is_same_v<T, DuplicateId>) {
          std::string rels;
          for (const auto& r : i.rels) {
            if (!rels.empty()) rels += ", ";
            rels += text::debug_quoted(r);
          }
          return fmt::format("DuplicateId {{ id: {}, rels: [{}] }}", text::debug_quoted(i.id), rels);
        } else if constexpr (std::is_same_v<T, DanglingLink>) {
          return fmt::format("DanglingLink {{ rel: {}, target: {} }}", text::debug_quoted(i.rel), text::debug_quoted(i.target));
        } else {
          return fmt::format("NameLink {{ rel: {}, target: {} }}", text::debug_quoted(i.rel), text::debug_quoted(i.target));
        }
      },
      issue);
}

std::vector<VaultIssue> validate_vault_notes(const fs::path& vault) {
  std::vector<ScannedNote> notes = scan_notes(vault);
  std::vector<VaultIssue> issues;
  std::map<std::string, std::vector<std::string>> stems;   // expected stem -> rels
  std::map<std::string, std::vector<std::string>> folded;  // lower-cased stem -> rels
  for (const auto& n : notes) {
    if (!n.id) {
      issues.emplace_back(MissingId{n.rel});
      continue;
    }
    std::string expected = note_stem_from_id(*n.id);
    if (n.stem != expected) issues.emplace_back(FilenameNotId{n.rel, *n.id});
    stems[expected].push_back(n.rel);
    folded[text::to_lower(expected)].push_back(n.rel);
  }
  std::vector<DuplicateId> duplicates;
  for (auto& [key, rels] : folded) {
    if (rels.size() < 2) continue;
    std::sort(rels.begin(), rels.end());
    duplicates.push_back(DuplicateId{key, rels});
  }
  std::sort(duplicates.begin(), duplicates.end(),
            [](const auto& a, const auto& b) { return std::tie(a.id, a.rels) < std::tie(b.id, b.rels); });
  for (auto& d : duplicates) issues.emplace_back(std::move(d));
  for (const auto& n : notes) {
    for (const auto& link : scan_wikilinks(n.front_matter)) {
      const std::string& target = link.link.target;
      if (target.empty() || stems.contains(target)) continue;
      if (shaped_like_id_stem(target)) issues.emplace_back(DanglingLink{n.rel, target});
      else issues.emplace_back(NameLink{n.rel, target});
    }
  }
  std::stable_sort(issues.begin(), issues.end(),
                   [](const auto& a, const auto& b) { return vault_issue_text(a) < vault_issue_text(b); });
  return issues;
}

namespace {

// The stem of the last part of a path text, as fs::path::stem gives it.
std::string_view stem_of_path_text(std::string_view path) {
#ifdef _WIN32
  std::string_view name = path.substr(path.find_last_of("/\\") + 1);
#else
  std::string_view name = path.substr(path.find_last_of('/') + 1);
#endif
  if (name == "." || name == "..") return name;
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// Nothing to migrate: a front matter whose id names the note, or none at
// all. Nearly every note is settled by this one look. `id` is the one
// block_id reads.
bool settled_by_front_matter(std::string_view stem, std::string_view note, std::optional<std::string>& id) {
  LenientLineValue found = front_matter_line_value_lenient(note, "id", "gedcom_id");
  if (!found.block) return true;
  id = std::move(found.value);
  return id && text::is_valid_utf8(stem) && is_stem_of_id(stem, *id);
}

}  // namespace

bool note_text_awaits_migration(const fs::path& vault, std::string_view path, std::string_view note) {
  std::optional<std::string> id;
  if (settled_by_front_matter(stem_of_path_text(path), note, id)) return false;
  return note_awaits_migration(vault, fs::path(path), note);
}

bool note_awaits_migration(const fs::path& vault, const fs::path& path, std::string_view note) {
  // The cheap tests first: nearly every note carries its id and is named
  // after it, and is settled by one look at its front matter.
  const std::string stem = path.stem().string();
  std::optional<std::string> id;
  if (settled_by_front_matter(stem, note, id)) return false;
  if (id && text::decode_utf8_lossy(stem) == note_stem_from_id(*id)) return false;
  if (!text::is_valid_utf8(note)) return false;
  const NoteKind hint = read_type_hint(note);
  if (hint != NoteKind::Person && hint != NoteKind::Source && hint != NoteKind::Research && hint != NoteKind::Place)
    return false;
  auto raw_rel = vault_relative_slash_path(vault, path);
  if (!raw_rel) return false;
  const std::string rel = text::decode_utf8_lossy(*raw_rel);
  // A path that is not valid text is looked up by its readable form, as a
  // note would be found by name; mostly that finds nothing.
  std::optional<std::string> reread;
  if (rel != *raw_rel) {
    reread = read_text(vault / fs::path(rel));
    if (!reread) return false;
  }
  const std::string_view text = reread ? std::string_view(*reread) : note;
  std::string_view first = std::string_view(rel).substr(0, rel.find('/'));
  switch (read_type_hint(text)) {
    case NoteKind::Person: return parse_person_note(text).has_value();
    case NoteKind::Source: return first == "Sources" && parse_source_note(text).has_value();
    case NoteKind::Research: return first == "Research" && parse_research_note(text).has_value();
    case NoteKind::Place: return first == "Places" && parse_place_note(text).has_value();
    default: return false;
  }
}

namespace {

// A person note filed under another name than its id, which the migration
// would rename back.
struct MisnamedPerson {
  std::size_t path_index;
  std::string id_stem;
  std::string file_stem;
};

// Whether every misnamed person note is one renamed outside: other notes
// link to it by its id, no link names it by its file's name, and no other
// file goes by its id's name. A vault of the old format names its notes
// after the persons and links to them by those names.
bool all_renamed_outside(const std::vector<fs::path>& paths, const std::vector<MisnamedPerson>& misnamed) {
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_id_stem, by_file_stem;
  for (std::size_t k = 0; k < misnamed.size(); ++k) {
    by_id_stem[misnamed[k].id_stem].push_back(k);
    by_file_stem[misnamed[k].file_stem].push_back(k);
  }
  std::vector<char> linked_by_id(misnamed.size(), 0);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string stem = text::decode_utf8_lossy(paths[i].stem().string());
    if (auto it = by_id_stem.find(stem); it != by_id_stem.end())
      for (std::size_t k : it->second)
        if (misnamed[k].path_index != i) return false;
    auto note = read_text(paths[i]);
    if (!note) continue;
    for (const auto& link : scan_wikilinks(*note)) {
      const std::string& target = link.link.target;
      if (by_file_stem.contains(target)) return false;
      if (auto it = by_id_stem.find(target); it != by_id_stem.end())
        for (std::size_t k : it->second)
          if (misnamed[k].path_index != i) linked_by_id[k] = 1;
    }
  }
  return std::all_of(linked_by_id.begin(), linked_by_id.end(), [](char c) { return c != 0; });
}

}  // namespace

bool vault_needs_migration(const fs::path& vault) {
  std::vector<fs::path> paths;
  (void)collect_markdown_files(vault, paths, WalkMode::TopLevelLenient);
  std::vector<MisnamedPerson> misnamed;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    auto note = read_text(paths[i]);
    if (!note || !note_awaits_migration(vault, paths[i], *note)) continue;
    // A note without its id, and any kind but a person's, still needs the
    // migration; a person note renamed outside is found by its id.
    if (read_type_hint(*note) != NoteKind::Person) return true;
    auto id = parse_person_note(*note);
    if (!id) return true;
    misnamed.push_back({i, note_stem_from_id(*id), text::decode_utf8_lossy(paths[i].stem().string())});
  }
  return !misnamed.empty() && !all_renamed_outside(paths, misnamed);
}

bool awaiting_note_may_be_renamed_person(std::string_view note) { return read_type_hint(note) == NoteKind::Person; }

}  // namespace corvane
