/*
 * Adds, removes and downloads map packs, which are folders with a manifest and a GeoJSON layer.
 * map_packs_arm takes the panel's messages and hands the file work to jobs, each ending in a
 * message that returns to the same arm. The jobs change the disk and reload the era store; apart
 * from a shared download meter, the App and the workspace are changed only when that message
 * arrives. Then the open views and the list of installed packs are renewed together.
 */
#include "gui/handlers/map_packs.hpp"

#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "files.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/screens/timeline.hpp"
#include "gui/app/status.hpp"
#include "gui/app/workspace.hpp"
#include "gui/background/spawn.hpp"
#include "gui/handlers/map_editor/map_editor.hpp"
#include "gui/handlers/place_data.hpp"
#include "gui/handlers/map_playback.hpp"
#include "gui/jobs/era_bands.hpp"
#include "gui/vault_ops/file_dialogs.hpp"
#include "gui/views/map/basemap/stores.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "places/data_download.hpp"
#include "places/era_packs.hpp"
#include "places/worldmap.hpp"
#include "places/worldmap_packs.hpp"
#include "text.hpp"
#include "typed_number.hpp"

namespace corvane::ui {

namespace {

namespace fs = std::filesystem;

std::string map_pack_fs_error(const fs::path& path, const std::error_code& ec) {
  return fmt::format("{}: {}", display_path(path), ec.message());
}

// Any entry, a link to nothing included: its own metadata reads.
bool map_pack_entry_exists(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  // A failed look gives the type none and counts as absent; the attempt to make the folder then
  // reports the real error.
  return status.type() != fs::file_type::not_found && status.type() != fs::file_type::none;
}

// The folder's name, made here and only here: a name some other writer
// took between the look and the making is passed over like a taken one.
std::expected<std::pair<fs::path, std::string>, std::string> make_map_pack_folder(const fs::path& maps,
                                                                                   const std::string& slug) {
  std::error_code ec;
  fs::create_directories(maps, ec);
  if (ec) return std::unexpected(map_pack_fs_error(maps, ec));
  // The bare slug comes first, then numbers from 2: "europe", "europe-2", "europe-3".
  for (std::uint64_t n = 1;; ++n) {
    std::string candidate = n == 1 ? slug : fmt::format("{}-{}", slug, n);
    const fs::path folder = maps / candidate;
    if (map_pack_entry_exists(folder)) continue;
    // create_directory answers false without an error when the folder already exists, and the loop
    // goes on to the next number; only a real error ends it.
    if (fs::create_directory(folder, ec)) return std::pair{folder, std::move(candidate)};
    if (ec) return std::unexpected(map_pack_fs_error(folder, ec));
  }
}

// A window-side edit of the maps folder ended: the panel's rows and the
// open views take it.
void after_map_pack_change(App& app) {
  app.apply_reloaded_eras();
  app.refresh_map_pack_list();
}

tk::Task pick_map_pack_file() {
  FileDialogRequest request{FileDialogRequest::Kind::OpenFile, {tk::FileFilter{"GeoJSON", {"geojson", "json"}}}};
  return file_dialog_task(std::move(request),
                          [](std::optional<fs::path> path) -> Message { return m::MapPackFilePicked{std::move(path)}; });
}

tk::Task remove_map_pack(std::string folder) {
  // The last function turns a crash of the job into the same message as a refusal, so the window
  // hears of the end either way.
  return spawn_job([folder] { return remove_map_pack_folder(map_packs_dir(), folder); },
                   [](std::expected<void, std::string> outcome) -> Message {
                     return m::MapPackRemoved{std::move(outcome)};
                   },
                   [](std::string why) -> Message { return m::MapPackRemoved{std::unexpected(std::move(why))}; });
}

tk::Task confirm_map_pack_removal(App& app, const std::string& folder) {
  // The folder's name stands in when no installed row matches. The confirmation carries the folder
  // and not the shown name, since two packs may share a name but never a folder.
  std::string shown = folder;
  if (const VaultWorkspace* ws = app.workspace())
    for (const InstalledMapPack& pack : ws->map_packs_panel.installed_packs)
      if (pack.folder_name == folder) {
        shown = pack.manifest.name;
        break;
      }
  return app.open_confirm_overlay(lookup_text("mappacks.remove_confirm_title"),
                                  lookup_text_with_args("mappacks.remove_confirm_body", {{"name", shown}}),
                                  m::MapPackRemoveConfirmed{folder});
}

void finish_map_pack_created(App& app, const std::expected<std::string, std::string>& outcome) {
  // The vault may have been closed while the job ran, so the form is touched only if there is one.
  // A failure keeps the picked file and the typed fields for another try.
  VaultWorkspace* ws = app.workspace();
  if (!outcome) {
    if (ws)
      ws->map_packs_panel.pack_form_error = lookup_text_with_args("mappacks.add_failed", {{"err", outcome.error()}});
    return;
  }
  if (ws) {
    ws->map_packs_panel.pack_file.reset();
    ws->map_packs_panel.pack_form_error.reset();
  }
  app.set_status(StatusLine::ordinary(lookup_text("status.map_pack_added")));
  after_map_pack_change(app);
}

void finish_map_pack_removed(App& app, const std::expected<void, std::string>& outcome) {
  if (!outcome) {
    show_error(app, lookup_text_with_args("status.map_pack_error", {{"err", outcome.error()}}));
    return;
  }
  app.set_status(StatusLine::ordinary(lookup_text("status.map_pack_removed")));
  after_map_pack_change(app);
}

tk::Task finish_era_pack_download(App& app, const std::expected<std::size_t, std::string>& outcome) {
  // Cleared on success and failure alike: start_era_pack_download refuses to begin while this flag
  // is set.
  app.era_packs_downloading = false;
  app.era_packs_meter.reset();
  drop_download_status(app, "status.maps_installing");
  if (outcome)
    app.set_status(
        StatusLine::ordinary(lookup_text_with_args("status.maps_installed", {{"n", format_count(*outcome)}})));
  else
    show_error(app, lookup_text_with_args("status.maps_install_error", {{"err", outcome.error()}}));
  // Eras installed before a failure show too.
  return start_era_store_reload();
}

}  // namespace

std::string map_pack_folder_slug(std::string_view name) {
  // Keeps ASCII letters and digits and turns each run of anything else into one hyphen, with none
  // at either end: "Europe 1815!" gives "europe-1815". A name with nothing to keep, such as one
  // all in Cyrillic, gives "pack".
  const std::string lower = text::to_lower(name);
  std::string slug;
  std::size_t pos = 0;
  while (pos < lower.size()) {
    const char32_t c = text::next_char(lower, pos);
    const bool kept = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
    if (kept)
      slug.push_back(static_cast<char>(c));
    else if (!slug.empty() && slug.back() != '-')
      slug.push_back('-');
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug.empty() ? std::string("pack") : slug;
}

MapPackPreviewMonth map_pack_preview_month(std::int32_t from, std::int32_t to) {
  // Added in 64 bits, because two large 32-bit years could overflow. The half is cut toward zero:
  // 1815 and 1870 add up to 3685 and give 1842.
  const std::int64_t sum = std::int64_t{from} + std::int64_t{to};
  return {static_cast<std::int32_t>(sum / 2), 12};
}

std::expected<std::string, std::string> create_map_pack_folder(const fs::path& maps, std::string_view name,
                                                               std::int32_t from, std::int32_t to,
                                                               const fs::path& source, const MapPackFileWriter& write) {
  // Name, years, source and manifest are all checked before the folder is made, so a refused input
  // leaves nothing on disk. A pack for a single year, with both years equal, is allowed.
  const std::string trimmed(text::trim(name));
  if (trimmed.empty()) return std::unexpected(std::string("empty pack name"));
  if (to < from) return std::unexpected(fmt::format("from {} > to {}", from, to));
  // Refused unread over the limit the pack reader keeps: nothing goes in
  // that the map would then refuse.
  auto source_text = read_map_layer_text(source);
  if (!source_text) return std::unexpected(std::move(source_text.error().message));
  {
    // Parsed only as a check: the text itself is what gets written. The block lets the parsed
    // shapes go before the writing starts.
    auto shapes = parse_basemap_geojson(*source_text);
    if (!shapes) return std::unexpected(std::move(shapes.error().message));
    if (shapes->rings.empty()) return std::unexpected(std::string("no geometry in the GeoJSON"));
  }
  auto manifest = serialize_map_pack_manifest(trimmed, from, to);
  if (!manifest) return std::unexpected(std::move(manifest.error().message));

  auto made = make_map_pack_folder(maps, map_pack_folder_slug(trimmed));
  if (!made) return std::unexpected(std::move(made.error()));
  auto& [folder, folder_name] = *made;
  // An empty writer stands for the atomic file write. The conditional makes a temporary, which
  // this const reference keeps alive to the end of the function.
  const MapPackFileWriter& writer =
      write ? write : MapPackFileWriter([](const fs::path& p, std::string_view bytes) {
        return write_file_atomically(p, bytes);
      });
  // The manifest last: a folder without one is no pack to any reader.
  for (const auto& [file, bytes] : {std::pair<const char*, std::string_view>{"admin0.geojson", *source_text},
                                    std::pair<const char*, std::string_view>{"manifest.toml", *manifest}}) {
    if (auto written = writer(folder / file, bytes); !written) {
      // This call made the folder itself, so removing it takes nothing that was there before. An
      // error while cleaning up is ignored, so that the failed write is what gets reported.
      std::error_code ignored;
      fs::remove_all(folder, ignored);
      return std::unexpected(std::move(written.error().message));
    }
  }
  // Only once both files are in place, or the store would be read without the new pack.
  reload_era_store();
  return std::move(folder_name);
}

std::expected<void, std::string> remove_map_pack_folder(const fs::path& maps, std::string_view folder) {
  // The name has to be one plain folder name: ".." or "a/b" would point the removal below at
  // something other than a pack's own folder.
  if (folder.empty() || folder == "." || folder == ".." || folder.find_first_of("/\\") != std::string_view::npos)
    return std::unexpected(fmt::format("bad pack name: {}", folder));
  const fs::path path = maps / fs::path(std::string(folder));
  // The manifest is what marks a pack, so a folder without one is refused and stays.
  if (!map_pack_entry_exists(path / "manifest.toml")) return std::unexpected(fmt::format("not a map pack: {}", folder));
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) return std::unexpected(map_pack_fs_error(path, ec));
  reload_era_store();
  return {};
}

tk::Task add_map_pack(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws || !ws->map_packs_panel.pack_file) return {};
  MapPacksPanelState& form = ws->map_packs_panel;
  const std::optional<std::int32_t> from = parse_typed_int32(form.pack_from_input);
  const std::optional<std::int32_t> to = parse_typed_int32(form.pack_to_input);
  // Years that cannot be read and years in the wrong order get the same message, and no job
  // starts.
  if (!from || !to || *to < *from) {
    form.pack_form_error = lookup_text("mappacks.invalid_years");
    return {};
  }
  form.pack_form_error.reset();
  // The job gets copies of the form's values, so typing on in the panel cannot change a pack that
  // is being made. The picked file stays in the form until the job reports success.
  return spawn_job(
      [name = std::string(text::trim(form.pack_name_input)), from = *from, to = *to, file = *form.pack_file] {
        return create_map_pack_folder(map_packs_dir(), name, from, to, file);
      },
      [](std::expected<std::string, std::string> outcome) -> Message { return m::MapPackCreated{std::move(outcome)}; },
      [](std::string why) -> Message { return m::MapPackCreated{std::unexpected(std::move(why))}; });
}

