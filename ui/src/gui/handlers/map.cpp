/*
 * Turns the messages of the places panel and its place editor into changes of the editor record,
 * of the place index in memory and of the place notes in the vault. map_place_arm takes each
 * message; filling, typing and picking touch the editor record alone, while setting a coordinate,
 * clearing, deleting and saving change the index. Those four take the place index lock before the
 * change and bring the quality audit, the query panes and the place state up to date after it. The
 * editor keeps a baseline, a snapshot from when it was filled, by which a save tells the user's
 * changes from those made on disk meanwhile. The web search runs as a job whose answer comes back
 * as a message of its own.
 */
#include "gui/handlers/map.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/status.hpp"
#include "gui/background/spawn.hpp"
#include "gui/handlers/map_playback.hpp"
#include "gui/handlers/place_writes.hpp"
#include "gui/handlers/places_file.hpp"
#include "gui/state/panels.hpp"
#include "gui/state/place_state.hpp"
#include "gui/views/map/camera.hpp"
#include "gui/views/map/playback/film.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/place_name_key.hpp"
#include "notes/note_paths.hpp"
#include "edit/note_writes.hpp"
#include "load/id_numbers.hpp"
#include "places/country_scope.hpp"
#include "places/offline_geocoding.hpp"
#include "places/pack.hpp"
#include "places/place_notes_scan.hpp"
#include "places/places_backup.hpp"
#include "places/settle.hpp"
#include "places/table_text.hpp"
#include "places/web_geocode_search.hpp"
#include "text.hpp"
#include "vault/counters.hpp"

