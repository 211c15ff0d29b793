#pragma once
// The two imports that rewrite the open vault from a file: the replacing
// import and the merge import. Each runs on a worker, reports its stages
// as it goes and ends in one message (DataImported, MergeImportDone).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gui/app/message.hpp"
#include "gui/background/spawn.hpp"
#include "importer/import_outcome.hpp"
#include "result.hpp"
#include "tk/task.hpp"
#include "vault/media.hpp"
#include "vault/rewrite_merge.hpp"

namespace corvane {
struct ImporterEntry;
struct FamilyTree;
class VaultImportGuard;
}  // namespace corvane

namespace corvane::ui {

// What a replacing import brought and what still waits for the user.
struct ImportResult {
  MediaReport media;
  std::optional<std::string> place_mirror_error;
  // The snapshot or the commit did not complete (RewriteOutcome).
  std::optional<std::string> history_error;
  std::uint64_t persons = 0;
  // No imported person is free of the uncertain flag (or there is none).
  bool nobody = true;
  std::uint64_t families = 0;
  std::uint64_t warnings = 0;  // lines the importer skipped
  // The structures of the file the vault has no place for, and which.
  std::uint64_t not_kept = 0;
  std::string not_kept_tags;
  // Rows of a table that gave no person (they have no name).
  std::uint64_t rows_not_read = 0;
  std::uint64_t places_created = 0;
  std::uint64_t places_bound = 0;
  std::uint64_t place_conflicts = 0;
  std::uint64_t places_to_review = 0;
  std::uint64_t research_kept = 0;
  // Set when the replacement was held back for what it would lose: nothing
  // was written, and the window asks before it imports `file` with the
  // importer `importer_id` (a row of the product's static table) anyway.
  std::optional<ReplaceLoss> refused;
  std::filesystem::path file;
  std::string_view importer_id;
};

struct ReplaceImportRequest {
  std::filesystem::path file;
  std::filesystem::path vault_root;
  const ImporterEntry* importer = nullptr;  // a row of the product's static table
  // The persons of the open vault (vault_person_count): a file that brings
  // fewer is held back. None: the user confirmed the loss.
  std::optional<std::uint64_t> vault_persons;
  // Marks the vault folder busy until the job ends, whatever the window
  // does with its loaded vault meanwhile.
  std::shared_ptr<VaultImportGuard> guard;
};

struct MergeImportRequest {
  std::filesystem::path file;
  // The open vault's graph as it was when the merge was confirmed.
  std::shared_ptr<const FamilyTree> base_tree;
  std::filesystem::path vault_root;
  const ImporterEntry* importer = nullptr;
  std::shared_ptr<VaultImportGuard> guard;  // as for the replacing import
};

struct MergeImportResult {
  ImportMergeReport report;
  MediaReport media;
  // What the file held and the vault has no place for, as the replacing
  // import counts it.
  std::uint64_t not_kept = 0;
  std::string not_kept_tags;
  std::filesystem::path vault_root;  // the vault merged into
  // The snapshot or the commit did not complete (RewriteOutcome).
  std::optional<std::string> history_error;
  std::uint64_t rows_not_read = 0;  // of a table, as the replacing import counts them
};

// The blocking jobs; `progress` gets each stage in order. The error is the
// text to show.
Result<ImportResult> replace_import_job(const ReplaceImportRequest& request, const ProgressSender& progress);
Result<MergeImportResult> merge_import_job(const MergeImportRequest& request, const ProgressSender& progress);

// The tasks that run a job through the progress runner: one RewriteProgress
// per stage, in order, then the job's final message; a job that throws ends
// in its final message with the text of "status.import_crashed". The
// request's guard is let go when the job ends, before its final message.
// `job` defaults to the real one (tests hand in others).
using ReplaceImportJob = std::function<Result<ImportResult>(const ReplaceImportRequest&, const ProgressSender&)>;
using MergeImportJob = std::function<Result<MergeImportResult>(const MergeImportRequest&, const ProgressSender&)>;
tk::Task replace_import_task(ReplaceImportRequest request, ReplaceImportJob job = replace_import_job);
tk::Task merge_import_task(MergeImportRequest request, MergeImportJob job = merge_import_job);

}  // namespace corvane::ui
