#include "platform/file_ops.hpp"
#include "gui/startup.hpp"

#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include <fmt/format.h>
#include <oneapi/tbb/task_group.h>

#include "gui/app/messages/vault.hpp"
#include "gui/app/status.hpp"
#include "gui/background/spawn.hpp"
#include "gui/jobs/opened_lists.hpp"
#include "gui/views/map/basemap/overlay_file.hpp"
#include "gui/views/map/basemap/stores.hpp"
#include "load/vault_load.hpp"
#include "logging.hpp"
#include "places/town_extents.hpp"
#include "vault/git.hpp"
#include "vault/write_registry.hpp"

namespace fs = std::filesystem;

namespace corvane::ui {

namespace {

// One opening body at a time in the process: each installs the calendar
// and overlay it reads, and an interleaving of two would let the record of
// one vault carry the slots of the other.
std::mutex& open_job_lock() {
  static std::mutex lock;
  return lock;
}

// Held while a body installs its slots and captures them, and while the
// vault handler installs a record's slots again: the capture always sees
// what its own body installed.
std::mutex& slots_lock() {
  static std::mutex lock;
  return lock;
}

std::function<void(const fs::path&)>& read_hook() {
  static std::function<void(const fs::path&)> hook;
  return hook;
}

}  // namespace

void set_open_job_read_hook(std::function<void(const fs::path&)> hook) { read_hook() = std::move(hook); }

std::string debug_text(const LoadedVault& vault) {
  return fmt::format("LoadedVault {{ vault_path: \"{}\" }}", vault.vault_path.string());
}

void install_vault_slots(const LoadedVault& vault) {
  std::lock_guard lock(slots_lock());
  set_custom_calendar(vault.calendar ? std::optional<CustomCalendar>(*vault.calendar) : std::nullopt);
  set_current_map_overlay(vault.overlay ? std::optional<MapOverlay>(*vault.overlay) : std::nullopt);
  install_overlay_record(vault.vault_path, vault.overlay_record, vault.overlay_problem);
  publish_overlay_store();
}

bool wait_for_vault_writes(const fs::path& vault, WriteWait wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait.limit;
  while (vault_write_in_flight(vault)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(wait.poll);
  }
  return true;
}

std::expected<LoadedVault, std::string> open_vault_job(const fs::path& vault) {
  std::vector<const std::pair<const std::string, Person>*> persons_in_id_order;
  return open_vault_job(vault, persons_in_id_order);
}

std::expected<LoadedVault, std::string> open_vault_job(
    const fs::path& vault, std::vector<const std::pair<const std::string, Person>*>& persons_in_id_order) {
  std::lock_guard body(open_job_lock());
  const RecoveriesToldHere told_with_the_vault;
  LoadedVault out;
  out.vault_path = vault;

  // A pass cut off half way is completed or undone before anything below
  // reads a file of the vault, so that the files read beside the watch's
  // start are those the read then sees.
  std::optional<PassRecovery> recovered = recover_unfinished_pass(vault);
  if (auto counters = platform::read_file_bytes(vault / "counters.toml", 1 << 20)) out.counters_before = std::move(*counters);

  // The watch starts before the read looks at any note, and is told the
  // notes' times by the read once it is over: a note written, changed or
  // removed after the start is reported, whether that was before the read
  // took its time or after. Batches that come meanwhile wait for the times.
  // The vocabulary and the gap rules are read next: a bad one is set aside,
  // which the read's file times must already see.
  std::optional<std::expected<UnseededVaultWatch, platform::FileWatchError>> started;
  LoadedVocabulary vocabulary;
  LoadedGapRules rules;
  // All three run on this thread, one after the other. The watch's start is
  // the step the read waits for, and a thread of the pool given the two small
  // reads may first have to take back what the previous vault freed, which
  // the read would wait for too.
  started.emplace(start_unseeded_vault_watcher(vault));
  vocabulary = load_vocab_toml_with_bytes(vault);
  rules = load_gap_rules_with_bytes(vault);
  out.vocabulary = std::move(vocabulary.vocabulary);
  out.vocab_bytes = std::move(vocabulary.bytes);
  out.vocab_kept = std::move(vocabulary.kept_copy);
  out.gap_rules = std::move(rules.rules);
  out.gap_rules_bytes = std::move(rules.bytes);
  auto& watch = *started;
  // The calendar and the overlay only read their files, and the map data
  // the first map view would otherwise load on the GUI thread is only
  // warmed: they run beside the read, which need not wait for them.
  oneapi::tbb::task_group beside_read;
  beside_read.run([&] {
    {
      std::lock_guard lock(slots_lock());
      // Calendar: missing or unreadable means none, silently; a bad one
      // is logged and also means none, clearing the previous vault's.
      load_custom_calendar(vault);
      out.calendar = current_custom_calendar();
      // Overlay through the map reader: nesting limit, and a file that
      // does not read stays put, recorded so the map editor cannot
      // overwrite the drawing. What was read is recorded for the
      // editor's writes.
      read_vault_overlay(vault);
      out.overlay = current_map_overlay();
      out.overlay_record = recorded_overlay_file(vault);
      out.overlay_problem = recorded_overlay_problem(vault);
    }
    // The built-in world is prepared here, off the GUI thread, before
    // the overlay's store is published for the map views.
    world_basemap();
    publish_overlay_store();
  });
  beside_read.run([] { (void)lookup_builtin_town_extent("PL"); });
  // The read takes the files' times as it looks at every file anyway, before
  // it writes to the vault. The git set-up waits mostly on a child process
  // and runs beside the read, once the read has looked at the files: it may
  // add a file of ours, which the times must not count as the user's.
  std::promise<void> looked;
  std::once_flag looked_once;
  auto tell_looked = [&] { std::call_once(looked_once, [&] { looked.set_value(); }); };
  auto git = std::async(std::launch::async, [&vault, waited = looked.get_future()] {
    waited.wait();
    if (auto git = ensure_git_repo(vault); !git && git.error().kind != GitErrorKind::NotFound) {
      LOG_WARN("corvane_core::vault::git", "git ({}) did not complete: {}", "vault open", git.error().display());
    }
  });
  // Told on every way out too: a read that throws must not leave the git
  // set-up waiting while its end is waited for.
  struct TellOnExit {
    const decltype(tell_looked)& tell;
    ~TellOnExit() { tell(); }
  } tell_on_exit{tell_looked};
  // The migration answer comes from the notes the read takes in anyway, so
  // that applying the vault on the GUI thread reads no folder.
  VaultReadAnswers answers;
  answers.take_file_times = true;
  answers.files_looked_at = tell_looked;
  // The place index reads the place notes: once the watch has started, and
  // beside the read, whose steps on one thread leave the pool room for it.
  beside_read.run([&] { out.places = load_place_index(vault); });
  auto tree = read_family_tree(vault, answers);
  tell_looked();
  beside_read.wait();
  git.get();
  if (!tree) return std::unexpected(tree.error().display());
  if (const auto& hook = read_hook()) hook(vault);
  if (answers.file_times) {
    out.file_times = *answers.file_times;
    if (watch) watch->seeder.seed(std::move(answers.note_times));
  } else {
    std::vector<NoteFileTime> notes;
    out.file_times = vault_file_times(vault, notes);
    if (watch) watch->seeder.seed(notes);
  }
  out.needs_migration = answers.needs_migration;
  out.recovered = recovered ? std::move(recovered) : std::move(answers.recovered);
  out.tree = std::move(*tree);
  persons_in_id_order = std::move(answers.persons_in_id_order);  // the map's nodes stay where they are
  if (watch) {
    out.watcher = std::move(watch->watch);
  } else {
    out.watcher = std::unexpected(watch.error().message);
  }

  return out;
}

tk::Task spawn_loaded_vault_job(std::function<std::expected<LoadedVault, std::string>()> job) {
  return spawn_job(
      std::move(job),
      [](std::expected<LoadedVault, std::string> result) -> Message {
        if (!result) return m::VaultLoaded{std::unexpected(std::move(result.error()))};
        return m::VaultLoaded{TakeOnce<LoadedVault>(std::move(*result))};
      },
      [](std::string why) -> Message { return m::VaultLoaded{std::unexpected(std::move(why))}; });
}

tk::Task spawn_vault_open_job(std::filesystem::path vault) {
  return spawn_loaded_vault_job([vault] {
    wait_for_vault_writes(vault);
    return open_vault_job(vault);
  });
}

tk::Task spawn_vault_open_job(std::filesystem::path vault, std::vector<std::string> source_category_labels) {
  return spawn_loaded_vault_job([vault, labels = std::move(source_category_labels)]() mutable {
    wait_for_vault_writes(vault);
    std::vector<const std::pair<const std::string, Person>*> persons_in_id_order;
    auto opened = open_vault_job(vault, persons_in_id_order);
    if (opened)
      opened->lists = prepare_opened_lists(opened->tree, opened->places, opened->vault_path, std::move(labels),
                                           persons_in_id_order);
    return opened;
  });
}

}  // namespace corvane::ui
