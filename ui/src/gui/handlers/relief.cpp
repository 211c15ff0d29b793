/*
 * Downloads and installs the terrain relief pack and feeds decoded tiles to the open maps.
 * start_relief_download sets the busy flag and spawns relief_install_job; its outcome returns
 * through relief_arm as MapReliefInstalled, where finish_relief_download clears the flag. Tiles
 * take a separate path: take_relief_tiles merges each answer into the maps' caches and may
 * schedule one delayed retry. recover_relief_install stands apart from the messages and deals with
 * an install that was cut off.
 */
#include "gui/handlers/relief.hpp"

#include <memory>

#include <filesystem>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/status.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/workspace.hpp"
#include "gui/background/spawn.hpp"
#include "gui/handlers/place_data.hpp"
#include "gui/jobs/deliver.hpp"
#include "gui/views/map/canvas.hpp"
#include "gui/views/map/relief.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "places/data_download.hpp"
#include "places/relief.hpp"

namespace corvane::ui {

// Files are chosen by name alone here; whether their contents form a usable pack is decided later
// by check_relief_pack. The limit comes to 268,435,456 bytes.
UnpackRules relief_unpack_rules() {
  UnpackRules rules;
  rules.max_total_bytes = kReliefUnpackLimit;
  rules.keep = [](std::string_view name) { return is_relief_pack_file(name); };
  return rules;
}

void recover_relief_install() {
  // The lambda reduces check_relief_pack's result to a plain Status: the recovery needs to know
  // only whether a copy is good, or the error.
  const DataRecovery took = recover_data_install(relief_dir(), [](const std::filesystem::path& copy) -> Status {
    if (auto checked = check_relief_pack(copy); !checked) return std::unexpected(std::move(checked.error()));
    return {};
  });
  if (took != DataRecovery::Nothing)
    LOG_INFO("corvane_core::places::relief", "relief pack: put back the {} copy of a cut-off install",
             took == DataRecovery::TookIncoming ? "new" : "earlier");
}

// Each step runs only if the one before succeeded, and the first failure returns its message as
// plain text. The staged copy is checked as part of the install.
std::expected<void, std::string> relief_install_job(std::shared_ptr<DownloadMeter> meter) {
  DataFetchOptions fetch;
  fetch.meter = std::move(meter);
  auto archive = fetch_data_archive(kReliefArchivePath, fetch);
  if (!archive) return std::unexpected(std::move(archive.error().message));
  DataInstallHooks hooks;
  hooks.unpack = relief_unpack_rules();
  auto installed = install_data_archive(
      relief_dir(), *archive, true,
      [](const std::filesystem::path& staged) { return check_relief_pack(staged); }, [] { clear_relief_cache(); },
      hooks);
  if (!installed) return std::unexpected(std::move(installed.error().message));
  // Loaded before the job reports back, because finish_relief_download looks at the cached pack to
  // tell whether relief is usable.
  load_installed_relief();
  return {};
}

tk::Task start_relief_download(App& app) {
  // A second request while one runs does nothing. The flag is set before the job is spawned, so
  // two requests in a row can't start two installs.
  if (app.relief_downloading) return {};
  app.relief_downloading = true;
  app.relief_meter = std::make_shared<DownloadMeter>();
  show_download_progress(app, true);
  // The job holds its own reference to the meter, so App may drop its one first. Both callbacks
  // produce MapReliefInstalled: a job that breaks off must also reach finish_relief_download, or
  // the flag would stay set and block later downloads.
  return spawn_job([meter = app.relief_meter] { return relief_install_job(meter); },
                   [](std::expected<void, std::string> outcome) -> Message {
                     return m::MapReliefInstalled{std::move(outcome)};
                   },
                   [](std::string why) -> Message { return m::MapReliefInstalled{std::unexpected(std::move(why))}; });
}

void finish_relief_download(App& app, const std::expected<void, std::string>& outcome) {
  // Asks the cache, not the outcome: after a failed download an earlier pack may still be loaded,
  // and relief then stays marked as installed.
  const bool usable = cached_installed_relief() != nullptr;
  app.relief_downloading = false;
  app.relief_meter.reset();
  drop_download_status(app, "status.relief_downloading");
  if (VaultWorkspace* ws = app.workspace()) ws->place_state.relief_installed = usable;
  if (outcome)
    app.set_status(StatusLine::ordinary(lookup_text("status.relief_installed")));
  else
    show_error(app, lookup_text_with_args("status.relief_failed", {{"err", outcome.error()}}));
}

tk::Task take_relief_tiles(App& app, const ReliefTiles& answer) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  const Instant now = app.clock->now();
  bool retry_due = false;
  // The answer goes to every open map that has a render cache, all with the same time, so their
  // failure entries agree.
  for_each_screen_of_kind<MapScreen>(*ws, [&](MapScreen& map) {
    if (!map.render_cache) return;
    ReliefTileCache& tables = map.render_cache->relief;
    merge_relief_tiles(tables, answer, now);
    for (const auto& [key, image] : answer.tiles) {
      // Read after the merge, which has updated the failure table. A tile without an image that
      // hasn't been retried asks for a wake-up; once its entry is marked retried it no longer
      // does, so a tile that keeps failing can't cause endless wake-ups.
      auto failed = tables.failed.find(key);
      if (!image && failed != tables.failed.end() && !failed->second.retried) retry_due = true;
    }
  });
  // A still window sends no message of its own: one wake-up when the failed
  // tiles may be asked for again.
  if (!retry_due) return {};
  return tk::Task::delay(std::chrono::duration_cast<std::chrono::milliseconds>(kReliefRetryAfter),
                         msg(Message(m::AnimationTick{})));
}

std::optional<tk::Task> relief_arm(App& app, Message& message) {
  if (message.get_if<m::MapInstallRelief>()) return start_relief_download(app);
  if (auto* ready = message.get_if<m::ReliefTilesReady>()) {
    // An answer without tiles is still consumed, with nothing to merge.
    if (ready->v0) return take_relief_tiles(app, *ready->v0);
    return tk::Task::none();
  }
  if (auto* done = message.get_if<m::MapReliefInstalled>()) {
    finish_relief_download(app, done->v0);
    return tk::Task::none();
  }
  return std::nullopt;
}

}  // namespace corvane::ui