namespace corvane::ui {

namespace {

// The shortest plain decimal that reads back as `x`, without exponent.
std::string coordinate_input_text(double x) {
  // The default format is already the shortest text that reads back as the same double, so 59.5
  // gives "59.5" and returns at once. A very small or very large value comes with an exponent,
  // such as "1e-05" for 0.00001, and goes on to the loop.
  std::string text = fmt::format("{}", x);
  if (text.find_first_of("eE") == std::string::npos) return text;
  // Adds decimals until the text parses back to exactly `x`: for 0.00001 the first four tries read
  // as zero and the fifth, "0.00001", matches. If no try matches, the text with 20 decimals is
  // what remains.
  for (int digits = 1; digits <= 20; ++digits) {
    text = fmt::format("{:.{}f}", x, digits);
    double back = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    if (ec == std::errc() && back == x) break;
  }
  return text;
}

// A missing year becomes an empty field, which year_of_row reads back as no year, so an untouched
// row comes through a save unchanged.
HistoricalNameRow row_of(const HistoricalName& h) {
  return {h.name, h.from ? fmt::format("{}", *h.from) : std::string(), h.to ? fmt::format("{}", *h.to) : std::string()};
}

void open_places_panel(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  open_side_panel_exclusive(ws->panel_layout, PanelId::Places);
  app.save_panel_layout();
}

// The map camera flown to a place, from the current zoom and at the film's
// camera speed, when the main view is a map that has drawn (a map without
// its stage yet frames itself when the stage comes).
void fly_map_camera_to_place(App& app, double lat, double lon) {
  VaultWorkspace* ws = app.workspace();
  MapScreen* map = ws ? ws->main_tab.as<MapScreen>() : nullptr;
  // Written as a negated comparison so that a zoom that is not a number is refused along with zero
  // and negative ones.
  if (!map || !(map->zoom > 0)) return;
  MapFilm& film = take_film(*map);
  const float zoom = film.camera.zoom;
  // At zoom 1 the world is 2000 wide and 1000 high, so one degree is the same length both ways.
  // The pose is the shift that brings the point to the middle, with longitude negated and latitude
  // not: latitude 45, longitude 90 at zoom 2 give -1000 and 500.
  const CameraPose target{-static_cast<float>(lon) * 2000.0f / 360.0f * zoom,
                          static_cast<float>(lat) * 1000.0f / 180.0f * zoom, zoom};
  const tk::Size viewport = map->last_bounds ? *map->last_bounds : tk::Size{};
  start_map_camera_flight(film.camera, target, film.camera.requested_zoom_floor,
                          CameraTransition{film.playback.film_fit.approach_scale, viewport, app.clock->now()});
  give_film(*map, film);
}

// The editor's fields as filling it from `note` sets them.
PlaceEditorSnapshot place_editor_fields_of(const PlaceNote& note, const Gazetteer& index) {
  PlaceEditorSnapshot s;
  // Both coordinates or neither: a note that has just one of them leaves both fields empty, as
  // fill_place_editor does.
  if (note.lat && note.lon) {
    s.lat_input = coordinate_input_text(*note.lat);
    s.lon_input = coordinate_input_text(*note.lon);
  }
  s.region_input = note.region.value_or("");
  // Has to follow the same rule as fill_place_editor, the prevailing country for a note without
  // one included. If the two differed, the merge would take the difference for a change made on
  // disk.
  s.country_input = note.country ? *note.country : index.prevailing_country().value_or("");
  s.parish_input = note.parish.value_or("");
  s.county_input = note.county.value_or("");
  s.aliases = note.aliases;
  for (const HistoricalName& h : note.historical_names) s.historical_names.push_back(row_of(h));
  return s;
}

// The editor's fields merged with the note as it is on disk now: a field
// the user left as the editor was filled takes the note's value (another
// editor may have changed it since), a typed one keeps what was typed. A
// field changed both ways to different values is named in `both_ways`.
PlaceEditorSnapshot merge_place_fields(const PlaceEditorSnapshot& typed, const PlaceEditorSnapshot& filled,
                                       const PlaceEditorSnapshot& disk, std::vector<std::string>& both_ways) {
  // Starts from the typed fields, so a member missing from the list below would keep its typed
  // value and a change on disk to it would go unseen. A field added to the snapshot needs its line
  // here, in place_editor_fields_of and in set_place_editor_fields.
  PlaceEditorSnapshot merged = typed;
  // With region filled as "A": typed "A" and disk "B" give "B"; typed "C" and disk "A" give "C";
  // typed "C" and disk "B" keep "C" and name "region" in `both_ways`. The same new value on both
  // sides is no conflict.
  const auto field = [&](auto PlaceEditorSnapshot::* member, const char* key) {
    if (typed.*member == filled.*member) merged.*member = disk.*member;
    else if (disk.*member != filled.*member && disk.*member != typed.*member) both_ways.emplace_back(key);
  };
  field(&PlaceEditorSnapshot::lat_input, "lat");
  field(&PlaceEditorSnapshot::lon_input, "lon");
  field(&PlaceEditorSnapshot::region_input, "region");
  field(&PlaceEditorSnapshot::country_input, "country");
  field(&PlaceEditorSnapshot::parish_input, "parish");
  field(&PlaceEditorSnapshot::county_input, "county");
  // The two lists are compared whole, so different rows added on each side count as one field
  // changed both ways.
  field(&PlaceEditorSnapshot::aliases, "aliases");
  field(&PlaceEditorSnapshot::historical_names, "historical_names");
  return merged;
}

// Sets the merged fields and leaves the name, the record id, the return field and the baseline
// alone, so the editor stays open on the same record. The caller moves the baseline itself.
void set_place_editor_fields(PlaceEditorState& e, const PlaceEditorSnapshot& s) {
  e.lat_input = s.lat_input;
  e.lon_input = s.lon_input;
  e.region_input = s.region_input;
  e.country_input = s.country_input;
  e.parish_input = s.parish_input;
  e.county_input = s.county_input;
  e.aliases = s.aliases;
  e.historical_names = s.historical_names;
}

// A place's editor record, refilled: from its note when there is one, else
// from the index's coordinate of the text.
void fill_place_editor(App& app, std::string name, const std::optional<PlaceNote>& note) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  const Gazetteer& index = *ws->place_index;
  std::optional<std::pair<double, double>> point;
  // The index is asked only when there is no note at all: a note without a coordinate gives no
  // point, even if the index could place its name.
  if (note) {
    if (note->lat && note->lon) point = std::pair{*note->lat, *note->lon};
  } else if (auto id = index.resolve_text_to_id(name)) {
    if (const PlaceCoord* c = index.coord_for_id(*id)) point = std::pair{c->lat, c->lon};
  }
  PlaceEditorState& e = ws->places_panel.editor;
  e.editing = e.is_new = false;
  e.name_input.clear();
  // A note with an empty id is opened without a record id; a save then has to find it again by its
  // name.
  e.record_id = note && !note->id.empty() ? std::optional(note->id) : std::nullopt;
  e.picking_coord = false;
  e.return_field.reset();
  e.region_input = note ? note->region.value_or("") : "";
  e.parish_input = note ? note->parish.value_or("") : "";
  e.county_input = note ? note->county.value_or("") : "";
  e.historical_names.clear();
  if (note)
    for (const HistoricalName& h : note->historical_names) e.historical_names.push_back(row_of(h));
  e.aliases = note ? note->aliases : std::vector<std::string>{};
  e.country_input = note && note->country ? *note->country : index.prevailing_country().value_or("");
  e.candidates.reset();
  e.searching = false;
  e.record_name = std::move(name);
  ws->places_panel.place_search.clear();
  e.lat_input = point ? coordinate_input_text(point->first) : std::string();
  e.lon_input = point ? coordinate_input_text(point->second) : std::string();
  // Taken once every input has its filled value. A field set after this line would look like the
  // user's own typing to the next save.
  e.baseline = e.snapshot();
  e.refresh_offline_choices();
  if (point) fly_map_camera_to_place(app, point->first, point->second);
}

// Reads the notes from the vault rather than from the index, so the editor shows them as they are
// on disk. When no note answers to the text, the editor still opens on it, without a record id.
void open_place_editor_on_name(App& app, std::string text) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  auto note = find_place_note_for_text(text, read_place_notes(ws->vault_root), ws->place_index.get());
  fill_place_editor(app, std::move(text), note);
}