tk::Task start_era_pack_download(App& app) {
  // One download at a time; finish_era_pack_download opens the way again.
  if (app.era_packs_downloading) return {};
  app.era_packs_downloading = true;
  app.era_packs_meter = std::make_shared<DownloadMeter>();
  app.era_packs_meter->total = era_pack_years.size();
  show_download_progress(app, true);
  return spawn_job(
      [meter = app.era_packs_meter] {
        auto installed = install_era_map_packs(map_packs_dir(), [&meter](const EraPackProgress& progress) {
          // Fetching does not move the meter; every other step adds one to it.
          if (progress.step != EraPackStep::Fetching) ++meter->received;
        });
        if (!installed) return std::expected<std::size_t, std::string>(std::unexpected(installed.error().message));
        return std::expected<std::size_t, std::string>(static_cast<std::size_t>(*installed));
      },
      [](std::expected<std::size_t, std::string> outcome) -> Message {
        return m::EraPacksInstalled{std::move(outcome)};
      },
      [](std::string why) -> Message { return m::EraPacksInstalled{std::unexpected(std::move(why))}; });
}

tk::Task start_era_store_reload() {
  // The message comes in every case: a crashed reload still refreshes.
  return spawn_job(
      [] {
        reload_era_store();
        return true;
      },
      [](bool) -> Message { return m::EraPacksReloaded{}; }, [](std::string) -> Message { return m::EraPacksReloaded{}; });
}

