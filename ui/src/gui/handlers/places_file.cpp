/*
 * Saves, restores, exports and imports the place index for the messages of the places panel.
 * places_file_arm picks the step for a message; a confirmation or file dialog answers with a
 * second message that does the work. Restore and import share one path: take the pass lock, read
 * the other gazetteer, merge it into the index, then write the notes and refresh what depends on
 * places. They differ in whether manual coordinates are kept. Saving and exporting only read the
 * index and take no lock.
 */
#include "gui/handlers/places_file.hpp"

#include <utility>

#include <fmt/format.h>

#include "files.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/status.hpp"
#include "gui/handlers/place_writes.hpp"
#include "gui/vault_ops/file_dialogs.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "places/gazetteer_json.hpp"
#include "platform/file_ops.hpp"
#include "places/places_backup.hpp"

namespace corvane::ui {

namespace {

// The other gazetteer's coordinates and off-map marks into `index`; an
// entry the index lacks is added. `keep_manual`: a manual coordinate of
// the index is never replaced. Gives the number of entries changed.
std::size_t merge_gazetteer(Gazetteer& index, const Gazetteer& other, bool keep_manual) {
  std::size_t changed = 0;
  for (const auto& [key, theirs] : other.entries) {
    auto it = index.entries.find(key);
    // A key the index lacks is copied whole; a known one takes over only coord, off_map and
    // within.
    if (it == index.entries.end()) {
      index.entries.emplace(key, theirs);
      ++changed;
      continue;
    }
    GazetteerEntry& ours = it->second;
    // Skips the entire entry, so its off-map mark and `within` stay as well.
    if (keep_manual && ours.coord && ours.coord->source == CoordSource::Manual) continue;
    // Equal entries are not counted: importing the same file twice in a row gives 0 the second
    // time.
    if (ours.coord == theirs.coord && ours.off_map == theirs.off_map && ours.within == theirs.within) continue;
    // A restore does not stop here: a backup entry with neither coordinate nor mark clears ours.
    if (!theirs.coord && !theirs.off_map && keep_manual) continue;  // an import adds, it does not erase
    // The three are taken as a set. If theirs is marked off the map without a coordinate, a
    // coordinate of ours that was not manual goes.
    ours.coord = theirs.coord;
    ours.off_map = theirs.off_map;
    ours.within = theirs.within;
    ++changed;
  }
  index.reindex();
  return changed;
}

// Call it with the lock that was taken before the merge; persist_place_index writes under it.
void after_places_merged(App& app, const PassLock& held) {
  app.refresh_quality_audit();
  app.recompute_query_panes();
  persist_place_index(app, held);
  app.rebuild_place_state();
}

}  // namespace

// These checks only look and hold nothing. An open vault is not among them, so restore and import
// check the workspace first.
bool place_index_change_refused(App& app) {
  if (!check_no_import_running(app)) return true;
  // The index's notes are written by a pass of their own, which a pass
  // running now would refuse after the index had taken the change.
  if (!check_no_pass_running(app)) return true;
  if (!app.geocode_progress.none()) {
    show_error(app, lookup_text("status.geocode_busy"));
    return true;
  }
  return false;
}

// The caller keeps the result in a local until the notes are written.
std::optional<PassLock> take_place_index_lock(App& app) {
  if (place_index_change_refused(app)) return std::nullopt;
  return take_pass_lock_or_refuse(app);
}

// Works from the index in memory, not from the place notes on disk.
void save_coordinates_backup(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  Status saved = write_places_backup(*ws->place_index, ws->vault_root);
  if (saved)
    app.set_status(StatusLine::ordinary(lookup_text("status.backup_saved")));
  else
    show_error(app, lookup_text_with_args("status.backup_failed", {{"err", saved.error().message}}));
}

void restore_coordinates_backup(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  std::optional<PassLock> held = take_place_index_lock(app);
  if (!held) return;
  // Loaded afresh, though places_file_arm looked before asking: the file may have gone by the time
  // the user confirms. Nothing has changed yet, so returning is enough.
  std::optional<Gazetteer> backup = load_places_backup(ws->vault_root);
  if (!backup) {
    app.set_status(StatusLine::ordinary(lookup_text("status.backup_missing")));
    return;
  }
  // The backup wins even over manual coordinates: a place moved by hand since goes back, while a
  // place added since stays.
  merge_gazetteer(app.places_mut(), *backup, false);
  after_places_merged(app, *held);
  app.set_status(StatusLine::ordinary(lookup_text("status.backup_restored")));
}

void export_places_json(App& app, const std::filesystem::path& path) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  const std::string text = write_gazetteer_json(*ws->place_index);
  // Checked before writing, against the limit the import reads with, so no file is written that
  // import_places_json would refuse for its size.
  Status written = check_read_back_size(path, text.size(), kMaxGazetteerFileBytes);
  if (written) written = write_out_file(path, text);
  if (written)
    app.set_status(StatusLine::ordinary(lookup_text_with_args("status.places_exported", {{"path", display_path(path)}})));
  else
    show_error(app, lookup_text_with_args("status.places_export_failed", {{"err", written.error().message}}));
}

