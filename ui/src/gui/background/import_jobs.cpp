/*
 * Turns an import file into a family tree and rewrites the vault from it, either replacing its
 * content or merging into the graph handed over with the request. Both jobs take the same path:
 * import_file parses, a RewriteRequest is filled, rewrite_vault writes, and its outcome is moved
 * into a result. Hooks on that request seed the id counters. The task functions wrap a job in the
 * progress runner, so stages travel as bytes and a value, an error or a throw ends in one final
 * message.
 */
#include "gui/background/import_jobs.hpp"

#include <algorithm>
#include <utility>

#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "importer/import_file.hpp"
#include "load/counter_seed.hpp"
#include "load/id_maxima.hpp"
#include "logging.hpp"
#include "places/rewrite_places.hpp"
#include "vault/rewrite.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {

namespace {

constexpr const char* kImportJobsLog = "corvane_ui::gui::startup";

// The callback holds a reference to the caller's sender and must not outlive it; both jobs keep it
// as a local. An empty sender is allowed and drops the stages.
RewriteProgress stages_to(const ProgressSender& progress) {
  return [&progress](corvane::RewriteStage stage) {
    if (progress) progress(static_cast<std::uint8_t>(stage));
  };
}

std::string crash_text() { return lookup_text("status.import_crashed"); }

// The counters at the numbers the written notes use, set before the pass's
// commit, which then holds them: raised only by the reopen after it, they
// would be left changed beside the commit. `numbers` outlives the pass.
void seed_counters_for_commit(RewriteRequest& rewrite, IdNumberMaxima& numbers) {
  // Fills `numbers` for the hook below, which therefore has to run second: before this one it
  // would pass on default maxima.
  rewrite.beside_writing = [&numbers](const FamilyTree& written) { numbers = id_number_maxima(written); };
  // The root is copied into the closure, and the highest place number is looked up when the hook
  // runs, not when it is set up.
  rewrite.before_commit = [&numbers, vault = rewrite.vault_root](const FamilyTree& written) {
    seed_vault_counters(vault, written, highest_place_note_number(vault), numbers);
  };
}

// Lets the request's guard go at the end of its job, also when the job throws.
struct GuardRelease {
  // A reference, so that the reset empties the request's own pointer; a copy would leave the
  // request still holding the guard.
  std::shared_ptr<VaultImportGuard>& guard;
  ~GuardRelease() { guard.reset(); }
};

}  // namespace

Result<ImportResult> replace_import_job(const ReplaceImportRequest& request, const ProgressSender& progress) {
  if (!request.importer) return fail(std::string("no importer"));
  const RewriteProgress stages = stages_to(progress);
  auto imported = import_file(request.file, *request.importer, stages);
  if (!imported) return std::unexpected(std::move(imported.error()));
  // Refers into `imported`, which has to live until the counts at the end are read. Moving
  // media_source out later does not touch it.
  FamilyTree& tree = imported->outcome.tree;
  // Checked before the rewrite request exists, so nothing has been written yet. A held import
  // returns as a value with `refused` set, not as an error.
  if (request.vault_persons)
    if (auto loss = replace_import_loss(*request.vault_persons, tree)) {
      // Only what the question to the user needs is filled. The other fields keep their defaults,
      // so `nobody` is true here and says nothing about the file.
      ImportResult held;
      held.persons = tree.persons.size();
      held.families = tree.families.size();
      held.warnings = imported->outcome.warnings.size();
      held.refused = loss;
      held.file = request.file;
      held.importer_id = request.importer->id;
      return held;
    }

  RewriteRequest rewrite;
  rewrite.snapshot_message = lookup_text("history.commit_before_reimport");
  rewrite.commit_message = lookup_text("history.commit_import");
  rewrite.vault_root = request.vault_root;
  rewrite.media_source = std::make_shared<const MediaSource>(std::move(imported->media_source));
  rewrite.places = true;
  rewrite.place_steps = make_rewrite_place_steps();
  rewrite.mode = RewriteMode::Replace;
  IdNumberMaxima numbers;
  seed_counters_for_commit(rewrite, numbers);
  // No second tree: the imported one is the whole new content. The merge passes the vault's graph
  // here and the imported tree second.
  auto outcome = rewrite_vault(tree, std::nullopt, rewrite, stages);
  if (!outcome) return std::unexpected(std::move(outcome.error()));

  ImportResult result;
  result.media = std::move(outcome->media);
  // This and history_error travel inside a successful result; only an error of rewrite_vault
  // itself fails the job.
  result.place_mirror_error = std::move(outcome->place_mirror_error);
  result.history_error = std::move(outcome->history_error);
  result.persons = tree.persons.size();
  // One person without the flag makes this false: flags true, true, false give false. An empty map
  // gives true.
  result.nobody = std::ranges::all_of(tree.persons, [](const auto& item) { return item.second.research; });
  result.families = tree.families.size();
  result.warnings = imported->outcome.warnings.size();
  result.not_kept = imported->outcome.not_kept;
  result.not_kept_tags = imported->outcome.not_kept_tags;
  result.rows_not_read = imported->outcome.rows_not_read;
  result.places_created = outcome->places_created;
  result.places_bound = outcome->places_bound;
  result.place_conflicts = outcome->place_conflicts;
  result.places_to_review = outcome->places_to_review;
  result.research_kept = outcome->research_kept;
  return result;
}

