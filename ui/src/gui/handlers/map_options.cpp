/*
 * Applies the side panel's messages to the map in the main tab. map_options_arm first tries what
 * can also be handled without a map (density, look, cinema, locator), then offers the message to
 * filter_change, film_switch and display_switch until one takes it. Filter changes rebuild the
 * geometry or lay the moment out again, film changes restart the playback, and display changes
 * clear the cached drawing. A preset is replayed as ordinary messages through App::update, and a
 * shared flag holds back sync_map_film_settings until its steps are through.
 */
#include "gui/handlers/map_options.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "config/settings_file.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/screens/map.hpp"
#include "gui/app/screens/map_film_settings.hpp"
#include "gui/app/status.hpp"
#include "gui/handlers/map_playback.hpp"
#include "gui/handlers/map_screen.hpp"
#include "gui/kit/search.hpp"
#include "gui/views/map/geometry.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/playback/film.hpp"
#include "gui/views/map/playback/seek.hpp"
#include "gui/views/map/selection.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

// The map the main tab shows, with a vault open.
MapScreen* options_map(App& app) {
  VaultWorkspace* ws = app.workspace();
  return ws ? ws->main_tab.as<MapScreen>() : nullptr;
}

// The drawing only.
void clear_map_drawing(MapScreen& map) { map.cache.clear(); }

// The moment laid out again from the geometry held, with the filter
// record's groups, generations, deceased and points; a film's run is kept
// only while it fits.
void relayout_map_now(MapScreen& map) {
  // A map with a film is laid out by the film's own function; the plain path below has no run to
  // hand on, so it must not be reached then.
  if (map.film) {
    relayout_film_map(map, *map.film);
    return;
  }
  // Null until the geometry job has delivered a result.
  const MapGeometry* geometry = map.geometry_job.result ? map.geometry_job.result->get() : nullptr;
  std::optional<RouteRun> no_run;
  relayout_map_view(film_layout_request(map), geometry, map.layout, no_run);
}

// After a change of the filter record: the geometry is built again when
// what it is built from changed (its arrival lays the moment out);
// otherwise the moment is laid out again now.
void relayout_after_filter_change(MapScreen& map) {
  MapSelection now = map_filter_snapshot(map.filters);
  // A map without a selection is compared with an empty one, so a filter record that filters
  // nothing does not count as a change.
  const MapSelection before = map.selection ? *map.selection : MapSelection{};
  if (now != before) {
    // A fresh shared value rather than a write into the old one: whoever still holds the previous
    // selection goes on reading it unchanged.
    map.selection = std::make_shared<const MapSelection>(std::move(now));
    map.geometry_stale = true;
  } else {
    relayout_map_now(map);
  }
  map.relayout = true;
  map.cache.clear();
}

// The focus person and everyone within `generations` family steps of them:
// each step reaches a member's parents, children and partners.
std::set<std::string> compute_family_rings(const FamilyTree& tree, const std::string& focus, std::uint8_t generations) {
  // A breadth-first walk. The set is both the answer and the record of who was already queued, so
  // loops in the tree come to an end. Zero generations give the focus person alone, who is in the
  // set even if the tree does not know them. One gives parents, partners and children as well;
  // siblings need two, because they are reached through a parent's own families.
  std::set<std::string> ring{focus};
  std::vector<std::string> frontier{focus}, next;
  for (std::uint8_t step = 0; step < generations && !frontier.empty(); ++step) {
    next.clear();
    auto reach = [&](const std::optional<std::string>& id) {
      // The insert comes last and tells whether the id is new, so only people the tree holds, seen
      // for the first time, go into the next step.
      if (id && tree.persons.contains(*id) && ring.insert(*id).second) next.push_back(*id);
    };
    for (const std::string& id : frontier) {
      auto person = tree.persons.find(id);
      if (person == tree.persons.end()) continue;
      for (const std::string& family_id : person->second.families_as_child)
        if (auto f = tree.families.find(family_id); f != tree.families.end()) {
          reach(f->second.partner1);
          reach(f->second.partner2);
        }
      for (const std::string& family_id : person->second.families_as_spouse)
        if (auto f = tree.families.find(family_id); f != tree.families.end()) {
          reach(f->second.partner1);
          reach(f->second.partner2);
          for (const std::string& child : f->second.children) reach(child);
        }
    }
    std::swap(frontier, next);
  }
  return ring;
}

