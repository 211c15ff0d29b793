#pragma once
// Importing a file without a window: the importer rows (how a file of each
// kind is read and converted), `import_file` (a file to a new family graph
// with its warnings and where its media are), and `replace_import` (that
// graph written into a vault folder). The tools and the import jobs share
// these.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "importer/import_outcome.hpp"
#include "result.hpp"
#include "vault/bundle.hpp"
#include "vault/rewrite.hpp"

namespace corvane {

// One kind of import file.
struct ImporterEntry {
  std::string_view id;                           // "gedcom", "csv"
  std::span<const std::string_view> extensions;  // without the dot, lower case
  std::string_view label_key;                    // the action's text key
  // The file's bytes to text; the error text is for users.
  Result<std::string> (*read)(std::string_view bytes);
  // The text to the new graph with its warnings.
  Result<ImportOutcome> (*convert)(std::string_view text);
};

// Every row, in the order the import action offers them.
std::span<const ImporterEntry> importer_entries();
const ImporterEntry* importer_by_id(std::string_view id);
// The row whose extensions hold the file's (in any ASCII case), or null.
const ImporterEntry* importer_for_path(const std::filesystem::path& path);

struct ImportedFile {
  ImportOutcome outcome;
  MediaSource media_source;  // the file's folder, or the bundle
};

// Reads `path` (a .gedz through its GEDCOM entry) with the row's two steps.
// Reports Reading, then Parsing. Each warning is logged as well. When
// given, `beside_converting` runs on a thread of its own with the read
// text while the text is converted, and is done before the conversion's
// outcome is returned.
Result<ImportedFile> import_file(const std::filesystem::path& path, const ImporterEntry& row,
                                 const RewriteProgress& progress,
                                 const std::function<void(std::string_view text)>& beside_converting = {});

enum class ImportMode : std::uint8_t {
  Fresh,    // a new vault folder: nothing to set aside
  Replace,  // the vault's records are replaced (set aside in its safety net)
  Merge,    // the imported persons are merged into the vault's
};

// The persons a loaded vault holds for the question before a replacement:
// its persons, and every note it could not read outside the place and
// research folders (a replacement sets those aside with the rest, and a
// person note with a typo is still someone's work).
std::uint64_t vault_person_count(const FamilyTree& vault);

// What replacing a vault of `vault_persons` by `imported` would lose: none
// when the file brings at least as many persons (an empty vault loses
// nothing); otherwise the two counts, and the replacement is asked about.
std::optional<ReplaceLoss> replace_import_loss(std::uint64_t vault_persons, const FamilyTree& imported);

// The text that refuses such a replacement ("status.import_replace_refused").
std::string replace_loss_text(const ReplaceLoss& loss);

struct ImportReport {
  // What the imported file held.
  std::uint64_t persons = 0;
  std::uint64_t families = 0;
  std::uint64_t sources = 0;
  std::uint64_t place_coordinates = 0;  // places with MAP coordinates
  // No imported person is free of the uncertain flag (or there is none).
  bool nobody = true;
  std::vector<std::string> warnings;  // the importer's, in order
  // The structures of the file that were not kept (ImportOutcome).
  std::uint64_t not_kept = 0;
  std::string not_kept_tags;
  // The rows of a table that gave no person (ImportOutcome).
  std::uint64_t rows_not_read = 0;
  // Media, places, research notes kept and the merge counts.
  RewriteOutcome rewrite;
  // Set when a Replace was refused for what it would lose: nothing was
  // written, and only the file's counts above are filled.
  std::optional<ReplaceLoss> refused;
};

// The merge step of a merging import into `vault`: the imported places
// that name one place note of the vault are linked to it as the vault's
// own records link it, so that a fact the vault already holds is known
// again; then merge_imported_tree.
RewriteImportMerge import_merge_step(const std::filesystem::path& vault);

// `import_file` with the row that the file's extension names, then the
// rewrite pass of the vault with its place steps, so that imported MAP
// coordinates land in the place notes. Stages from Reading to Committing.
// A plain (Fresh) import into a folder that holds any note or a vault's
// counters is refused before anything is read or written, naming --merge
// and --replace. Nothing in the vault changes when the file cannot be imported, nor when
// a Replace that is not `forced` would lose persons (replace_import_loss):
// the report's `refused` tells. A Fresh import that fails takes away
// what it made: the folder when it made it, else its history, .gitignore,
// media and persons' folders. A Fresh import opens its pass (open_rewrite)
// while the file is converted. With `left_to_exit` (a command that ends its process
// right after) the graphs of the pass are never freed: the exit takes them
// back at once, where freeing 50,000 persons record by record took a tenth
// of a second. A Replace or a Merge takes the vault's pass lock before it
// reads the vault, waiting up to `wait_for_pass` for another pass to end,
// and holds it until its commit is made.
Result<ImportReport> replace_import(const std::filesystem::path& path, const std::filesystem::path& vault,
                                    ImportMode mode, const RewriteProgress& progress, bool forced = false,
                                    bool left_to_exit = false,
                                    std::chrono::milliseconds wait_for_pass = std::chrono::milliseconds(0));

}  // namespace corvane