// Opens the editor for the text of a place field: on the note that fits the longest leading part
// of the text, or else on a new place named by the whole text. `field` is where the name goes once
// the place is saved.
void open_place_editor_for_text(App& app, const std::string& seed, std::optional<PlaceField> field) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  const std::vector<PlaceNote> notes = read_place_notes(ws->vault_root);
  std::vector<std::string> pieces;
  // Cuts at the commas and keeps blanks and empty pieces, so joining the first pieces with commas
  // gives back the beginning of the seed exactly. An empty seed still gives one empty piece, which
  // the loop below needs for pieces[0].
  for (std::size_t start = 0;;) {
    std::size_t comma = seed.find(',', start);
    pieces.push_back(seed.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Drops pieces from the right: "A, B, C" is tried first whole, then as "A, B", then as "A". The
  // first note whose name key matches wins, so a more exact name goes before a shorter one.
  for (std::size_t w = pieces.size(); w >= 1; --w) {
    std::string prefix = pieces[0];
    for (std::size_t i = 1; i < w; ++i) prefix += "," + pieces[i];
    const std::string key = place_name_key(prefix);
    // An empty key would match any note whose name also gives an empty key.
    if (key.empty()) continue;
    for (const PlaceNote& note : notes)
      if (place_name_key(note.name) == key) {
        fill_place_editor(app, note.name, note);
        // Both are set after the fill, which switches editing off and clears the return field.
        ws->places_panel.editor.editing = true;
        ws->places_panel.editor.return_field = std::move(field);
        return;
      }
  }
  PlaceEditorState& e = ws->places_panel.editor;
  std::string country, region;
  // The country and region remembered from an earlier save are offered together. Until there is
  // such a pair, the index's prevailing country stands in and the region stays empty.
  if (e.last_country_region) {
    std::tie(country, region) = *e.last_country_region;
  } else {
    country = ws->place_index->prevailing_country().value_or("");
  }
  // Empty but present: close_place_editor resets this name, so an absent one stands for a closed
  // editor, while a new place is open without a record yet.
  e.record_name = std::string();
  e.record_id.reset();
  e.editing = e.is_new = true;
  e.name_input = std::string(corvane::text::trim(seed));
  e.region_input = std::move(region);
  e.country_input = std::move(country);
  e.parish_input.clear();
  e.county_input.clear();
  e.aliases.clear();
  e.historical_names.clear();
  e.candidates.reset();
  e.lat_input.clear();
  e.lon_input.clear();
  e.picking_coord = e.searching = false;
  e.return_field = std::move(field);
  // The suggested country and region are part of the baseline, and its coordinates are empty, so
  // any coordinate entered from here on counts as changed when the place is saved.
  e.baseline = e.snapshot();
  e.refresh_offline_choices();
}

// Leaves the record id, the levels, the aliases and the return field as they were, since the next
// opening sets them all again. A caller that must forget the return field at once resets it
// itself, as cancel_place_edit does.
void close_place_editor(PlaceEditorState& e) {
  e.record_name.reset();
  e.lat_input.clear();
  e.lon_input.clear();
  e.name_input.clear();
  e.candidates.reset();
  e.editing = e.is_new = e.picking_coord = e.searching = false;
  e.baseline.reset();
}

void cancel_place_edit(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  PlaceEditorState& e = ws->places_panel.editor;
  // Cancelling the edit of an existing place reloads it, which drops the typed text and goes back
  // to showing the place. A new place, or one merely shown, has nothing to go back to and the
  // editor closes.
  if (e.record_name && e.editing && !e.is_new) {
    if (e.record_id)
      open_place_editor_by_id(app, *e.record_id);
    else
      open_place_editor_on_name(app, *e.record_name);
    return;
  }
  close_place_editor(e);
  e.return_field.reset();
}

// `held` must have been taken before the index was changed, and it covers the write to the vault
// as well. The place state is not touched here: each caller patches or rebuilds it afterwards.
// `left_keys` names entries taken out of the index.
void after_place_index_change(App& app, const PassLock& held, const std::set<std::string>& left_keys = {}) {
  app.refresh_quality_audit();
  app.recompute_query_panes();
  persist_place_index(app, held, left_keys);
}

void set_manual_place_coord(App& app, const std::string& place, double lat, double lon) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  // Refused, the editor keeps the coordinate typed into its fields.
  std::optional<PassLock> held = take_place_index_lock(app);
  if (!held) return;
  PlaceCoord coord;
  coord.lat = lat;
  coord.lon = lon;
  coord.source = CoordSource::Manual;
  // The entry the name is filed under, or the one the change adds.
  const std::string name_key = place_name_key(place);
  // The revision is read before places_mut, because the patch at the end is handed the state as it
  // stood before the change.
  const Revision place_revision_before = ws->place_revision;
  const std::string* before = ws->place_index->first_id_for_key(name_key);
  std::optional<PlaceEntryChange> change;
  // Noted while `before` still points into the unchanged index. The comparison below uses the
  // noted key, not that pointer, which the change may have left dangling.
  if (before) change = place_entry_change(*ws->place_index, *before);
  Gazetteer& index = app.places_mut();
  index.set_coord_for_name(place, coord);
  // If the name is still filed first under the noted key, that record stands. If it had no entry,
  // or now leads to another key, a record for the key found now takes its place. If there is no
  // entry before or after, `change` stays empty and the place state is rebuilt whole.
  if (const std::string* after = index.first_id_for_key(name_key); after && (!change || change->key != *after))
    change = PlaceEntryChange{*after, {}, false};
  after_place_index_change(app, *held);
  PlaceEditorState& e = ws->places_panel.editor;
  // Ends the picking and shows the coordinate just set. The baseline is not moved, so a later save
  // still counts a coordinate that differs from it as changed.
  e.picking_coord = false;
  e.lat_input = coordinate_input_text(lat);
  e.lon_input = coordinate_input_text(lon);
  if (change)
    patch_or_rebuild_place_state(app, std::span(&*change, 1), place_revision_before);
  else
    app.rebuild_place_state();
  app.set_status(StatusLine::ordinary(lookup_text_with_args("status.coord_set", {{"place", place}})));
}