// Set while a preset's steps run through the update, on the GUI thread:
// the film settings they change are written once, after the last step.
bool preset_steps_running = false;

// Blank filter text means no filter, not a search for an empty name.
std::optional<std::string> trimmed_or_none(std::string_view text) {
  const std::string_view t = corvane::text::trim(text);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

// A count typed in a density field: "+12" reads 12; anything else that is
// not all digits reads as nothing.
std::optional<std::uint64_t> typed_count(std::string_view text) {
  std::string_view t = corvane::text::trim(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t n = 0;
  // from_chars stops at the first character that is not a digit without calling it an error, so
  // the end check is what turns "12a" away. The error code covers empty digits, as in "-5" or
  // "++5", and numbers too large for 64 bits.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
  return n;
}

// The text is kept as typed while the limit behind it is clamped: typing 5 as the label limit
// leaves "5" in the field and saves 10. Text that is no count changes the field only, so the last
// good limit stays in force while someone is typing.
void set_map_density(App& app, const DensityField& field) {
  if (const auto* f = std::get_if<density_field::LabelLimit>(&field)) {
    app.map_label_limit_input = f->v0;
    if (auto n = typed_count(f->v0)) {
      app.map_label_limit = std::clamp<std::uint64_t>(*n, 10, 2000);
      report_settings_save(app, update_app_config([&](AppConfig& c) { c.map_label_limit = app.map_label_limit; }));
    }
  } else if (const auto* f = std::get_if<density_field::ClusterAbove>(&field)) {
    app.map_cluster_above_input = f->v0;
    if (auto n = typed_count(f->v0)) {
      app.map_cluster_above = std::clamp<std::uint64_t>(*n, 100, 50000);
      report_settings_save(app, update_app_config([&](AppConfig& c) { c.map_cluster_above = app.map_cluster_above; }));
    }
  } else if (const auto* f = std::get_if<density_field::Recent>(&field)) {
    const bool life = f->v0 == MapMode::LifeStory;
    (life ? app.map_recent_labels_life_input : app.map_recent_labels_input) = f->v1;
    // Three outcomes: blank text switches the limit off and saves none, a count is clamped to 1 to
    // 500 and switches it on, and unreadable text returns before the switch or the setting is
    // touched. Switching off leaves the App's last number as it was.
    std::optional<std::uint64_t> limit;
    if (!corvane::text::trim(f->v1).empty()) {
      limit = typed_count(f->v1);
      if (!limit) return;  // kept as typed, nothing saved
      limit = std::clamp<std::uint64_t>(*limit, 1, 500);
    }
    (life ? app.map_recent_labels_life_on : app.map_recent_labels_on) = limit.has_value();
    if (limit) (life ? app.map_recent_labels_life : app.map_recent_labels) = *limit;
    report_settings_save(app, update_app_config([&](AppConfig& c) { (life ? c.map_recent_labels_life : c.map_recent_labels) = limit; }));
  }
  if (MapScreen* map = options_map(app)) clear_map_drawing(*map);
}

// The locator's matches among the people drawn, at most 200, best first.
std::vector<MapLocateMatch> locate_matches_of(const MapLayout* layout, std::string_view typed) {
  std::vector<MapLocateMatch> out;
  if (!layout || corvane::text::trim(typed).empty()) return out;
  std::vector<std::string> labels;
  labels.reserve(layout->locate_entries.size());
  for (const LocateEntry& e : layout->locate_entries) labels.push_back(e.label);
  for (const RankedMatch& m : rank_search_matches(typed, labels)) {
    if (out.size() == 200) break;
    // The ranked match points at a string inside `labels`, so its distance from the start is the
    // index of the entry; two people with the same label still lead to their own ids. This holds
    // only while `labels` is neither changed nor resized after the ranking.
    const auto i = static_cast<std::size_t>(m.label - labels.data());
    out.push_back({layout->locate_entries[i].person_id, layout->locate_entries[i].label});
  }
  return out;
}

void set_map_look(App& app, const LookChange& change) {
  // One lambda picks the flag in a map's look and in the config's look, so both places change the
  // same switch.
  auto flag = [&](corvane::MapLook& look) -> bool& { return look_switch_flag(look, change.look_switch); };

  // A look switch reaches every map tab of the vault, the extra ones too, not just the main tab.
  // Without a vault only the setting is written.
  if (VaultWorkspace* ws = app.workspace()) {
    auto apply = [&](ViewTab& tab) {
      if (MapScreen* map = tab.as<MapScreen>()) {
        flag(map->view.look) = change.on;
        clear_map_drawing(*map);
      }
    };
    apply(ws->main_tab);
    for (ViewTab& tab : ws->extra_tabs) apply(tab);
  }
  report_settings_save(app, update_app_config([&](AppConfig& c) { flag(c.map_look) = change.on; }));
}

// Clamps first, then rounds to the nearest step: with 100 to 300 in steps of 50, 130 becomes 150
// and 400 becomes 300. Both bounds must be multiples of the step, or the rounding could leave the
// range. The double keeps the division from cutting the fraction off before lround sees it.
std::uint16_t stepped(std::uint16_t value, std::uint16_t low, std::uint16_t high, std::uint16_t step) {
  const double clamped = std::clamp<double>(value, low, high);
  return static_cast<std::uint16_t>(std::lround(clamped / step) * step);
}

// The messages a preset stands for, in the order they are applied.
std::vector<Message> preset_messages(MapPresetKind kind, const MapViewState& v) {
  std::vector<Message> out;
  const bool riddle = kind == MapPresetKind::ShortRiddle;
  if (kind != MapPresetKind::FullFilm) {
    if (v.whole_story) out.push_back(m::MapSetScope{MapScope::Person});
    // Switching express on also sets dot labels, captions and the follow target, yet the list
    // names them again below: a view already in express gets no express message and would
    // otherwise keep its own values.
    if (!v.express) out.push_back(m::MapToggleExpress{true});
    out.push_back(m::MapSetFilm{film::Seconds{15}});
    out.push_back(m::MapSetLegacy{legacy::Seconds{3}});
    out.push_back(m::MapToggleLegacyCard{true});
    out.push_back(m::MapSetTitleCard{riddle ? TitleCard::Riddle : TitleCard::Portrait});
    out.push_back(m::MapSetOpeningCard{false});
    out.push_back(m::MapSetEndCard{EndCard::AtTheEnd});
    out.push_back(m::MapToggleCaptions{true});
    out.push_back(m::MapSetCaptionStyle{CaptionStyle::Band});
    out.push_back(m::MapSetTextScale{250});
    out.push_back(m::MapToggleDotLabels{false});
    out.push_back(m::MapToggleFollow{true});
    out.push_back(m::MapSetFollowTarget{FollowTarget::Whole});
    out.push_back(m::MapToggleProgressBar{true});
    out.push_back(m::MapToggleCaptionNotes{true});
    out.push_back(m::MapToggleReadAlong{true});
    if (riddle) {
      out.push_back(m::MapSetRiddleHint{RiddleHint::EventAndPlace});
      out.push_back(m::MapToggleRiddleCall{true});
    }
  } else {
    // The scope, the legacy card and the progress bar are not part of this list, so a full film
    // keeps them as they were.
    if (v.express) out.push_back(m::MapToggleExpress{false});
    out.push_back(m::MapSetFilm{film::Unlimited{}});
    out.push_back(m::MapSetLegacy{legacy::Auto{}});
    out.push_back(m::MapSetTitleCard{TitleCard::Named});
    out.push_back(m::MapSetOpeningCard{true});
    out.push_back(m::MapSetEndCard{EndCard::AfterTheDrawing});
    out.push_back(m::MapToggleCaptions{true});
    out.push_back(m::MapSetCaptionStyle{CaptionStyle::Classic});
    out.push_back(m::MapSetTextScale{100});
    out.push_back(m::MapToggleDotLabels{true});
    out.push_back(m::MapToggleFollow{true});
    out.push_back(m::MapSetFollowTarget{FollowTarget::Centre});
    out.push_back(m::MapToggleCaptionNotes{true});
    out.push_back(m::MapToggleReadAlong{true});
  }
  return out;
}

// The arms that store a value and redraw, and those that also start the
// film over. Each answers whether the message was one of them.
bool display_switch(MapScreen& map, Message& message) {
  MapViewState& v = map.view;
  // The message type cannot be deduced from the argument, hence the explicit operator() in the
  // calls. Each call answers whether the message was of its type, and the chain of || ends at the
  // first that was, so one message writes one field.
  auto store = [&]<class M>(bool& field) {
    if (const auto* m = message.get_if<M>()) {
      field = m->v0;
      return true;
    }
    return false;
  };
  const bool stored =
      store.template operator()<m::MapToggleLabels>(v.labels) || store.template operator()<m::MapTogglePlaces>(v.places) ||
      store.template operator()<m::MapToggleCities>(v.cities) ||
      store.template operator()<m::MapToggleClusters>(v.clusters) ||
      store.template operator()<m::MapToggleMarriages>(v.marriages) ||
      store.template operator()<m::MapToggleTrails>(v.trails) || store.template operator()<m::MapToggleRivers>(v.rivers) ||
      store.template operator()<m::MapToggleProvinces>(v.provinces) ||
      store.template operator()<m::MapToggleCountries>(v.countries) ||
      store.template operator()<m::MapToggleHistoricalNames>(v.historical_names) ||
      store.template operator()<m::MapToggleAnnotations>(v.annotations) ||
      store.template operator()<m::MapToggleUrban>(v.urban) ||
      store.template operator()<m::MapToggleRiddleCall>(v.riddle_call) ||
      store.template operator()<m::MapToggleHintCounter>(v.hint_counter) ||
      store.template operator()<m::MapToggleOdometer>(v.odometer) ||
      store.template operator()<m::MapToggleReadAlong>(v.read_along) ||
      store.template operator()<m::MapToggleLegend>(v.legend) || store.template operator()<m::MapToggleFollow>(v.follow) ||
      store.template operator()<m::MapToggleProgressBar>(v.progress_bar) ||
      store.template operator()<m::MapToggleWatermark>(v.watermark);
  if (stored) {
    clear_map_drawing(map);
    return true;
  }
  if (const auto* m = message.get_if<m::MapSetCaptionStyle>()) {
    v.caption_style = m->v0;
  } else if (const auto* m = message.get_if<m::MapSetFan>()) {
    v.fan = m->v0;
  } else if (const auto* m = message.get_if<m::MapSetRiddleMask>()) {
    v.riddle_mask = m->v0;
  } else if (const auto* m = message.get_if<m::MapSetFade>()) {
    v.fade = m->v0;
  } else if (const auto* m = message.get_if<m::MapReadingTempo>()) {
    v.reading_tempo = stepped(m->v0, 50, 250, 10);
  } else if (const auto* m = message.get_if<m::MapRoadTempo>()) {
    v.road_tempo = stepped(m->v0, 50, 600, 10);
  } else if (const auto* m = message.get_if<m::MapSetTextScale>()) {
    v.text_scale = stepped(m->v0, 100, 300, 50);
  } else if (const auto* m = message.get_if<m::MapSetFollowTarget>()) {
    v.follow_target = m->v0;
  } else if (const auto* m = message.get_if<m::MapTitleLine>()) {
    v.title_line = std::string(corvane::text::take_chars(m->v0, 60));
  } else if (const auto* m = message.get_if<m::MapEndLine>()) {
    v.end_line = std::string(corvane::text::take_chars(m->v0, 60));
  } else if (const auto* m = message.get_if<m::MapPin>()) {
    v.pinned_person = m->v0;
  } else {
    return false;
  }
  clear_map_drawing(map);
  return true;
}

// Each arm that falls through to the end starts the film over, since these values shape its run; a
// message that is none of them leaves before the reset.
bool film_switch(MapScreen& map, Message& message) {
  MapViewState& v = map.view;
  if (const auto* m = message.get_if<m::MapToggleDotLabels>()) {
    v.dot_labels = m->v0;
  } else if (const auto* m = message.get_if<m::MapToggleCaptions>()) {
    v.captions = m->v0;
  } else if (const auto* m = message.get_if<m::MapToggleKeyStops>()) {
    v.key_stops = m->v0;
  } else if (const auto* m = message.get_if<m::MapToggleCaptionNotes>()) {
    const bool changed = v.caption_notes != m->v0;
    v.caption_notes = m->v0;
    // Notes set to the value they already have only redraw, so a film under way is not thrown back
    // to its start.
    if (!changed) {
      clear_map_drawing(map);
      return true;
    }
  } else if (const auto* m = message.get_if<m::MapSetOpeningCard>()) {
    v.opening_card = m->v0;
  } else if (const auto* m = message.get_if<m::MapSetEndCard>()) {
    v.end_card = m->v0;
  } else if (const auto* m = message.get_if<m::MapToggleLegacyCard>()) {
    v.legacy_card = m->v0;
  } else if (const auto* m = message.get_if<m::MapSetTitleCard>()) {
    v.title_card = m->v0;
  } else if (const auto* m = message.get_if<m::MapSetRiddleHint>()) {
    v.riddle_hint = m->v0;
    // The note as the hint is told from the captions' notes.
    if (m->v0 == RiddleHint::Note) v.caption_notes = true;
  } else if (const auto* m = message.get_if<m::MapSetFilm>()) {
    v.film_length = m->v0;
  } else if (const auto* m = message.get_if<m::MapToggleExpress>()) {
    v.express = m->v0;
    // Only switching on forces these three; switching off leaves them as express set them.
    if (m->v0) {
      v.dot_labels = false;
      v.captions = true;
      v.follow_target = FollowTarget::Whole;
    }
    // The lengths on offer depend on express and scope, so the held one is checked again: for a
    // single person, switching express on turns 60 s into 15 s.
    v.film_length = normalize_film_length(v);
  } else if (const auto* m = message.get_if<m::MapSetLegacy>()) {
    // The layout depends on whether there is a legacy hold at all, not on its length: going from 3
    // to 5 seconds leaves both answers equal and asks for no relayout, while going from Off to 3
    // seconds in a person's scope does.
    const bool hold_before = !std::holds_alternative<legacy::Off>(v.legacy) && !v.whole_story;
    v.legacy = m->v0;
    const bool hold_after = !std::holds_alternative<legacy::Off>(v.legacy) && !v.whole_story;
    if (hold_before != hold_after) map.relayout = true;
  } else if (const auto* m = message.get_if<m::MapSetScope>()) {
    const bool whole_before = v.whole_story;
    v.whole_story = m->v0 == MapScope::Whole;
    // Must follow the new scope, which decides the list: in express, 10 s is offered for a person
    // but becomes 15 s for the whole story. Going back does not bring the 10 s back.
    v.film_length = normalize_film_length(v);
    if (whole_before != v.whole_story) map.relayout = true;
  } else {
    return false;
  }
  reset_map_playback(map);
  return true;
}

bool filter_change(App& app, MapScreen& map, Message& message) {
  MapFilterState& f = map.filters;
  if (const auto* m = message.get_if<m::MapSurnameFilter>()) {
    f.surname = trimmed_or_none(m->v0);
  } else if (const auto* m = message.get_if<m::MapTagFilter>()) {
    f.tag = trimmed_or_none(m->v0);
  } else if (const auto* m = message.get_if<m::MapToggleBucket>()) {
    // erase returns how many entries it removed: 1 means the group was hidden and now shows, 0
    // means it was showing and is now hidden.
    if (!f.hidden_buckets.erase(m->v0)) f.hidden_buckets.insert(m->v0);
  } else if (const auto* m = message.get_if<m::MapFullSpouseRoute>()) {
    f.full_spouse_route = m->v0;
  } else if (const auto* m = message.get_if<m::MapFullDescendantRoutes>()) {
    f.full_descendant_routes = m->v0;
  } else if (const auto* m = message.get_if<m::MapToggleDeceased>()) {
    f.deceased = m->v0;
  } else if (const auto* m = message.get_if<m::MapSetPoints>()) {
    f.points = m->v0;
  } else if (const auto* m = message.get_if<m::MapAfterlife>()) {
    f.afterlife = m->v0;
  } else if (const auto* m = message.get_if<m::MapJourneyGens>()) {
    // The number already held changes nothing and lets the film run on. A new one restarts the
    // playback, which the other filters here do not do.
    if (m->v0 == f.journey_generations) return true;
    f.journey_generations = std::min<std::uint8_t>(m->v0, 3);
    relayout_after_filter_change(map);
    reset_map_playback(map);
    return true;
  } else if (const auto* m = message.get_if<m::MapFamilyRings>()) {
    map.view.family_rings = std::min<std::uint8_t>(m->v0, 3);
    // A person's map draws the person and the rings around them: the
    // geometry is built from that set.
    const VaultWorkspace* ws = app.workspace();
    // A life story, a map without a person, or a vault without a tree keeps its set of people: the
    // number is stored for the view, and the geometry is marked stale all the same.
    if (map.person && !map.life_story && ws && ws->tree) {
      f.only = compute_family_rings(*ws->tree, *map.person, map.view.family_rings);
      map.selection = std::make_shared<const MapSelection>(map_filter_snapshot(f));
      map.cache.clear();
    }
    map.geometry_stale = true;
    return true;
  } else if (const auto* m = message.get_if<m::MapToggleAges>()) {
    map.view.ages = m->v0;
    clear_map_drawing(map);
    report_settings_save(app, update_app_config([on = m->v0](AppConfig& c) { c.map_show_ages = on; }));
    return true;
  } else {
    return false;
  }
  (void)app;
  // Shared by the arms that only changed the filter record; those with their own follow-up have
  // returned by now.
  relayout_after_filter_change(map);
  return true;
}

// Takes its three messages with or without a map, so a null map still counts as handled.
bool locator_arm(App& app, MapScreen* map, Message& message) {
  if (auto* m = message.get_if<m::MapLocateSearch>()) {
    if (!map) return true;
    map->view.locate_search = std::move(m->v0);
    map->view.locate_matches = locate_matches_of(map->layout.get(), map->view.locate_search);
    app.open_combo = ComboId{ComboTag::MapLocate};
    return true;
  }
  if (const auto* m = message.get_if<m::MapLocatePerson>()) {
    if (!map) return true;
    map->view.located = m->v0;
    // Cleared before the search through the layout, so a person who is not drawn is located
    // without a label instead of under the previous person's.
    map->view.located_label.reset();
    if (map->layout)
      for (const LocateEntry& e : map->layout->locate_entries)
        if (e.person_id == m->v0) map->view.located_label = e.label;
    map->view.locate_search.clear();
    map->view.locate_matches.clear();
    clear_map_drawing(*map);
    return true;
  }
  if (message.get_if<m::MapLocateClear>()) {
    if (!map) return true;
    map->view.located.reset();
    map->view.located_label.reset();
    map->view.locate_search.clear();
    map->view.locate_matches.clear();
    clear_map_drawing(*map);
    return true;
  }
  return false;
}

// The cinema of the map's person: on records the story from its start in
// the clean frame; off leaves it.
void set_map_cinema(App& app, bool on) {
  // The device opens now, on the sound worker, so the first cues are heard.
  if (on) app.sound_output->prepare();
  MapScreen* map = options_map(app);
  // Only a person's life story can be recorded. Switching off is never refused: even with no map
  // shown, the two sound fields below must be cleared.
  if (on && (!map || !map->life_story || !map->person)) return;
  if (!on && map) leave_map_film(app, *map);
  // The camera is remembered once, and only when there is a zoom and a stage to remember. A second
  // "on" finds it already held and keeps it, so leaving goes back to the view from before the
  // cinema and not to one from inside it.
  if (on && map->zoom > 0 && map->stage && !map->camera_before_cinema)
    map->camera_before_cinema = MapScreen::CameraBefore{map->pan, map->zoom, map->camera_moved, map->stage->viewport};
  app.life_story_sound = on;
  app.life_story_sound_person = on ? map->person : std::nullopt;
  if (map) reset_map_playback(*map);
  // Last, once the flag and the person it reads beside are both settled; a call between the two
  // would see a half-made change.
  app.sync_map_sound();
}

}  // namespace

void leave_map_film(App& app, MapScreen& map) {
  // A film still playing is paused: its control reads "Play" again.
  if (map.film && map.film->playback.playing) map_play_pause(app);
  // Taken out as it is read: leaving a second time restores nothing, and the next cinema can
  // remember a camera of its own.
  const std::optional<MapScreen::CameraBefore> before = std::exchange(map.camera_before_cinema, std::nullopt);
  if (!before) return;
  // Now, for the canvas as it is; again once it has its old size back.
  restore_map_camera(map, *before);
  map.camera_after_cinema = before;
}

bool leave_cinema_on_escape(App& app) {
  if (!app.life_story_sound || !app.life_story_sound_person) return false;
  VaultWorkspace* ws = app.workspace();
  MapScreen* map = options_map(app);
  // The recorded person has to be the one the main tab shows; on another person's map Escape is
  // left to whatever else wants it.
  if (!ws || !map || !map->life_story || !map->person || *map->person != *app.life_story_sound_person) return false;
  if (app.quick_find_query || ws->overlay || ws->context_menu_person) return false;
  // The same end as switching the cinema off, except that the playback is not reset here.
  leave_map_film(app, *map);
  app.life_story_sound = false;
  app.life_story_sound_person.reset();
  app.sync_map_sound();
  return true;
}

FilmLength normalize_film_length(const MapViewState& v) {
  const bool short_list = v.express && !v.whole_story;
  const FilmLength& f = v.film_length;
  // Express for a single person offers Auto, 5, 10 and 15 s; everything else offers no limit and
  // the six lengths tried further down. So 30 s becomes 15 s on the short list and no limit
  // becomes 10 s, while Auto or 10 s becomes 15 s on the long one.
  if (short_list) {
    if (std::holds_alternative<film::Auto>(f)) return f;
    if (const auto* s = std::get_if<film::Seconds>(&f); s && (s->v0 == 5 || s->v0 == 10 || s->v0 == 15)) return f;
    return std::holds_alternative<film::Unlimited>(f) ? FilmLength(film::Seconds{10}) : FilmLength(film::Seconds{15});
  }
  if (std::holds_alternative<film::Unlimited>(f)) return f;
  if (const auto* s = std::get_if<film::Seconds>(&f)) {
    for (std::uint16_t allowed : {5, 15, 30, 45, 60, 90})
      if (s->v0 == allowed) return f;
  }
  return film::Seconds{15};
}

std::optional<tk::Task> map_options_arm(App& app, Message& message) {
  if (const auto* m = message.get_if<m::MapDensity>()) {
    set_map_density(app, m->v0);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::MapLook>()) {
    // A look message that carries no change is taken and does nothing.
    if (m->v0) set_map_look(app, *m->v0);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::MapCinema>()) {
    set_map_cinema(app, m->v0);
    return tk::Task{};
  }
  MapScreen* map = options_map(app);
  // Asked before the check for a map, because the locator deals with a missing one itself.
  if (locator_arm(app, map, message)) return tk::Task{};
  if (!map) {
    // Not one of ours without a map either way: the arms below drop it.
    static const auto ours = [](const Message& msg) {
      return msg.get_if<m::MapSurnameFilter>() || msg.get_if<m::MapTagFilter>() || msg.get_if<m::MapToggleBucket>() ||
             msg.get_if<m::MapSetFilm>() || msg.get_if<m::MapToggleExpress>() || msg.get_if<m::MapSetScope>();
    };
    if (ours(message)) return tk::Task{};
    return std::nullopt;
  }
  // The || stops at the first function that takes the message, and each of them changes nothing
  // when it answers false.
  if (filter_change(app, *map, message) || film_switch(*map, message) || display_switch(*map, message))
    return tk::Task{};
  return std::nullopt;
}

HandlerOutcome handle_map_preset_message(App& app, Message message) {
  if (const auto* m = message.get_if<m::MapPreset>()) {
    MapScreen* map = options_map(app);
    if (!map) return HandlerOutcome::consumed();
    std::vector<tk::Task> tasks;
    // Each step passes through App::update like a message of its own; while this is set,
    // sync_map_film_settings returns at once, so the config file is not written again for every
    // step.
    preset_steps_running = true;
    // The list is made once, from the view as it is before the first step, so what a step changes
    // in the view cannot alter the steps still to come. Tasks the steps return are gathered, not
    // dropped.
    for (Message& step : preset_messages(m->v0, map->view))
      if (tk::Task t = app.update(std::move(step)); !t.is_none()) tasks.push_back(std::move(t));
    preset_steps_running = false;
    // The preset's message is itself an update: its last step writes them.
    if (tasks.empty()) return HandlerOutcome::consumed();
    return HandlerOutcome::consumed(tk::Task::batch(std::move(tasks)));
  }
  if (const auto* m = message.get_if<m::MapFiltersTab>()) {
    const auto tab = static_cast<corvane::FiltersTab>(m->v0);
    app.map_filters_tab = tab;
    report_settings_save(app, update_app_config([tab](AppConfig& c) { c.map_filters_tab = tab; }));
    return HandlerOutcome::consumed();
  }
  if (const auto* m = message.get_if<m::MapFiltersMore>()) {
    if (MapScreen* map = options_map(app)) (m->v0 == MapMoreSection::Cards ? map->view.more_cards : map->view.more_sound) = m->v1;
    return HandlerOutcome::consumed();
  }
  return HandlerOutcome::pass(std::move(message));
}

void sync_map_film_settings(App& app) {
  if (preset_steps_running) return;
  MapScreen* map = options_map(app);
  if (!map) return;
  corvane::LifeStoryConfig now = life_story_of_view(map->view, map->filters, app.life_story);
  // Run after every message, so this comparison is what keeps messages that touch no film setting
  // from writing the file.
  if (now == app.life_story) return;
  // The App's copy is renewed whether or not the save works, so a failed write is reported once
  // and not tried again with each message that follows.
  app.life_story = now;
  report_settings_save(app, update_app_config([&](AppConfig& c) { c.life_story = now; }));
}

}  // namespace corvane::ui
