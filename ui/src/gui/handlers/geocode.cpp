#include "gui/handlers/geocode.hpp"

#include <set>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/status.hpp"
#include "gui/background/spawn.hpp"
#include "gui/handlers/place_writes.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/place_name_key.hpp"
#include "places/web_geocode.hpp"
#include "text.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {

bool geocode_import_running(const App& app) {
  const VaultWorkspace* ws = app.workspace();
  return app.import_progress.busy || (ws && vault_import_in_flight(ws->vault_root));
}

void refresh_after_places_changed(App& app, const PassLock& held) {
  persist_place_index(app, held);
  app.rebuild_place_state();
  app.refresh_quality_audit();
  app.recompute_query_panes();
}

namespace {

void show_geocode_progress(App& app, std::string text) { app.replace_status(StatusLine::ordinary(std::move(text))); }

GeocodedPlaces geocoded_places_of(std::vector<GeocodeResult> results) {
  GeocodedPlaces out;
  out.reserve(results.size());
  for (GeocodeResult& r : results) out.emplace_back(std::move(r.key), std::move(r.coord));
  return out;
}

std::vector<GeocodeResult> geocode_results_of(GeocodedPlaces places) {
  std::vector<GeocodeResult> out;
  out.reserve(places.size());
  for (auto& [key, coord] : places) out.push_back({std::move(key), std::move(coord)});
  return out;
}

// The offline job over `targets`; `done` makes its message (an empty list
// when the job did not complete).
template <class Done>
tk::Task spawn_offline_geocode(App& app, std::vector<GeocodeTarget> targets, Done done) {
  auto lookups = app.geocode_lookups;
  return spawn_job([lookups, targets = std::move(targets)] { return geocoded_places_of(lookups->offline(targets)); },
                   [done](GeocodedPlaces places) { return done(std::move(places)); },
                   [done](std::string) { return done(GeocodedPlaces{}); });
}

// The country that a place naming neither region nor country is sent with.
std::optional<std::string> run_country_hint(const Gazetteer& index) {
  if (auto prevailing = index.prevailing_country()) return prevailing;
  AppConfig config = load_app_config();
  if (config.map_country && !text::is_blank(*config.map_country))
    return std::string(text::trim(*config.map_country));
  return std::nullopt;
}

bool coord_may_be_replaced(const GazetteerEntry& entry) {
  return !entry.coord || entry.coord->source != CoordSource::Manual;
}

bool entry_has_coord(const Gazetteer& index, const std::string* key) {
  if (!key) return false;
  auto it = index.entries.find(*key);
  return it != index.entries.end() && it->second.coord.has_value();
}

// `tried`: the keys an offline look-up had; a text recorded as a new entry
// keeps its place there under the entry's key, so the map does not look it
// up again.
void store_geocode_result(Gazetteer& index, const GeocodeResult& result, std::set<std::string>& tried) {
  if (is_place_note_id(result.key) && index.entries.contains(result.key)) {
    if (result.coord) index.store_geocoded_coord(result.key, *result.coord);
    return;
  }
  const std::string* first = index.first_id_for_key(place_name_key(result.key));
  if (result.coord) {
    if (first) {
      auto it = index.entries.find(*first);
      if (it != index.entries.end() && !coord_may_be_replaced(it->second)) return;
    }
    index.set_coord_for_name(result.key, result.coord);
    return;
  }
  if (entry_has_coord(index, first)) return;
  if (auto id = index.resolve_text_to_id(result.key); id && entry_has_coord(index, &*id)) return;
  index.set_coord_for_name(result.key, std::nullopt);
  if (tried.contains(result.key))
    if (auto id = index.resolve_text_to_id(result.key)) tried.insert(*id);
}

}  // namespace

std::vector<GeocodeTarget> geocode_targets(const App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  std::vector<GeocodeTarget> targets = ws->place_index->entries_without_coordinates();
  for (std::string& text : places_needing_geocoding(*ws->tree, *ws->place_index)) {
    PlaceQuery query = split_place_text_levels(text);
    targets.push_back({std::move(text), std::move(query)});
  }
  return targets;
}