// The backup before a bulk change; false (nothing changed, the error shown)
// when it cannot be written.
bool backup_before_place_change(App& app) {
  // Needs an open workspace, which both callers have checked before they take the lock.
  VaultWorkspace* ws = app.workspace();
  Status saved = write_places_backup(*ws->place_index, ws->vault_root);
  if (saved) return true;
  show_error(app, lookup_text_with_args("status.place_write_failed", {{"err", saved.error().message}}));
  return false;
}

// Every placed or fetched coordinate goes; a place note keeps its entry
// (text, aliases and all), only its coordinate removed.
void clear_place_coordinates(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  std::optional<PassLock> held = take_place_index_lock(app);
  // The order matters: the backup is written under the lock, so it holds the index just as the
  // change finds it, and without a backup nothing is changed.
  if (!held || !backup_before_place_change(app)) return;
  Gazetteer& index = app.places_mut();
  std::uint64_t cleared = 0;
  std::vector<std::string> gone;
  for (auto& [key, entry] : index.entries) {
    // Coordinates from any other source stay and are not counted in the status line.
    if (!entry.coord || (entry.coord->source != CoordSource::Manual && entry.coord->source != CoordSource::Online))
      continue;
    ++cleared;
    // Entries that go entirely are collected first and removed after the loop, since removing one
    // here would invalidate the iterator the loop stands on.
    if (is_place_note_id(key))
      entry.coord.reset();
    else
      gone.push_back(key);
  }
  for (const std::string& key : gone) index.remove_entry(key);
  index.reindex();
  after_place_index_change(app, *held);
  close_place_editor(ws->places_panel.editor);
  // No single entry changes were noted above, so there is nothing to patch from and the state is
  // rebuilt whole.
  app.rebuild_place_state();
  app.set_status(StatusLine::ordinary(
      lookup_text_with_args("status.coords_cleared_bulk", {{"n", fmt::format("{}", cleared)}})));
}

void delete_place(App& app, const std::string& text) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  std::optional<PassLock> held = take_place_index_lock(app);
  if (!held || !backup_before_place_change(app)) return;
  const Revision place_revision_before = ws->place_revision;
  std::vector<PlaceEntryChange> changes;
  // At most one entry goes: the first filed under the name's key. The change record keeps its own
  // copy of the key, so `id` is not needed once the index changes.
  if (const std::string* id = ws->place_index->first_id_for_key(place_name_key(text)))
    changes.push_back(place_entry_change(*ws->place_index, *id));
  Gazetteer& index = app.places_mut();
  // Tells the write to the vault which entries were taken out, as the index itself no longer shows
  // them.
  std::set<std::string> left;
  for (const PlaceEntryChange& change : changes) {
    index.remove_entry(change.key);
    index.reindex();
    left.insert(change.key);
  }
  after_place_index_change(app, *held, left);
  close_place_editor(ws->places_panel.editor);
  patch_or_rebuild_place_state(app, changes, place_revision_before);
  app.set_status(StatusLine::ordinary(lookup_text("status.place_deleted")));
}

// Each trimmed alias once, the first written form of a name winning.
std::vector<std::string> aliases_from_rows(const std::vector<std::string>& rows) {
  std::vector<std::string> kept;
  std::set<std::string> lowered;
  for (const std::string& row : rows) {
    std::string trimmed(corvane::text::trim(row));
    // The lower-case form serves only for the comparison: the rows "Aby", " aby " and "" give the
    // one alias "Aby". A blank row is dropped before it reaches the set.
    if (trimmed.empty() || !lowered.insert(corvane::text::to_lower(trimmed)).second) continue;
    kept.push_back(std::move(trimmed));
  }
  return kept;
}

