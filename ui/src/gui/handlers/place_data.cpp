/*
 * Downloads, installs and removes the place pack, and keeps the status line in step with the work.
 * place_data_arm routes the messages: a request starts one background job, and its result comes
 * back as a message, so the job itself does not touch App. The two sides share a DownloadMeter,
 * which the fetch is given and the download tick reads. The downloading flag is set before the job
 * starts and cleared when its result arrives, which keeps a second download out meanwhile.
 */
#include "gui/handlers/place_data.hpp"

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/status.hpp"
#include "gui/background/spawn.hpp"
#include "gui/handlers/geocode.hpp"
#include "gui/handlers/relief.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include <fmt/format.h>
#include "places/data_download.hpp"
#include "places/pack.hpp"

namespace corvane::ui {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPlaceDataPackLog = "corvane_core::places::pack";

// Packs of other format numbers (and any folder named like one) beside
// the installed one.
void remove_superseded_place_packs(const fs::path& installed) {
  std::error_code ec;
  fs::directory_iterator it(installed.parent_path(), ec);
  // A missing or unreadable parent folder ends the sweep quietly, since there is nothing to tidy.
  if (ec) return;
  for (const fs::directory_entry& entry : it) {
    const fs::path& path = entry.path();
    const std::string name = path.filename().string();
    // The comparison with `installed` spares the pack in use, whose folder name may carry the same
    // prefix.
    if (!name.starts_with("places-v") || path == installed) continue;
    std::error_code kind;
    if (!fs::is_directory(path, kind)) continue;
    LOG_INFO(kPlaceDataPackLog, "place pack: removing superseded {}", path.string());
    // A folder that cannot be deleted is left behind and does not turn a finished install into a
    // failure.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
}

}  // namespace

std::string place_data_size_label(std::string_view key) { return lookup_text_with_args(key, {{"size", "200"}}); }

UnpackRules place_pack_unpack_rules() {
  UnpackRules rules;
  rules.max_total_bytes = kPlacePackUnpackLimit;
  rules.max_entries = 64;
  rules.keep = [](std::string_view name) { return is_place_pack_file(name); };
  return rules;
}

void recover_interrupted_data_installs() {
  // The recovery only wants a pass or a fail, so what the check returns on success is dropped and
  // just its error is handed on.
  const DataRecovery places = recover_data_install(place_pack_dir(), [](const fs::path& copy) -> Status {
    if (auto checked = check_place_pack(copy); !checked) return std::unexpected(std::move(checked.error()));
    return {};
  });
  if (places != DataRecovery::Nothing)
    LOG_INFO(kPlaceDataPackLog, "place pack: put back the {} copy of a cut-off install",
             places == DataRecovery::TookIncoming ? "new" : "earlier");
  recover_relief_install();
}

// With 1,500,000 of 200,000,000 bytes received the text is followed by got = "1.5" and total =
// "200.0". A total of zero leaves out the "of" part, and with both counters at zero, or no meter,
// the plain text is returned.
std::string download_status_text(std::string_view key, const std::shared_ptr<DownloadMeter>& meter) {
  std::string text = lookup_text(key);
  if (!meter) return text;
  // Each counter is read once, so the tests and the figures below agree even while the job goes on
  // counting.
  const std::uint64_t received = meter->received.load(), total = meter->total.load();
  if (received == 0 && total == 0) return text;
  const auto mb = [](std::uint64_t bytes) { return fmt::format("{:.1f}", static_cast<double>(bytes) / 1e6); };
  if (total > 0)
    return fmt::format("{} {}", text, lookup_text_with_args("status.download_progress_of", {{"got", mb(received)}, {"total", mb(total)}}));
  return fmt::format("{} {}", text, lookup_text_with_args("status.download_progress", {{"got", mb(received)}}));
}

void show_download_progress(App& app, bool starting) {
  std::string text;
  if (app.place_data_downloading)
    text = download_status_text("status.place_data_downloading", app.place_data_meter);
  else if (app.relief_downloading)
    text = download_status_text("status.relief_downloading", app.relief_meter);
  else if (app.era_packs_downloading) {
    text = lookup_text("status.maps_installing");
    // These two counters are put in as whole numbers, not as megabytes, and stay off the line
    // until the first one is above zero.
    if (app.era_packs_meter && app.era_packs_meter->received.load() > 0)
      text += " " + lookup_text_with_args("status.download_eras", {{"done", fmt::format("{}", app.era_packs_meter->received.load())},
                                                                 {"n", fmt::format("{}", app.era_packs_meter->total.load())}});
  } else {
    return;
  }
  // Another message's error stays until it is read; the download's line
  // comes back at the next tick after it is cleared.
  if (!starting && app.status && app.status->is_error()) return;
  // The figures have one decimal of a megabyte, so several ticks can give the same text; the line
  // is then left alone. A start skips this test, so its line is set as persistent in any case.
  if (!starting && app.status && app.status->text == text) return;
  StatusLine line = StatusLine::ordinary(std::move(text));
  line.persistent = true;  // not cleared by the status tick while the download runs
  app.replace_status(std::move(line));
}

void drop_download_status(App& app, std::string_view key) {
  // The text is compared by its beginning because progress figures may follow it. A line that is
  // not persistent, or that starts otherwise, such as an error, stays.
  if (app.status && app.status->persistent && app.status->text.starts_with(lookup_text(key))) app.status.reset();
}

// Runs in the background job and reports only through its return value. The unloading is passed in
// as a hook, so install_data_archive decides when the pack in use is let go.
std::expected<std::string, std::string> place_data_install_job(std::shared_ptr<DownloadMeter> meter) {
  DataFetchOptions fetch;
  fetch.meter = std::move(meter);
  auto archive = fetch_data_archive(kPlaceDataArchivePath, fetch);
  if (!archive) return std::unexpected(std::move(archive.error().message));
  const fs::path target = place_pack_dir();
  DataInstallHooks hooks;
  hooks.unpack = place_pack_unpack_rules();
  auto count = install_data_archive(
      target, *archive, false, [](const fs::path& staged) { return check_place_pack(staged); },
      [] { unload_place_pack(); }, hooks);
  // The archive is not needed past the unpacking.
  archive->clear();
  // clear() alone keeps the buffer's capacity; this asks for the memory back before the new pack
  // is loaded.
  archive->shrink_to_fit();
  if (!count) return std::unexpected(std::move(count.error().message));
  // Reached only after a successful install, so packs of other formats are not deleted while their
  // replacement could still fail.
  remove_superseded_place_packs(target);
  reload_place_pack();
  return lookup_plural_text("status.place_data_installed", *count);
}

tk::Task start_place_data_download(App& app) {
  if (app.place_data_downloading) return {};
  app.place_data_downloading = true;
  app.place_data_meter = std::make_shared<DownloadMeter>();
  show_download_progress(app, true);
  // The job holds its own reference to the meter. An error it returns and a job that breaks off
  // both end in the same message, so the downloading flag is cleared either way.
  return spawn_job([meter = app.place_data_meter] { return place_data_install_job(meter); },
                   [](std::expected<std::string, std::string> outcome) -> Message {
                     return m::MapPlaceDataInstalled{std::move(outcome)};
                   },
                   [](std::string why) -> Message { return m::MapPlaceDataInstalled{std::unexpected(std::move(why))}; });
}

tk::Task finish_place_data_download(App& app, std::expected<std::string, std::string> outcome) {
  // The flag, the meter and the pinned line go before the outcome is looked at, so a failed
  // download can be started again too.
  app.place_data_downloading = false;
  app.place_data_meter.reset();
  drop_download_status(app, "status.place_data_downloading");
  if (!outcome) {
    show_error(app, lookup_text_with_args("status.place_data_failed", {{"err", outcome.error()}}));
    return {};
  }
  app.set_status(StatusLine::ordinary(std::move(*outcome)));
  // The lock is taken before the prune changes the index; a pass of
  // another process holding it defers the prune as an import does.
  std::optional<PassLock> held;
  // `held` stays empty when any of these conditions fails or the lock is taken elsewhere; the code
  // after the block then defers the work.
  if (app.vault_open() && app.geocode_progress.none() && !geocode_import_running(app))
    if (auto taken = PassLock::take(app.workspace()->vault_root)) held.emplace(std::move(*taken));
  if (held) {
    app.places_mut().drop_uncoordinated_unlinked();
    refresh_after_places_changed(app, *held);
    held.reset();
    // Places already tried against the earlier pack must be looked up again in the new one.
    app.offline_geocode_tried.clear();
    return geocode_places_batch(app);
  }
  // Geocoding, an import or a pass is under way (or no vault is open): the next
  // answer of a look-up re-checks the places.
  if (app.vault_open()) app.rebuild_place_state();
  app.place_data_recheck_pending = true;
  return {};
}

void remove_place_data(App& app) {
  // The pack is unloaded before its folder is deleted, so it is not in use while its files go.
  unload_place_pack();
  const fs::path folder = place_pack_dir();
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  // A missing folder, a path that is no folder or a failed query ends the removal here without any
  // status line.
  if (ec || status.type() == fs::file_type::not_found || !fs::is_directory(status)) return;
  fs::remove_all(folder, ec);
  if (ec) {
    show_error(app, lookup_text_with_args("status.place_data_remove_failed", {{"err", ec.message()}}));
    return;
  }
  app.offline_geocode_tried.clear();
  if (app.vault_open()) app.rebuild_place_state();
  app.set_status(StatusLine::ordinary(lookup_text("status.place_data_removed")));
}

// An empty optional means the message belongs to another handler, while Task::none() means it was
// handled and leaves no work.
std::optional<tk::Task> place_data_arm(App& app, Message& message) {
  if (message.get_if<m::MapInstallPlaceData>()) return start_place_data_download(app);
  if (message.get_if<m::DownloadTick>()) {
    show_download_progress(app, false);
    return tk::Task::none();
  }
  if (auto* done = message.get_if<m::MapPlaceDataInstalled>()) return finish_place_data_download(app, std::move(done->v0));
  if (message.get_if<m::MapRemovePlaceData>()) {
    remove_place_data(app);
    return tk::Task::none();
  }
  return std::nullopt;
}

}  // namespace corvane::ui
