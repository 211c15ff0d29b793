#pragma once
// Loading a whole vault folder into one FamilyTree.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "notes/parallel_parse.hpp"
#include "notes/person_links.hpp"
#include "model/records.hpp"
#include "vault/file_times.hpp"
#include "vault/git_walk.hpp"
#include "vault/journal.hpp"

namespace corvane {

// Reads every note of the vault: persons wherever they lie (by their
// `type`), sources under Sources/, research notes under Research/; builds
// the families, resolves references, records note paths, lists broken and
// duplicated notes, and raises counters.toml to the numbers in use. Lists
// as unreadable the notes whose front matter or file cannot be read (a link
// to nothing, a file that is not UTF-8 text) and the notes of the kind
// folders that are not read as their folder's kind. Fails only when the
// vault cannot be listed or a note cannot be read for a fault not its own.
std::expected<FamilyTree, NoteReadError> read_family_tree(const std::filesystem::path& vault);

// The read above for a command that only reads: nothing on disk changes
// (counters.toml is not seeded, no stale temporary file is removed), but
// for the recovery of a pass cut off half way.
std::expected<FamilyTree, NoteReadError> read_family_tree_read_only(const std::filesystem::path& vault);

// Answers about the whole vault that the read gives on the way, from the
// notes it reads anyway, so that the caller walks the vault no second time.
struct VaultReadAnswers {
  // As vault_needs_migration would answer for the notes read.
  bool needs_migration = false;
  // Called once before the read writes to the vault (the counters' seed),
  // so that a caller looking at the files beside the read sees them as
  // the user left them.
  std::function<void()> before_writes;
  // Set when the read first completed or undid a pass that was cut off.
  std::optional<PassRecovery> recovered;

  // Set by the caller of a read that may write: the read also gives what
  // vault_file_times(vault, notes) gives, from the look it takes at every
  // note anyway (the vault's other files are looked at as it lists them).
  // All of it is taken before the read writes to the vault.
  bool take_file_times = false;
  // With take_file_times: called once every file of the vault but its
  // notes has been looked at (the notes' times come as they are read), so
  // that a caller may add a file of its own from then on.
  std::function<void()> files_looked_at;
  // With take_file_times, once the read is over: the files' times, and the
  // notes with their times as list_vault_note_times gives them.
  std::optional<VaultFileTimes> file_times;
  NoteTimeList note_times;

  // The tree's persons in the order of their ids, as the read placed them:
  // pointers into the tree's map, valid while no person is added to it or
  // taken out. Empty when the read could not tell.
  std::vector<const std::pair<const std::string, Person>*> persons_in_id_order;
};
// The read above, also filling `answers` (left as they were on a failure).
std::expected<FamilyTree, NoteReadError> read_family_tree(const std::filesystem::path& vault,
                                                          VaultReadAnswers& answers);
// The read-only read, also filling `answers`. A pass cut off half way is
// still completed or undone first (the one change it may make).
std::expected<FamilyTree, NoteReadError> read_family_tree_read_only(const std::filesystem::path& vault,
                                                                    VaultReadAnswers& answers);

// The working maps of one load that the source and research passes fill.
struct LoadMaps {
  std::unordered_map<std::string, Source> sources;
  std::unordered_map<std::string, FileTime> source_mtimes;
  std::unordered_map<std::string, std::string> source_stems;
  StemIndex source_stem_index;
  std::unordered_map<std::string, ResearchNote> research_notes;
  std::unordered_map<std::string, FileTime> research_mtimes;
  std::unordered_map<std::string, std::string> research_stems;
  std::unordered_map<std::string, std::string> note_paths;
  // The note paths of every source and research id, and of the person ids
  // that more than one person note holds.
  std::unordered_map<std::string, std::vector<std::string>> id_paths;
};

// Whether `path` is "<root>/<persons folder>/<stem>.md" in the plain form
// that vault_relative_slash_text turns into "<persons folder>/<stem>.md".
// True only when it does; false for some paths that it would turn so too.
bool lies_at_plain_default_person_path(std::string_view root, std::string_view path, std::string_view stem);

// The notes of <vault>/Sources, registered into `maps`.
void read_source_notes(const std::filesystem::path& vault, LoadMaps& maps);
// The notes of <vault>/Research, with their links resolved, into `maps`.
void read_research_notes(const std::filesystem::path& vault, LoadMaps& maps, const StemTable& person_stems);

}  // namespace corvane