tk::Task geocode_all_places(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  if (!check_no_import_running(app)) return {};
  std::set<std::string> namesakes;
  for (const NamesakeGroup& group : ws->place_index->find_namesake_groups())
    namesakes.insert(group.ids.begin(), group.ids.end());
  std::vector<GeocodeTarget> targets = geocode_targets(app);
  const std::size_t entry_count = ws->place_index->entries_without_coordinates().size();
  std::uint64_t skipped = 0;
  std::vector<GeocodeTarget> kept;
  kept.reserve(targets.size());
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (i < entry_count && namesakes.contains(targets[i].key)) {
      ++skipped;
      continue;
    }
    kept.push_back(std::move(targets[i]));
  }
  if (kept.empty()) {
    if (skipped) app.set_status(StatusLine::ordinary(lookup_plural_text("status.geocode_skipped_namesakes", skipped)));
    return {};
  }
  if (!app.geocode_progress.none()) {
    show_error(app, lookup_text("status.geocode_busy"));
    return {};
  }
  app.geocode_progress = GeocodeProgress::online(0, kept.size(), 0);
  ++app.geocode_generation;
  GeocodeRun run;
  run.targets = std::move(kept);
  run.language = ws->places_panel.editor.geocode_lang;
  run.country_hint = run_country_hint(*ws->place_index);
  run.generation = app.geocode_generation;
  app.geocode_run = std::move(run);
  return geocode_step(app);
}

tk::Task geocode_step(App& app) {
  if (!app.geocode_run) return {};
  GeocodeRun& run = *app.geocode_run;
  if (run.next >= run.targets.size()) return finish_geocode_run(app);
  PlaceQuery query = run.targets[run.next].query;
  if (run.country_hint && !query.hierarchy.region && !query.hierarchy.country) query.hierarchy.country = run.country_hint;
  show_geocode_progress(app, lookup_text_with_args("status.geocoding_step",
                                                   {{"i", fmt::format("{}", run.next + 1)},
                                                    {"n", format_count(run.targets.size())},
                                                    {"place", build_geocode_query(query)}}));
  auto lookups = app.geocode_lookups;
  const std::uint64_t generation = run.generation;
  return spawn_job([lookups, language = run.language, query = std::move(query), stopped = run.stopped] {
                     return lookups->online(language, query, *stopped);
                   },
                   [generation](std::optional<PlaceCoord> coord) { return m::MapGeocodeStep{generation, std::move(coord)}; },
                   [generation](std::string) { return m::MapGeocodeStep{generation, std::nullopt}; });
}

tk::Task record_geocode_step(App& app, std::uint64_t generation, std::optional<PlaceCoord> result) {
  if (!app.geocode_run || app.geocode_run->generation != generation) return {};
  GeocodeRun& run = *app.geocode_run;
  if (run.next < run.targets.size()) {
    if (result) ++run.found;
    run.results.push_back({run.targets[run.next].key, std::move(result)});
  }
  ++run.next;
  if (app.vault_open() && !app.geocode_progress.none())
    app.geocode_progress = GeocodeProgress::online(std::min(run.next, run.targets.size()), run.targets.size(), run.found);
  return geocode_step(app);
}

tk::Task cancel_geocode_run(App& app) {
  if (!app.geocode_run) return {};
  const std::uint64_t found = app.geocode_run->found;
  tk::Task task = finish_geocode_run(app);
  app.set_status(StatusLine::ordinary(lookup_text_with_args("status.geocode_cancelled", {{"found", fmt::format("{}", found)}})));
  return task;
}

tk::Task finish_geocode_run(App& app) {
  if (!app.geocode_run) return {};
  GeocodeRun run = std::move(*app.geocode_run);
  app.geocode_run.reset();
  run.stopped->store(true);
  tk::Task task = apply_geocode_results(app, std::move(run.results));
  const std::size_t total = run.targets.size();
  if (run.found == total)
    app.set_status(StatusLine::ordinary(
        lookup_text_with_args("status.geocode_all_found", {{"n", format_count(run.found)}})));
  else
    app.set_status(StatusLine::ordinary(lookup_text_with_args(
        "status.geocode_partial", {{"found", format_count(run.found)}, {"n", format_count(total)}})));
  return task;
}

