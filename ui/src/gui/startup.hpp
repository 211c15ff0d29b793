#pragma once
// Opening a vault for the window: everything the window needs to show it,
// read in one background job. The job ends in one VaultLoaded message.
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dates/custom.hpp"
#include "tk/task.hpp"
#include "gap_rules/gap_rules.hpp"
#include "gui/views/map/basemap/overlay_file.hpp"
#include "model/records.hpp"
#include "places/gazetteer.hpp"
#include "places/overlay.hpp"
#include "vault/file_times.hpp"
#include "vault/journal.hpp"
#include "vault/watcher.hpp"
#include "vocab.hpp"

namespace corvane::ui {

struct OpenedLists;  // gui/jobs/opened_lists.hpp

// The result of a successful opening. Move-only: it owns the vault's
// watcher, which runs until the record (or the workspace built from it) is
// dropped.
struct LoadedVault {
  std::filesystem::path vault_path;  // as the caller passed it
  // The running watcher, or the text of the error that kept it from starting.
  std::expected<VaultWatch, std::string> watcher = std::unexpected(std::string());
  FamilyTree tree;
  Gazetteer places;
  Vocabulary vocabulary;
  GapRules gap_rules;
  // What "vocab.toml" and "evidence_gaps.toml" held as they were read.
  std::optional<std::string> vocab_bytes;
  std::optional<std::filesystem::path> vocab_kept;  // an unreadable vocab.toml set aside
  std::optional<std::string> gap_rules_bytes;
  // The custom calendar and map overlay the job installed process-wide
  // (null: none). They travel with the record because two openings may
  // overlap: whichever vault is applied last installs its own again
  // (install_vault_slots), so the shown vault never keeps another's dates.
  std::shared_ptr<const CustomCalendar> calendar;
  std::shared_ptr<const MapOverlay> overlay;
  OverlayFileRecord overlay_record;  // what "map.geojson" held when read
  std::optional<std::string> overlay_problem;  // why it could not be read
  // Answers of walks over the whole vault that the window needs right after
  // the open, taken here beside the read so the GUI thread walks nothing:
  // whether notes await the format migration (vault_needs_migration), and
  // the age of the vault's files for the copy reminder.
  bool needs_migration = false;
  VaultFileTimes file_times;
  // A pass cut off in an earlier run that the read completed or undid.
  std::optional<PassRecovery> recovered;
  // What counters.toml held before the open's read raised its counters
  // (none: there was none), to tell the open's stamp from the user's edit.
  std::optional<std::string> counters_before;
  // The people rows, dashboard, term index and history, made beside the
  // read when the job was given the source-category labels (null: none).
  std::shared_ptr<OpenedLists> lists;

  LoadedVault() = default;
  LoadedVault(LoadedVault&&) = default;
  LoadedVault& operator=(LoadedVault&&) = default;
  LoadedVault(const LoadedVault&) = delete;
  LoadedVault& operator=(const LoadedVault&) = delete;
};

// "LoadedVault { vault_path: \"...\" }": the type name and the path only.
std::string debug_text(const LoadedVault& vault);

// Installs the record's calendar and overlay as the process-wide ones (and
// republishes what is drawn from them). The vault handler calls it when it
// applies the record.
void install_vault_slots(const LoadedVault& vault);

// How long the job waits for the program's own writes into the vault to
// finish before it reads anyway, and how often it looks.
struct WriteWait {
  std::chrono::milliseconds limit{30'000};
  std::chrono::milliseconds poll{10};
};

// Blocks until no write of this program into `vault` is in flight, or
// until `wait.limit` has passed; then reads anyway. True when the vault was
// idle.
bool wait_for_vault_writes(const std::filesystem::path& vault, WriteWait wait = {});

// Reads the vault at `vault` (the waiting step is the caller's): calendar,
// map overlay, family graph, git set-up, watcher, place index, vocabulary,
// gap rules, map warm-up; beside the read, the migration answer and the
// files' times. Fails only when the notes cannot be read ("IO
// error: ..." or "YAML error: ..."); the calendar and overlay it installed
// stay installed then. Bodies run one at a time across the process, so the
// slots they install are never interleaved. Blocks the calling thread.
std::expected<LoadedVault, std::string> open_vault_job(const std::filesystem::path& vault);
// The same, also giving the tree's persons in id order as the read placed
// them (see VaultReadAnswers), valid while the record's tree is unchanged.
std::expected<LoadedVault, std::string> open_vault_job(
    const std::filesystem::path& vault, std::vector<const std::pair<const std::string, Person>*>& persons_in_id_order);
// For tests: called by the opening job with the vault's path once its read
// is over, before the watch is told the notes' times. Empty: nothing.
void set_open_job_read_hook(std::function<void(const std::filesystem::path&)> hook);

// Starts the opening of `vault` on the worker pool, behind the wait for
// writes in flight, and returns at once. The task yields one VaultLoaded:
// the record in a slot taken once, the job's failure text, or the
// description of a job that threw.
tk::Task spawn_vault_open_job(std::filesystem::path vault);
// The same, the job also making the lists the window derives from the tree
// (LoadedVault::lists) with these source-category labels.
tk::Task spawn_vault_open_job(std::filesystem::path vault, std::vector<std::string> source_category_labels);

// Runs `job` (an opening with steps of its own before it, such as building
// the demo) on the worker pool; its answer arrives as VaultLoaded, as above.
tk::Task spawn_loaded_vault_job(std::function<std::expected<LoadedVault, std::string>()> job);

}  // namespace corvane::ui