void import_places_json(App& app, const std::filesystem::path& path) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  std::optional<PassLock> held = take_place_index_lock(app);
  if (!held) return;
  // Reading and parsing both finish before the index is touched, so an unreadable or malformed
  // file changes nothing.
  auto bytes = platform::read_file_bytes(path, kMaxGazetteerFileBytes);
  if (!bytes) {
    show_error(app, lookup_text_with_args("status.places_import_failed", {{"err", bytes.error().message}}));
    return;
  }
  auto parsed = parse_gazetteer_json(*bytes);
  if (!parsed) {
    show_error(app, lookup_text_with_args("status.places_import_failed", {{"err", parsed.error().message}}));
    return;
  }
  // Counts added and altered entries together: a file with one new, one equal and one differing
  // entry gives 2, or 1 if the differing one is manual in the index.
  const std::size_t n = merge_gazetteer(app.places_mut(), *parsed, true);
  after_places_merged(app, *held);
  app.set_status(StatusLine::ordinary(lookup_text_with_args("status.places_imported", {{"n", format_count(n)}})));
}

// An empty task means the message was handled and nothing more is to run; nullopt leaves it to
// other handlers.
std::optional<tk::Task> places_file_arm(App& app, Message& message) {
  const bool open = app.vault_open();
  if (message.get_if<m::MapSaveCoords>()) {
    save_coordinates_backup(app);
    return tk::Task{};
  }
  if (message.get_if<m::MapRestoreCoords>()) {
    VaultWorkspace* ws = app.workspace();
    if (!ws) return tk::Task{};
    // Only a look, its result dropped, so the user is not asked to confirm restoring a backup that
    // cannot be loaded.
    if (!load_places_backup(ws->vault_root)) {
      app.set_status(StatusLine::ordinary(lookup_text("status.backup_missing")));
      return tk::Task{};
    }
    return app.open_confirm_overlay(lookup_text("confirm.restore_coords_title"),
                                    lookup_text("confirm.restore_coords_body"), m::MapRestoreCoordsConfirmed{});
  }
  if (message.get_if<m::MapRestoreCoordsConfirmed>()) {
    restore_coordinates_backup(app);
    return tk::Task{};
  }
  if (message.get_if<m::MapExportPlaces>()) {
    if (!open) return tk::Task{};
    return file_dialog_task({FileDialogRequest::Kind::SaveFile, {tk::FileFilter{"JSON", {"json"}}}, "places.json"},
                            [](std::optional<std::filesystem::path> p) -> Message { return m::MapExportPlacesTo{std::move(p)}; });
  }
  if (auto* m = message.get_if<m::MapExportPlacesTo>()) {
    // Without a path nothing is written. The export checks the workspace again, as the vault may
    // have closed while the dialog was open.
    if (m->v0) export_places_json(app, *m->v0);
    return tk::Task{};
  }
  if (message.get_if<m::MapImportPlaces>()) {
    if (!open) return tk::Task{};
    return file_dialog_task({FileDialogRequest::Kind::OpenFile, {tk::FileFilter{"JSON", {"json"}}}},
                            [](std::optional<std::filesystem::path> p) -> Message { return m::MapImportPlacesFrom{std::move(p)}; });
  }
  if (auto* m = message.get_if<m::MapImportPlacesFrom>()) {
    // As with the export, no path means nothing to do; the guards and the lock come only now, not
    // while the dialog is open.
    if (m->v0) import_places_json(app, *m->v0);
    return tk::Task{};
  }
  return std::nullopt;
}

}  // namespace corvane::ui