std::optional<std::int32_t> year_of_row(std::string_view text) {
  std::string_view t = corvane::text::trim(text);
  // from_chars accepts a minus sign but no plus, so "+1850" has to lose its plus to be read as
  // 1850.
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // Both checks are needed: a number too large for 32 bits comes back as an error, while "1850s"
  // is read as 1850 without one and only the end position shows that text was left over.
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

// A row without a name is dropped together with its years; a row with a name stays, and a year
// that cannot be read becomes no year.
std::vector<HistoricalName> historical_names_from_rows(const std::vector<HistoricalNameRow>& rows) {
  std::vector<HistoricalName> out;
  for (const HistoricalNameRow& row : rows) {
    std::string name(corvane::text::trim(row.name));
    if (name.empty()) continue;
    out.push_back({std::move(name), year_of_row(row.from), year_of_row(row.to)});
  }
  return out;
}

// A blank field becomes an absent value, the reverse of how the editor's fields are filled, so an
// absent level does not turn into an empty one by being saved.
std::optional<std::string> trimmed_level_text(const std::string& text) {
  std::string_view t = corvane::text::trim(text);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

// The editor's fields into the place note (a new one for a new place),
// written at once; the editor is then reopened on the saved note.
void save_place_details(App& app, const std::string& message_name, const std::filesystem::path& root) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  PlaceEditorState& e = ws->places_panel.editor;
  // A new place is named by its input field. For an existing one that field was cleared by the
  // fill, so the name comes from the message.
  const std::string name = e.is_new ? std::string(corvane::text::trim(e.name_input)) : message_name;
  if (name.empty()) return;
  const std::vector<std::string> aliases = aliases_from_rows(e.aliases);
  // An alias that another placed place answers to would hide it on the map.
  const Gazetteer& index = *ws->place_index;
  const auto name_id = index.resolve_text_to_id(name);
  for (const std::string& alias : aliases) {
    auto alias_id = index.resolve_text_to_id(alias);
    // An alias that leads nowhere, or to the same entry as the name itself, hides nothing. Neither
    // does one whose entry has no coordinate, as the next check allows.
    if (!alias_id || alias_id == name_id || index.entries.empty()) continue;
    auto entry = index.entries.find(*alias_id);
    if (entry == index.entries.end() || !entry->second.coord) continue;
    show_error(app, lookup_text_with_args("status.alias_shadow", {{"name", alias}}));
    return;
  }
  const std::optional<std::string> id = e.is_new ? std::nullopt : e.record_id;
  if (place_name_key(name).empty()) return;
  // Every note is read only when a note must be found by its name or a new
  // id chosen; a note by id is the one file the index names for it.
  std::optional<std::vector<ScannedPlaceNote>> all_scanned;
  std::optional<std::vector<PlaceNote>> all_notes;
  auto scanned = [&]() -> const std::vector<ScannedPlaceNote>& {
    if (!all_scanned) all_scanned = scan_place_notes(root);
    return *all_scanned;
  };
  auto notes = [&]() -> const std::vector<PlaceNote>& {
    if (!all_notes) {
      all_notes.emplace();
      all_notes->reserve(scanned().size());
      for (const ScannedPlaceNote& s : scanned()) all_notes->push_back(s.note);
    }
    return *all_notes;
  };
  // An existing note is written back into the file it was read from, whatever
  // its name; a new one takes "Places/<id>.md" only when no file is there.
  std::optional<PlaceNote> existing;
  std::string rel;
  if (!e.is_new) {
    if (id) {
      if (auto found = find_place_note_file_by_id(*ws->place_index, root, *id)) {
        rel = std::move(found->relative_path);
        existing = std::move(found->note);
      }
    } else if ((existing = find_place_note_for_text(name, notes(), ws->place_index.get()))) {
      // The search by name gives the note without its file, so the file is found by comparing
      // whole notes. Both lists come from one scan of the vault, which is what makes the
      // comparison work.
      for (const ScannedPlaceNote& s : scanned())
        if (s.note == *existing) {
          rel = s.relative_path;
          break;
        }
    }
  }
  if (!e.is_new && existing && e.baseline && e.snapshot() == *e.baseline) {
    // Nothing typed: nothing to write, also when the note changed on disk
    // meanwhile; the editor shows the note as it is now.
    app.set_status(StatusLine::ordinary(lookup_text("msg.nothing_to_save")));
    // Has to come before the refill, which clears the return field. The field that opened the
    // editor gets its place name even though nothing was written.
    if (e.return_field) app.set_edited_place(*e.return_field, name);
    const PlaceNote now = std::move(*existing);
    fill_place_editor(app, now.name, now);
    return;
  }
  // Held to the note's write: the index takes the note in memory first.
  std::optional<PassLock> held = take_place_index_lock(app);
  if (!held) return;
  // The note may have changed on disk since the editor was filled: only
  // what the user changed is written over it.
  PlaceEditorSnapshot fields = e.snapshot();
  // A new place, or one that had no note, has nothing on disk to merge with, so its fields are
  // taken as typed.
  if (existing && e.baseline) {
    const PlaceEditorSnapshot disk = place_editor_fields_of(*existing, *ws->place_index);
    std::vector<std::string> both_ways;
    fields = merge_place_fields(fields, *e.baseline, disk, both_ways);
    if (!both_ways.empty()) {
      // Refused, and the editor moved onto the note as it is: the user
      // decides each field changed both ways before saving again.
      set_place_editor_fields(e, fields);
      // With the disk's values as the baseline, saving again settles the conflict: filled "A",
      // typed "C" and disk "B" are refused once, then the baseline is "B", only the typed side
      // differs, and "C" is written.
      e.baseline = disk;
      show_error(app, lookup_text_with_args("edit.changed_both_ways",
                                            {{"fields", fmt::format("{}", fmt::join(both_ways, ", "))}}));
      return;
    }
  }
  const bool coords_typed = !e.baseline || fields.lat_input != e.baseline->lat_input ||
                            fields.lon_input != e.baseline->lon_input;
  const auto merged_lat = parse_coordinate_text(fields.lat_input, 90);
  const auto merged_lon = parse_coordinate_text(fields.lon_input, 180);
  // The coordinate is written when both texts parse within their limits and at least one differs
  // from the baseline. Otherwise the note keeps the one it has, so emptying the fields does not
  // remove it.
  const bool write_coords = merged_lat && merged_lon && coords_typed;
  // Starts from the note as it is on disk, so whatever the editor has no field for, such as other
  // custom fields, is kept.
  PlaceNote record = existing.value_or(PlaceNote{});
  if (record.id.empty()) {
    // The highest number among the notes' ids goes to the counter as its floor. If the counter
    // gives no number, the next one after the floor is used: notes L3 and L7 make the floor 7 and
    // the id L8. An existing note without an id gets one here too.
    std::uint64_t floor = 0;
    for (const PlaceNote& note : notes())
      if (auto n = parse_id_number('L', note.id)) floor = std::max(floor, *n);
    auto number = bump_id_counter(root, IdKind::Place, floor);
    record.id = fmt::format("L{}", number ? *number : floor + 1);
  }
  record.name = std::string(corvane::text::trim(name));
  record.aliases = aliases_from_rows(fields.aliases);
  record.historical_names = historical_names_from_rows(fields.historical_names);
  record.region = trimmed_level_text(fields.region_input);
  record.country = trimmed_level_text(fields.country_input);
  record.parish = trimmed_level_text(fields.parish_input);
  record.county = trimmed_level_text(fields.county_input);
  // An existing note keeps its source unless a coordinate is written below.
  if (!existing) record.source = CoordSource::Manual;
  if (write_coords) {
    record.lat = *merged_lat;
    record.lon = *merged_lon;
    record.source = CoordSource::Manual;
    // These two fields go along with the coordinate that is being replaced; a save that leaves the
    // coordinate alone keeps them.
    record.custom_fields.erase("within");
    record.custom_fields.erase("on_map");
  }
  // The entry as filed before: the state is patched for what it was and is.
  const Revision place_revision_before = ws->place_revision;
  const PlaceEntryChange change = place_entry_change(*ws->place_index, record.id);
  std::optional<std::string> old_name_key;
  // The old name's key is worked out before add_place_note changes the entry, because the renaming
  // step below needs it.
  if (auto old = ws->place_index->entries.find(record.id); old != ws->place_index->entries.end())
    old_name_key = place_name_key(old->second.raw_first_seen);
  Gazetteer& index_out = app.places_mut();
  index_out.add_place_note(record);
  // A renamed place leaves the list of its old name.
  if (old_name_key && *old_name_key != place_name_key(record.name)) index_out.unfile_name(*old_name_key, record.id);
  // The note is found where it is written: the file it was read from (the
  // first of its id, as a scan would find it), or a new note's own.
  const std::string file = rel.empty() ? new_place_note_rel_path(record) : rel;
  index_out.note_paths.insert_or_assign(record.id, file);
  // The same refresh as in after_place_index_change, but without persist_place_index: this save
  // writes the one note's file itself, in the session below.
  app.refresh_quality_audit();
  app.recompute_query_panes();
  VaultWriteSession session = begin_vault_write(root);
  // An existing file is written without a check against its loaded state, as what changed on disk
  // was merged above. A new note states that no file is expected there.
  Status written = note_write_report_error(write_note_batch_places(
      session, record, rel.empty() ? LoadedNoteState::absent() : LoadedNoteState::unchecked(), file));
  end_vault_write(std::move(session));
  patch_or_rebuild_place_state(app, std::span(&change, 1), place_revision_before);
  // Set first, so that a failed write replaces it with its error on the next line.
  app.set_status(StatusLine::ordinary(lookup_text_with_args("status.place_saved", {{"place", record.name}})));
  if (auto failed = report_note_write_error(record.name, written)) app.set_status(std::move(*failed));
  if (e.return_field) app.set_edited_place(*e.return_field, name);
  // Filling from the saved record also takes a new baseline, so the next save compares with what
  // was just saved.
  fill_place_editor(app, record.name, record);
  const std::string country = record.country.value_or(""), region = record.region.value_or("");
  // Offered by open_place_editor_for_text for the next new place. A place with neither country nor
  // region leaves the remembered pair as it was.
  if (!country.empty() || !region.empty()) ws->places_panel.editor.last_country_region = std::pair{country, region};
}

// The web search of the editor's place: its candidates come back in
// MapCandidates (an empty list when the job did not complete).
tk::Task start_place_candidate_search(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  PlaceEditorState& e = ws->places_panel.editor;
  std::string query = e.is_new ? e.name_input : e.record_name.value_or("");
  // `searching` holds back a second search until MapCandidates clears it. That is why a failed job
  // must answer too, with an empty list: without an answer the search would stay blocked until the
  // editor is filled anew or closed.
  if (corvane::text::is_blank(query) || e.searching) return {};
  e.searching = true;
  app.replace_status(StatusLine::ordinary(lookup_text("status.searching_place")));
  using Candidates = std::vector<PlaceCandidate>;
  // The query and the levels are captured by value, because the editor can be changed or closed
  // while the job runs.
  return spawn_job(
      [query = std::move(query), region = e.region_input, country = e.country_input, lang = e.geocode_lang] {
        return web_geocode_search(query, region, country, lang);
      },
      [](Candidates found) { return m::MapCandidates{std::make_shared<const Candidates>(std::move(found))}; },
      [](std::string) { return m::MapCandidates{std::make_shared<const Candidates>()}; });
}

void pick_place_candidate(PlaceEditorState& e, std::size_t index) {
  if (!e.candidates || index >= e.candidates->size()) return;
  const PlaceCandidate& c = (*e.candidates)[index];
  // Five decimals are about a metre on the ground in latitude.
  e.lat_input = fmt::format("{:.5f}", c.lat);
  e.lon_input = fmt::format("{:.5f}", c.lon);
  // A candidate fills the region and the country only where they are blank, so what the user typed
  // is not replaced.
  if (corvane::text::is_blank(e.region_input) && c.region) e.region_input = *c.region;
  if (c.country && corvane::text::is_blank(e.country_input))
    e.set_country(*c.country);
  else
    e.refresh_offline_choices();
}

// A suggested name picked: the name, and with one pack place of that name
// in the region that fits the county best, its coordinate and other names.
void pick_place_name(PlaceEditorState& e, std::string name) {
  // Whatever is missing on the way (no pack, no single country, an unknown region, no clear
  // winner) leads to the end of the function, where the name alone is set.
  if (const std::shared_ptr<const PlacePack> pack = installed_place_pack()) {
    const AdminNameTable& table = effective_admin_names(pack);
    const std::optional<std::string_view> code = single_country_code(table, e.country_input);
    const std::optional<std::string_view> admin1 = code ? table.admin1_code(*code, e.region_input) : std::nullopt;
    if (code && admin1) {
      std::vector<PackPlace> rows = pack->search_name(name);
      // Keeps the rows of the chosen country and region, so a place of the same name elsewhere
      // cannot win.
      std::erase_if(rows, [&](const PackPlace& row) {
        return !places_detail::same_code(row.country, *code) || !places_detail::same_code(row.admin1, *admin1);
      });
      PlaceQuery query;
      query.name = std::string(corvane::text::trim(name));
      if (!corvane::text::is_blank(e.county_input)) query.hierarchy.county = std::string(corvane::text::trim(e.county_input));
      const std::vector<RankedCandidate> ranked = rank_pack_candidates(rows, query, table);
      const PackPlace* winner = nullptr;
      // A winner must be clear: a lone candidate, or a first one with strictly more points than
      // the second. Points of 12 and 9 pick the first; 12 and 12 pick none, and the coordinate and
      // aliases stay as they were.
      if (ranked.size() == 1 || (ranked.size() >= 2 && ranked[0].score.points > ranked[1].score.points))
        winner = ranked[0].place;
      if (winner) {
        e.lat_input = fmt::format("{:.5f}", winner->lat);
        e.lon_input = fmt::format("{:.5f}", winner->lon);
        for (const std::string& alt : winner->alt_names) {
          // The check runs against the growing list, so a name that occurs twice among the pack's
          // other names is added once.
          const bool known = std::any_of(e.aliases.begin(), e.aliases.end(), [&](const std::string& alias) {
            return places_detail::same_code(corvane::text::trim(alias), alt);
          });
          if (!known) e.aliases.push_back(alt);
        }
      }
    }
  }
  // Moved last, since the pack search and the query above still read the name.
  e.name_input = std::move(name);
  e.refresh_offline_choices();
}

// Runs the change at once, before returning, so the callers' lambdas may hold references to the
// message. Without an open vault nothing runs, but the empty task still marks the message as
// handled.
template <class F>
std::optional<tk::Task> with_editor(App& app, F&& change) {
  if (VaultWorkspace* ws = app.workspace()) change(ws->places_panel.editor);
  return tk::Task{};
}

}  // namespace