Result<MergeImportResult> merge_import_job(const MergeImportRequest& request, const ProgressSender& progress) {
  if (!request.importer || !request.base_tree) return fail(std::string("no importer"));
  const RewriteProgress stages = stages_to(progress);
  auto imported = import_file(request.file, *request.importer, stages);
  if (!imported) return std::unexpected(std::move(imported.error()));

  // The request's tree is shared and const, so the coordinates are added to a copy. try_emplace
  // keeps the vault's own value where both trees know a place.
  FamilyTree base = *request.base_tree;
  // The coordinates of the file's places join the vault's, so that the
  // place steps see them.
  for (const auto& [place, coords] : imported->outcome.tree.place_coords) base.place_coords.try_emplace(place, coords);
  RewriteRequest rewrite;
  rewrite.commit_message = lookup_text("history.commit_import_merge");
  // Reads commit_message as its label, so that one must be set first.
  rewrite.snapshot_message = lookup_text_with_args("history.commit_before", {{"label", rewrite.commit_message}});
  rewrite.vault_root = request.vault_root;
  // The photos of a merged bundle come along: without them its records
  // would link to files that never arrive.
  rewrite.media_source = std::make_shared<const MediaSource>(std::move(imported->media_source));
  rewrite.places = true;
  rewrite.place_steps = make_rewrite_place_steps();
  rewrite.mode = RewriteMode::Merge;
  rewrite.import_merge = import_merge_step(request.vault_root);
  IdNumberMaxima numbers;
  seed_counters_for_commit(rewrite, numbers);
  // The imported tree is moved away here; after this only the other fields of `imported->outcome`
  // may be read.
  auto outcome = rewrite_vault(base, std::move(imported->outcome.tree), rewrite, stages);
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  // MergeImportResult has no field for this error, so it goes to the log and the merge still
  // counts as done.
  if (outcome->place_mirror_error)
    LOG_WARN(kImportJobsLog, "rewrite: the place notes did not land: {}", *outcome->place_mirror_error);
  // Filled by position, in the field order of MergeImportResult. not_kept and rows_not_read have
  // the same type, so swapping them would still compile.
  return MergeImportResult{outcome->import_merge,
                           std::move(outcome->media),
                           imported->outcome.not_kept,
                           std::move(imported->outcome.not_kept_tags),
                           request.vault_root,
                           std::move(outcome->history_error),
                           imported->outcome.rows_not_read};
}

tk::Task replace_import_task(ReplaceImportRequest request, ReplaceImportJob job) {
  return spawn_progress_job(
      [request = std::move(request), job = std::move(job)](const ProgressSender& send) mutable {
        // Runs when this lambda returns or throws, before the runner builds the final message.
        // Without it the guard would stay in the closure for as long as the runner keeps that. The
        // lambda is mutable because the reset changes the captured request.
        GuardRelease release{request.guard};
        return job(request, send);
      },
      [](Result<ImportResult> result) -> m::DataImported {
        if (!result) return m::DataImported{std::unexpected(std::move(result.error().message))};
        // The message carries a pointer to one constant result, so copying the message does not
        // copy the reports.
        return m::DataImported{std::make_shared<const ImportResult>(std::move(*result))};
      },
      [](std::string) { return m::DataImported{std::unexpected(crash_text())}; });
}

tk::Task merge_import_task(MergeImportRequest request, MergeImportJob job) {
  return spawn_progress_job(
      [request = std::move(request), job = std::move(job)](const ProgressSender& send) mutable {
        // Frees the guard alone; the rest of the request, base_tree included, stays with the
        // closure.
        GuardRelease release{request.guard};
        return job(request, send);
      },
      [](Result<MergeImportResult> result) -> m::MergeImportDone {
        if (!result) return m::MergeImportDone{std::unexpected(std::move(result.error().message))};
        return m::MergeImportDone{MergeImportReports{
            std::make_shared<const ImportMergeReport>(result->report),
            std::make_shared<const MediaReport>(std::move(result->media)), std::move(result->vault_root),
            std::move(result->history_error), result->not_kept, std::move(result->not_kept_tags),
            result->rows_not_read}};
      },
      [](std::string) { return m::MergeImportDone{std::unexpected(crash_text())}; });
}

}  // namespace corvane::ui