tk::Task geocode_places_batch(App& app) {
  if (!app.vault_open()) return {};
  std::vector<GeocodeTarget> targets = geocode_targets(app);
  std::erase_if(targets, [&](const GeocodeTarget& t) { return app.offline_geocode_tried.contains(t.key); });
  if (targets.empty()) return {};
  if (!app.geocode_progress.none() || geocode_import_running(app)) return {};
  app.geocode_progress = GeocodeProgress::offline();
  for (const GeocodeTarget& t : targets) app.offline_geocode_tried.insert(t.key);
  show_geocode_progress(app, lookup_text_with_args("status.geocoding_n", {{"n", format_count(targets.size())}}));
  return spawn_offline_geocode(app, std::move(targets), [](GeocodedPlaces places) { return m::MapGeocoded{std::move(places)}; });
}

tk::Task recheck_matched_places(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  if (!check_no_import_running(app)) return {};
  std::vector<GeocodeTarget> targets;
  for (RecheckPlace& place : ws->place_index->places_to_recheck())
    targets.push_back({std::move(place.key), PlaceQuery{std::move(place.name), std::move(place.hierarchy)}});
  if (targets.empty()) {
    app.set_status(StatusLine::ordinary(lookup_plural_text("status.places_rechecked", 0)));
    return {};
  }
  if (!app.geocode_progress.none()) {
    show_error(app, lookup_text("status.geocode_busy"));
    return {};
  }
  app.geocode_progress = GeocodeProgress::offline();
  show_geocode_progress(app, lookup_text_with_args("status.geocoding_n", {{"n", format_count(targets.size())}}));
  return spawn_offline_geocode(app, std::move(targets),
                               [](GeocodedPlaces places) { return m::PlacesRechecked{std::move(places)}; });
}

tk::Task apply_geocode_results(App& app, std::vector<GeocodeResult> results) {
  if (!app.vault_open()) return {};
  const bool was_running = !app.geocode_progress.none();
  app.geocode_progress = {};
  if (!was_running) return {};
  // A pass of another process running now would refuse the index's write
  // after the index had taken the answers: they are dropped instead (a
  // later run looks the places up again).
  std::optional<PassLock> held = take_pass_lock_or_refuse(app);
  if (!held) return {};
  Gazetteer& index = app.places_mut();
  for (const GeocodeResult& result : results) store_geocode_result(index, result, app.offline_geocode_tried);
  refresh_after_places_changed(app, *held);
  if (!app.place_data_recheck_pending) return {};
  app.place_data_recheck_pending = false;
  if (geocode_import_running(app)) {
    show_error(app, lookup_text("status.import_busy"));
  } else {
    app.places_mut().drop_uncoordinated_unlinked();
    refresh_after_places_changed(app, *held);
  }
  app.offline_geocode_tried.clear();
  app.rebuild_place_state();
  held.reset();
  return geocode_places_batch(app);
}

std::optional<tk::Task> geocode_arm(App& app, Message& message) {
  if (message.get_if<m::MapFetchOnline>()) return geocode_all_places(app);
  if (message.get_if<m::MapCancelGeocode>()) return cancel_geocode_run(app);
  if (auto* m = message.get_if<m::MapGeocodeStep>())
    return record_geocode_step(app, m->generation, std::move(m->result));
  if (message.get_if<m::MapRecheckMatched>()) return recheck_matched_places(app);
  if (auto* m = message.get_if<m::MapGeocoded>()) {
    if (app.vault_open() && !app.geocode_progress.none()) app.status.reset();
    return apply_geocode_results(app, geocode_results_of(std::move(m->v0)));
  }
  if (auto* m = message.get_if<m::PlacesRechecked>()) {
    const bool was_running = app.vault_open() && !app.geocode_progress.none();
    const std::size_t count = m->v0.size();
    tk::Task task = apply_geocode_results(app, geocode_results_of(std::move(m->v0)));
    if (was_running) app.set_status(StatusLine::ordinary(lookup_plural_text("status.places_rechecked", count)));
    return task;
  }
  // Showing the map looks its places up offline. The screen itself comes
  // with the map: until then a show that starts no look-up stays unhandled.
  if (message.get_if<m::ShowMap>() || message.get_if<m::ShowPersonMap>() || message.get_if<m::ShowLifeStory>()) {
    tk::Task batch = geocode_places_batch(app);
    if (batch.is_none()) return std::nullopt;
    return batch;
  }
  return std::nullopt;
}

}  // namespace corvane::ui