std::optional<tk::Task> map_packs_arm(App& app, Message& message) {
  if (message.get_if<m::MapPackPickFile>()) return pick_map_pack_file();
  if (auto* m = message.get_if<m::MapPackFilePicked>()) {
    if (VaultWorkspace* ws = app.workspace()) {
      MapPacksPanelState& form = ws->map_packs_panel;
      // Every pick starts the form afresh, one that brings no file too, so a name or years typed
      // for an earlier file are not carried over to the next.
      form.pack_file = std::move(m->v0);
      form.pack_name_input.clear();
      form.pack_from_input.clear();
      form.pack_to_input.clear();
      form.pack_form_error.reset();
    }
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::MapPackField>()) {
    if (VaultWorkspace* ws = app.workspace()) {
      MapPacksPanelState& form = ws->map_packs_panel;
      switch (m->v0) {
        case MapPackFieldKind::Name: form.pack_name_input = std::move(m->v1); break;
        case MapPackFieldKind::From: form.pack_from_input = std::move(m->v1); break;
        case MapPackFieldKind::To: form.pack_to_input = std::move(m->v1); break;
      }
    }
    return tk::Task{};
  }
  if (message.get_if<m::MapPackCreate>()) return add_map_pack(app);
  if (auto* m = message.get_if<m::MapPackCreated>()) {
    finish_map_pack_created(app, m->v0);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::MapPackPreview>()) {
    const MapPackPreviewMonth at = map_pack_preview_month(m->v0, m->v1);
    seek_map_to_month(app, at.year, at.month);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::MapPackRemove>()) return confirm_map_pack_removal(app, m->v0);
  if (auto* m = message.get_if<m::MapPackRemoveConfirmed>()) return remove_map_pack(std::move(m->v0));
  if (auto* m = message.get_if<m::MapPackRemoved>()) {
    finish_map_pack_removed(app, m->v0);
    return tk::Task{};
  }
  if (message.get_if<m::InstallEraPacks>()) return start_era_pack_download(app);
  if (auto* m = message.get_if<m::EraPacksInstalled>()) return finish_era_pack_download(app, m->v0);
  if (message.get_if<m::EraPacksReloaded>()) {
    after_map_pack_change(app);
    return tk::Task{};
  }
  return std::nullopt;
}

void App::refresh_map_pack_list() {
  if (VaultWorkspace* ws = workspace()) ws->map_packs_panel.installed_packs = list_installed_map_packs();
}

void App::apply_reloaded_eras() {
  VaultWorkspace* ws = workspace();
  if (!ws) return;
  // The map screen takes the renewed store once it draws eras.
  auto retake = [bands = installed_era_pack_list()](ViewTab& tab) {
    // The list of eras was read once, when the lambda was made, and every timeline tab gets a copy
    // of it. Tabs of other kinds are passed over.
    TimelineScreen* t = tab.as<TimelineScreen>();
    if (!t) return;
    // A timeline whose job has no result yet has nothing to put the bands into; its cached drawing
    // is cleared in either case.
    if (t->job.result) t->job.result->bands = bands;
    t->cache.clear();
  };
  retake(ws->main_tab);
  for (ViewTab& tab : ws->extra_tabs) retake(tab);
  renew_map_view_basemaps(*ws);
}

}  // namespace corvane::ui
