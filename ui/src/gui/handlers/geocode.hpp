#pragma once
// Geocoding from the window: the offline look-up when the map shows, the
// re-check of matched places, the online run one place per step with its
// stop, and the one place their answers enter the place index. One
// activity at a time (App::geocode_progress); none starts while an import
// rewrites the vault.
#include <cstdint>
#include <optional>
#include <vector>

#include "gui/app/message.hpp"
#include "places/offline_geocoding.hpp"
#include "tk/task.hpp"
#include "vault/journal.hpp"

namespace corvane::ui {

struct App;

// An import rewrites the vault: a look-up or a prune begun now would write
// place notes in the middle of it.
bool geocode_import_running(const App& app);
// After the place index changed: written to the vault, the place state,
// the quality audit and the query panes rebuilt. `held`: the pass lock
// taken before the index changed.
void refresh_after_places_changed(App& app, const PassLock& held);

// The places of a run: the index's entries without a coordinate (by key),
// then one per place text nothing resolves.
std::vector<GeocodeTarget> geocode_targets(const App& app);

// MapFetchOnline: the run over every place still without a coordinate,
// namesake records left out.
tk::Task geocode_all_places(App& app);
// The next step's job, or the run's end.
tk::Task geocode_step(App& app);
// MapGeocodeStep: a step of the current run answered.
tk::Task record_geocode_step(App& app, std::uint64_t generation, std::optional<PlaceCoord> result);
// MapCancelGeocode: what was found so far is kept.
tk::Task cancel_geocode_run(App& app);
tk::Task finish_geocode_run(App& app);
// The map's offline look-up of the places not tried yet; silent when busy.
tk::Task geocode_places_batch(App& app);
// MapRecheckMatched.
tk::Task recheck_matched_places(App& app);
// The answers of any activity into the index, written to the vault; a
// late answer (nothing under way) is dropped.
tk::Task apply_geocode_results(App& app, std::vector<GeocodeResult> results);

// The geocoding cases of the views' handler, and the map's offline
// look-up started on ShowMap, ShowPersonMap and ShowLifeStory.
std::optional<tk::Task> geocode_arm(App& app, Message& message);

}  // namespace corvane::ui