// When no note has this id, the editor keeps what it showed.
void open_place_editor_by_id(App& app, const std::string& id) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  // `id` may refer to the editor's own record id, as it does from cancel_place_edit, and the fill
  // overwrites that. It must not be read after the fill.
  if (auto note = find_place_note_by_id(*ws->place_index, ws->vault_root, id)) {
    std::string name = note->name;
    fill_place_editor(app, std::move(name), note);
  }
}

// Gives a task, often an empty one, for each message it handles and none for any other. Several
// cases move values out of the message, so it is spent once a task comes back.
std::optional<tk::Task> map_place_arm(App& app, Message& message) {
  VaultWorkspace* ws = app.workspace();
  PlacesPanelState* panel = ws ? &ws->places_panel : nullptr;
  if (auto* m = message.get_if<m::MapPlaceFilter>()) {
    if (panel) panel->place_filter = m->v0;
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::MapPlaceSearch>()) {
    if (panel) panel->place_search = std::move(m->v0);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::MapPlaceListScroll>()) {
    if (panel) {
      panel->list_scroll = m->v0;
      // Raised with each request, so a second scroll to the same position can be told from the
      // first.
      ++panel->list_scroll_serial;
    }
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::MapSelectPlaceRecord>()) {
    open_place_editor_by_id(app, m->v0);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::ShowPlaceRecord>()) {
    if (!ws) return tk::Task{};
    open_place_editor_by_id(app, m->v0);
    open_places_panel(app);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::MapSelectUnresolved>()) {
    open_place_editor_on_name(app, std::move(m->v0));
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::MapEditPlace>()) {
    if (!ws) return tk::Task{};
    open_place_editor_on_name(app, std::move(m->v0));
    open_places_panel(app);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::OpenPlaceEditor>()) {
    if (!ws) return tk::Task{};
    open_place_editor_for_text(app, m->seed, std::move(m->field));
    open_places_panel(app);
    return tk::Task{};
  }
  if (message.get_if<m::MapEditSelectedPlace>()) return with_editor(app, [](PlaceEditorState& e) { e.editing = true; });
  if (auto* m = message.get_if<m::MapPickCoord>())
    return with_editor(app, [v = m->v0](PlaceEditorState& e) { e.picking_coord = v; });
  if (auto* m = message.get_if<m::MapManualLat>())
    return with_editor(app, [&](PlaceEditorState& e) { e.lat_input = std::move(m->v0); });
  if (auto* m = message.get_if<m::MapManualLon>())
    return with_editor(app, [&](PlaceEditorState& e) { e.lon_input = std::move(m->v0); });
  if (auto* m = message.get_if<m::MapPlaceName>())
    return with_editor(app, [&](PlaceEditorState& e) {
      e.name_input = std::move(m->v0);
      e.refresh_offline_choices();
    });
  if (auto* m = message.get_if<m::MapPlaceNamePicked>())
    return with_editor(app, [&](PlaceEditorState& e) { pick_place_name(e, std::move(m->v0)); });
  if (auto* m = message.get_if<m::MapPlaceRegion>())
    return with_editor(app, [&](PlaceEditorState& e) {
      e.region_input = std::move(m->v0);
      e.refresh_offline_choices();
    });
  if (auto* m = message.get_if<m::MapPlaceCountry>())
    return with_editor(app, [&](PlaceEditorState& e) { e.set_country(std::move(m->v0)); });
  if (auto* m = message.get_if<m::MapPlaceParish>())
    return with_editor(app, [&](PlaceEditorState& e) { e.parish_input = std::move(m->v0); });
  if (auto* m = message.get_if<m::MapPlaceCounty>())
    return with_editor(app, [&](PlaceEditorState& e) { e.county_input = std::move(m->v0); });
  if (auto* m = message.get_if<m::MapGeocodeLang>())
    return with_editor(app, [&](PlaceEditorState& e) { e.geocode_lang = std::move(m->v0); });
  if (message.get_if<m::MapAliasAdd>()) return with_editor(app, [](PlaceEditorState& e) { e.aliases.emplace_back(); });
  if (auto* m = message.get_if<m::MapAliasEdit>())
    return with_editor(app, [&](PlaceEditorState& e) {
      // An index past the end, as from a row removed in the meantime, is ignored; the other row
      // messages below do the same.
      if (m->v0 < e.aliases.size()) e.aliases[m->v0] = std::move(m->v1);
    });
  if (auto* m = message.get_if<m::MapAliasRemove>())
    return with_editor(app, [&](PlaceEditorState& e) {
      if (m->v0 < e.aliases.size()) e.aliases.erase(e.aliases.begin() + static_cast<std::ptrdiff_t>(m->v0));
    });
  if (message.get_if<m::MapHistNameAdd>())
    return with_editor(app, [](PlaceEditorState& e) { e.historical_names.emplace_back(); });
  if (auto* m = message.get_if<m::MapHistNameEdit>())
    return with_editor(app, [&](PlaceEditorState& e) {
      if (m->v0 >= e.historical_names.size()) return;
      HistoricalNameRow& row = e.historical_names[m->v0];
      (m->v1 == HistNameField::Name ? row.name : m->v1 == HistNameField::From ? row.from : row.to) = std::move(m->v2);
    });
  if (auto* m = message.get_if<m::MapHistNameRemove>())
    return with_editor(app, [&](PlaceEditorState& e) {
      if (m->v0 < e.historical_names.size())
        e.historical_names.erase(e.historical_names.begin() + static_cast<std::ptrdiff_t>(m->v0));
    });
  if (auto* m = message.get_if<m::MapSavePlaceDetails>()) {
    if (!ws) return tk::Task{};
    // While a migration is pending there is a task here in place of the vault's path. It is
    // returned and nothing is saved.
    RootOrTask root = vault_root_unless_migration_pending(app);
    if (auto* task = std::get_if<tk::Task>(&root)) return std::move(*task);
    save_place_details(app, m->v0, std::get<std::filesystem::path>(root));
    return tk::Task{};
  }
  if (message.get_if<m::MapSearchPlace>()) return start_place_candidate_search(app);
  if (auto* m = message.get_if<m::MapCandidates>())
    return with_editor(app, [&](PlaceEditorState& e) {
      // A missing list is stored as an empty one, which stays distinct from the reset state of an
      // editor that has had no search answer.
      e.candidates = m->v0 ? *m->v0 : std::vector<PlaceCandidate>{};
      e.searching = false;
    });
  if (auto* m = message.get_if<m::MapCandidatePick>())
    return with_editor(app, [&](PlaceEditorState& e) { pick_place_candidate(e, m->v0); });
  if (message.get_if<m::MapCancelManual>()) {
    cancel_place_edit(app);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::SetManualCoord>()) {
    set_manual_place_coord(app, m->place, m->lat, m->lon);
    return tk::Task{};
  }
  if (message.get_if<m::MapClearAdded>()) {
    if (!ws) return tk::Task{};
    // Nothing is cleared yet: the question carries the confirmed message, and the clearing happens
    // when that one arrives.
    return app.open_confirm_overlay(lookup_text("confirm.clear_coords_title"),
                                    lookup_text("confirm.clear_coords_body"),
                                    m::MapClearAddedConfirmed{});
  }
  if (message.get_if<m::MapClearAddedConfirmed>()) {
    clear_place_coordinates(app);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::MapRemovePlace>()) {
    if (!ws) return tk::Task{};
    // Copied, because the same call also moves the name into the confirmed message, and the order
    // in which arguments are evaluated is not fixed.
    std::string name = m->v0;
    return app.confirm_delete_named(lookup_text("map.delete_place"), "msg.delete_confirm_place", std::move(name),
                                    m::MapRemovePlaceConfirmed{std::move(m->v0)});
  }
  if (auto* m = message.get_if<m::MapRemovePlaceConfirmed>()) {
    delete_place(app, m->v0);
    return tk::Task{};
  }
  return std::nullopt;
}

}  // namespace corvane::ui
