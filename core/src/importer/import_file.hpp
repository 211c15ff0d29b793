#pragma once
// Importing a file without a window: the importer rows (how a file of each
// kind is read and converted), `import_file` (a file to a new family graph
// with its warnings and where its media are), and `replace_import` (that
// graph written into a vault folder). The tools and the import jobs share
// these.
#include <cstdint>
#include <filesystem>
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
// Reports Reading, then Parsing. Each warning is logged as well.
Result<ImportedFile> import_file(const std::filesystem::path& path, const ImporterEntry& row,
                                 const RewriteProgress& progress);

enum class ImportMode : std::uint8_t {
  Fresh,    // a new vault folder: nothing to set aside
  Replace,  // the vault's records are replaced (set aside in its safety net)
  Merge,    // the imported persons are merged into the vault's
};

struct ImportReport {
  // What the imported file held.
  std::uint64_t persons = 0;
  std::uint64_t families = 0;
  std::uint64_t sources = 0;
  std::uint64_t place_coordinates = 0;  // places with MAP coordinates
  // No imported person is free of the uncertain flag (or there is none).
  bool nobody = true;
  std::vector<std::string> warnings;  // the importer's, in order
  // Media, places, research notes kept and the merge counts.
  RewriteOutcome rewrite;
};

// `import_file` with the row that the file's extension names, then the
// rewrite pass of the vault with its place steps, so that imported MAP
// coordinates land in the place notes. Stages from Reading to Committing.
// Nothing in the vault changes when the file cannot be imported.
Result<ImportReport> replace_import(const std::filesystem::path& path, const std::filesystem::path& vault,
                                    ImportMode mode, const RewriteProgress& progress);

}  // namespace corvane
