#pragma once
// The places file operations of the places panel: the coordinates backup
// saved and restored, the gazetteer exported to a JSON file and imported
// from one. Restoring and importing merge into the index and never drop an
// entry, so no place note made since is lost.
#include <filesystem>
#include <optional>

#include "vault/journal.hpp"

#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// The guards of every change of the place index from the panel: an import
// or a geocoding activity under way refuses, its reason on the status line.
bool place_index_change_refused(App& app);
// Those guards, then the vault's pass lock, taken before the index changes
// in memory and held until its notes are written: a pass of another process
// begun after the guards looked refuses the change in their words, with
// nothing changed. None when refused (the reason on the status line).
std::optional<PassLock> take_place_index_lock(App& app);

void save_coordinates_backup(App& app);
void restore_coordinates_backup(App& app);
void export_places_json(App& app, const std::filesystem::path& path);
void import_places_json(App& app, const std::filesystem::path& path);

// MapSaveCoords, MapRestoreCoords(Confirmed), MapExportPlaces(To) and
// MapImportPlaces(From); none for any other message.
std::optional<tk::Task> places_file_arm(App& app, Message& message);

}  // namespace corvane::ui
