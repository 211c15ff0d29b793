#pragma once
// The structural check of a vault's notes: identifiers, file names and
// front-matter links; and whether the vault still needs the note-format
// migration.
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane {

struct MissingId {
  std::string rel;
};
struct FilenameNotId {
  std::string rel;
  std::string id;
};
struct DuplicateId {
  std::string id;
  std::vector<std::string> rels;
};
struct DanglingLink {
  std::string rel;
  std::string target;
};
struct NameLink {
  std::string rel;
  std::string target;
};

using VaultIssue = std::variant<MissingId, FilenameNotId, DuplicateId, DanglingLink, NameLink>;

// One line per issue, also its sort key: `MissingId { rel: "Persons/x.md" }`.
std::string vault_issue_text(const VaultIssue& issue);

// Never fails: what cannot be read is left out.
std::vector<VaultIssue> validate_vault_notes(const std::filesystem::path& vault);
// Whether a note of the vault lacks its id or is not named after it while
// reading as its kind: the notes the format migration would rename. A
// person note renamed outside, which the other notes link to by its id
// and none by its file's name, does not make a vault need it: it is
// written where it lies.
bool vault_needs_migration(const std::filesystem::path& vault);
// Of a note that awaits the migration: whether it may be a person note
// renamed outside, which only vault_needs_migration's look at the whole
// vault can tell.
bool awaiting_note_may_be_renamed_person(std::string_view note);
// The same question for one note, whose text is at hand: `path` is the
// note's file in `vault`, `note` its whole text as read.
bool note_awaits_migration(const std::filesystem::path& vault, const std::filesystem::path& path,
                           std::string_view note);
// The same, `path` given as the text of the note's path (its native form).
bool note_text_awaits_migration(const std::filesystem::path& vault, std::string_view path, std::string_view note);

}  // namespace corvane
