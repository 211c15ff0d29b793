// Gallery: the map canvas drawn offscreen for hand-made layouts, light and
// dark, wide and tall, written under the gallery folder (map-canvas/) to be
// looked at: a lineage with bends, arrowheads and a dashed partner, crowded
// events in clusters with the hint, place pins with badges and an open fan,
// labels with leaders around a highlighted person, a route and a link from
// Fiji to Samoa across the date line, the editor's sketch and a selected
// drawn country.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "../../gallery/gallery_support.hpp"
#include "gui/views/map/render.hpp"
#include "gui/views/map/render/fan.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

// Equirectangular: longitude spreads evenly over 2000 units and latitude over 1000, north at the
// top. Oslo at 59.9, 10.7 lands near (1059.4, 167.2), and 0, 0 in the middle at (1000, 500). The
// two sizes must match the world size gallery_render gives the layout.
tk::Point gallery_world(double lat, double lon) {
  return {static_cast<float>((lon + 180) / 360 * 2000), static_cast<float>((90 - lat) / 180 * 1000)};
}

// The mark sits exactly on its place, so x equals place_x and y equals place_y. The place key is
// the text of the coordinates: events given the same latitude and longitude share a place, while
// the slightest shift makes another.
LaidOutEvent gallery_event(const std::string& person, const std::string& name, double lat, double lon, EventKind kind,
                           std::int32_t year, bool current = false) {
  LaidOutEvent e;
  e.person_id = person;
  e.person_name = name;
  const tk::Point p = gallery_world(lat, lon);
  e.x = e.place_x = p.x;
  e.y = e.place_y = p.y;
  e.kind = static_cast<std::uint8_t>(kind);
  e.year = year;
  e.current = current;
  e.place = MapPlaceKey{MapPlaceKey::Form::Entry, std::to_string(lat) + "," + std::to_string(lon)};
  return e;
}

// Stops are latitude, longitude pairs in the order of travel. The given year belongs to the first
// stop and each later one comes seven years on: four stops from 1850 are dated 1850, 1857, 1864
// and 1871.
MapRoute gallery_route(const std::string& person, MapRole role, std::vector<std::pair<double, double>> stops,
                       std::int32_t year, bool dashed = false) {
  MapRoute r;
  r.person_id = person;
  r.role = role;
  r.dashed = dashed;
  for (const auto& [lat, lon] : stops) {
    const tk::Point p = gallery_world(lat, lon);
    r.points.push_back({year, p.x, 1, p.y});
    year += 7;
  }
  return r;
}

// One picture's content and camera: fill puts the data in, lat and lon name the point to centre
// on, and zoom is a wish that gallery_render raises to the covering zoom where it is smaller.
struct GalleryScene {
  std::string name;
  std::function<void(MapLayout&, MapCanvas&, MapCanvasState&)> fill;
  double lat = 0, lon = 0;
  float zoom = 0;  // 0: the world covering the canvas
};

// Each call builds its own layout, canvas and state, so nothing a scene sets reaches the next
// picture. It must return void, because ASSERT_TRUE leaves the function with a plain return; the
// caller's loop then still goes on to the other scenes.
void gallery_render(const GalleryScene& scene, tk::Size size, bool dark, const std::filesystem::path& out) {
  auto layout = std::make_shared<MapLayout>();
  layout->world_w = 2000;
  layout->world_h = 1000;
  MapCanvas canvas;
  MapCanvasState state;
  scene.fill(*layout, canvas, state);
  canvas.layout = layout;
  // The camera is set after fill has run, so a zoom or pan set by a scene's fill would be
  // overwritten here.
  canvas.min_zoom = map_cover_zoom(size);
  canvas.zoom = std::max(scene.zoom, canvas.min_zoom);
  const tk::Point c = gallery_world(scene.lat, scene.lon);
  // At pan 0 the world's middle, (1000, 500), is in the canvas's centre, so the pan is the scaled
  // distance from the wanted point to it. For 50, -32 at zoom 1.6 the point is (822.2, 222.2) and
  // the pan about (284.4, 444.4), before the clamp.
  canvas.pan = {(1000 - c.x) * canvas.zoom, (500 - c.y) * canvas.zoom};
  canvas.pan = clamp_map_pan(canvas.pan, canvas.zoom, size, {2000, 1000});
  const tk::Theme theme = gallery::app_theme(dark);
  tk::DrawList list;
  for (const tk::Geometry& g : draw_map_layers(canvas, state, theme, tk::Rect(0, 0, size.width, size.height), {}))
    list.push(tk::op::DrawGeometry{g, {}, tk::Rect(0, 0, size.width, size.height)});
  // The open fan, as the pins canvas above the map draws it.
  tk::canvas::Frame fan(size);
  // Pushed after the map's layers, so the fan paints over them. Its place comes from hover_target,
  // which only the place pins scene sets.
  draw_open_fan(fan, canvas, state.hover_target, size.width, size.height);
  list.push(tk::op::DrawGeometry{fan.into_geometry(), {}, tk::Rect(0, 0, size.width, size.height)});
  ASSERT_TRUE(tk::save_png(tk::render_list(list, size, theme.palette().background), out)) << out;
}

void gallery_lineage(MapLayout& l, MapCanvas& c, MapCanvasState&) {
  l.routes = {gallery_route("@F@", MapRole::focus(), {{59.9, 10.7}, {53.5, 10.0}, {51.5, -0.1}, {40.7, -74.0}}, 1850),
              gallery_route("@P@", MapRole::partner(0, std::nullopt), {{55.7, 12.6}, {53.5, 10.0}, {40.7, -74.0}},
                            1855, true),
              gallery_route("@D1@", MapRole::descendant(1, 0), {{40.7, -74.0}, {41.9, -87.6}, {44.9, -93.3}}, 1880),
              gallery_route("@D2@", MapRole::descendant(1, 1), {{40.7, -74.0}, {42.4, -71.1}, {45.5, -73.6}}, 1882),
              gallery_route("@D3@", MapRole::descendant(2, 1), {{45.5, -73.6}, {43.7, -79.4}}, 1905)};
  // One list per route, in the order of routes, with one number per leg, so one fewer than the
  // stops: the focus has four stops and three numbers. Adding a stop or a route means adding here
  // too.
  l.route_bends = {{0, 0, 0}, {0, 12}, {0, -10}, {0, 10}, {0}};
  for (const MapRoute& r : l.routes)
    for (std::size_t i = 0; i < r.points.size(); ++i) {
      LaidOutEvent e;
      e.person_id = r.person_id;
      e.person_name = r.person_id == "@F@" ? "Ola Nordmann" : r.person_id == "@P@" ? "Kari Hansen" : "Child " + r.person_id;
      e.x = e.place_x = r.points[i].x;
      e.y = e.place_y = r.points[i].y;
      e.year = r.points[i].year;
      e.kind = static_cast<std::uint8_t>(i == 0 ? EventKind::Birth : EventKind::Residence);
      // Only a person's last stop is current; the earlier ones are past events.
      e.current = i + 1 == r.points.size();
      // The key is made of x alone, which is enough because no two towns here share a longitude.
      // People at the same town, such as the focus and the partner at 53.5, 10.0, so get one
      // place.
      e.place = MapPlaceKey{MapPlaceKey::Form::Entry, std::to_string(e.x)};
      l.events.push_back(e);
    }
  c.marked = "@D1@";
}

void gallery_clusters(MapLayout& l, MapCanvas& c, MapCanvasState&) {
  // A fixed seed and plain unsigned arithmetic, which wraps by definition, repeat the scatter from
  // run to run. Dropping the low 8 bits leaves 24, so next() gives values from 0 up to but not
  // including 1.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
  };
  for (int i = 0; i < 3000; ++i) {
    // The two spreads add up to at most 8 degrees either way, so latitudes stay within 37 to 53,
    // with more of them near 45 than at the ends. Longitudes run evenly from -5 to 25.
    const double lat = 45 + 12 * (next() - 0.5) + 4 * (next() - 0.5);
    const double lon = 10 + 30 * (next() - 0.5);
    l.events.push_back(gallery_event("@" + std::to_string(i) + "@", "P" + std::to_string(i), lat, lon,
                                     EventKind::Residence, 1900, true));
  }
  c.cluster_threshold = 400;
}

// Each town is entered three times under one key: as a group for the pin, as a tally, and as the
// place of its events. The keys must stay equal for these to be matched.
void gallery_place_pins(MapLayout& l, MapCanvas& c, MapCanvasState& s) {
  struct Town {
    const char* name;
    double lat, lon;
    int persons;
  } towns[] = {{"Oslo", 59.9, 10.7, 12}, {"Bergen", 60.4, 5.3, 3}, {"Stockholm", 59.3, 18.1, 1},
               {"Copenhagen", 55.7, 12.6, 5}, {"Hamburg", 53.5, 10.0, 2}};
  for (const Town& t : towns) {
    MapPlaceGroup g;
    g.key = MapPlaceKey{MapPlaceKey::Form::Entry, t.name};
    g.label = t.name;
    const tk::Point p = gallery_world(t.lat, t.lon);
    g.position = {p.x, p.y};
    for (int i = 0; i < t.persons; ++i) {
      LaidOutEvent e = gallery_event(std::string(t.name) + std::to_string(i), std::string("Person ") + t.name[0] +
                                                                                   std::to_string(i),
                                     t.lat, t.lon, i % 2 ? EventKind::Marriage : EventKind::Birth, 1880 + i, true);
      // Replaces the coordinate key from gallery_event with the town's.
      e.place = g.key;
      // The index is taken before the event is added, so it is the one the event will get: Oslo
      // has 0 to 11, Bergen 12 to 14. After the push it would be one too high.
      g.events.push_back(l.events.size());
      g.persons.push_back(e.person_id);
      l.events.push_back(e);
    }
    // Years rise with i, so the last event is the latest. back() needs at least one event, so a
    // town must have at least one person.
    g.latest = g.events.back();
    l.place_groups.push_back(g);
    PlaceTally tally;
    tally.key = g.key;
    tally.label = tally.short_label = t.name;
    tally.x = p.x;
    tally.y = p.y;
    l.places.push_back(tally);
  }
  auto approximate = std::make_shared<ApproximateTable>();
  approximate->emplace(MapPlaceKey{MapPlaceKey::Form::Entry, "Hamburg"}, "Hamburg?");
  l.approximate = approximate;
  c.place_grouping = true;
  s.hover_target = MapPlaceKey{MapPlaceKey::Form::Entry, "Copenhagen"};
}

void gallery_labels(MapLayout& l, MapCanvas& c, MapCanvasState&) {
  const std::pair<double, double> spots[] = {{48.85, 2.35}, {48.9, 2.4}, {48.8, 2.3}, {48.87, 2.2}, {48.95, 2.3},
                                             {48.7, 2.5},  {49.0, 2.1}, {48.6, 2.2}, {48.75, 2.6}, {48.9, 2.55}};
  int n = 0;
  for (const auto& [lat, lon] : spots) {
    const std::string id = "@L" + std::to_string(n) + "@";
    l.events.push_back(gallery_event(id, "Person " + std::to_string(n), lat, lon, EventKind::Residence, 1900 + n, true));
    ++n;
  }
  // The pinned person's eight events run south-east in small steps, about 8.3 pixels across and
  // 5.6 down at the scene's zoom of 250. Only the last, the death in 1930, is current.
  for (int i = 0; i < 8; ++i)
    l.events.push_back(gallery_event("@H@", "Marie Curie", 48.86 - 0.004 * i, 2.33 + 0.006 * i,
                                     i == 7 ? EventKind::Death : EventKind::Residence, 1895 + 5 * i, i == 7));
  c.pinned = "@H@";
}

void gallery_dateline(MapLayout& l, MapCanvas& c, MapCanvasState&) {
  // The stops lie at opposite ends of the world: longitude 178.4 is x 1991.1 and -171.8 is x 45.6.
  // The coordinates go in unwrapped, so the short way across the edge is left to the drawing.
  l.routes = {gallery_route("@F@", MapRole::focus(), {{-18.1, 178.4}, {-13.8, -171.8}, {-21.1, -175.2}}, 1900)};
  l.route_bends = {{0, 0}};
  // The years repeat gallery_route's step of seven, so each event is dated as its stop on the
  // route.
  l.events = {gallery_event("@F@", "Sione", -18.1, 178.4, EventKind::Birth, 1900),
              gallery_event("@F@", "Sione", -13.8, -171.8, EventKind::Marriage, 1907),
              gallery_event("@F@", "Sione", -21.1, -175.2, EventKind::Death, 1914, true)};
  MapLink link;
  const tk::Point a = gallery_world(-17.7, 177.4), b = gallery_world(-13.9, -172.2);
  link.from_x = a.x;
  link.from_y = a.y;
  link.to_x = b.x;
  link.to_y = b.y;
  link.marriage = true;
  l.links = {link};
  c.route_labels = true;
}

// Mid-film: the focus's second leg half travelled, the events of the month
// just reached popping in.
void gallery_film(MapLayout& l, MapCanvas& c, MapCanvasState& s) {
  gallery_lineage(l, c, s);
  c.marked.reset();
  auto run = std::make_shared<RouteRun>();
  const MapRoute& focus = l.routes[0];
  // Writing i + 1 < size() gives no legs for a route of no or one stop, where size() - 1 would
  // wrap round on an empty one. The three legs start at 0, 4 and 8 seconds, each beginning as the
  // one before ends.
  for (std::size_t i = 0; i + 1 < focus.points.size(); ++i) {
    RouteLeg leg;
    leg.person = focus.person_id;
    leg.segment = i;
    leg.start = std::chrono::seconds(4 * static_cast<int>(i));
    leg.travel = std::chrono::seconds(4);
    leg.to_x = focus.points[i + 1].x;
    leg.to_y = focus.points[i + 1].y;
    leg.month = focus.points[i + 1].year * 12;
    run->legs.push_back(leg);
  }
  for (const LaidOutEvent& e : l.events) {
    RouteMarker m;
    // Months are counted from year 0, with January as 0. An event without a month, 0, counts as
    // January, just as 1 does: 1864 gives 22368, the same count the leg arriving that year
    // carries.
    m.month = e.year * 12 + (e.month == 0 ? 0 : e.month - 1);
    m.at = std::chrono::milliseconds(5600);
    m.beat = std::chrono::seconds(1);
    run->markers.push_back(m);
  }
  c.run = run;
  // Six seconds is two into the second leg, which started at 4 and takes 4. It is also 400
  // milliseconds past the markers' time, within their beat of one second.
  c.film_time = std::chrono::milliseconds(6000);
  // 1864 is the year of the focus's third stop, where the half travelled leg ends.
  c.playback_year = 1864;
  c.playback_month = 6;
}

void gallery_editor(MapLayout& l, MapCanvas& c, MapCanvasState&) {
  l.events = {gallery_event("@A@", "Anna", 46.9, 7.4, EventKind::Birth, 1850, true)};
  c.editor_tool = MapEditorTool::Land;
  // Corners as latitude, longitude in the order they were set; the first is not repeated at the
  // end.
  c.sketch = {{47.5, 6.0}, {47.8, 9.5}, {46.2, 10.2}, {45.8, 6.8}};
}

// The select tool over a drawn country, a river and a tower: the country
// is selected, its outline drawn over everything.
void gallery_editor_selection(MapLayout& l, MapCanvas& c, MapCanvasState&) {
  l.events = {gallery_event("@A@", "Anna", 46.9, 7.4, EventKind::Birth, 1850, true)};
  const MapOverlay drawn = {
      {OverlayFeature::Country{"Alpland", {{{47.6, 6.2}, {47.9, 9.6}, {46.4, 10.3}, {45.9, 7.0}}}}},
      {OverlayFeature::River{"Aar", {{47.2, 6.4}, {46.95, 7.6}, {47.4, 8.9}}}},
      {OverlayFeature::Poi{PoiSymbol::Ruin, 46.6, 8.6, "Old tower"}},
  };
  c.overlay = std::make_shared<const OverlayStore>(build_overlay_store(drawn));
  c.annotations = true;
  c.editor_tool = MapEditorTool::Select;
  // An index into the drawn elements, where the country comes first; putting another element
  // before it would select that one instead.
  c.selected_element = 0;
}

TEST(MapCanvasGallery, Scenes) {
  gallery::register_window_fonts();
  const std::filesystem::path dir = gallery::gallery_dir() / "map-canvas";
  std::filesystem::create_directories(dir);
  // The date line is shown from both sides, centred at 179 and at -179, which are x 1994.4 and
  // 5.6, to show the route and link at either edge of the world.
  const GalleryScene scenes[] = {
      {"lineage", gallery_lineage, 50, -32, 1.6f},
      {"clusters", gallery_clusters, 48, 10, 2.5f},
      {"place-pins", gallery_place_pins, 57.5, 11, 10},
      {"labels", gallery_labels, 48.85, 2.35, 250},
      {"dateline-east", gallery_dateline, -16, 179, 8},
      {"dateline-west", gallery_dateline, -16, -179, 8},
      {"editor", gallery_editor, 46.8, 8.2, 12},
      {"editor-selection", gallery_editor_selection, 46.8, 8.2, 12},
      {"film", gallery_film, 50, -32, 1.6f},
  };
  for (const GalleryScene& scene : scenes)
    for (bool dark : {false, true})
      for (tk::Size size : {tk::Size{1280, 800}, tk::Size{1080, 1920}}) {
        // Scene, theme and size together make the name unique, as in lineage-light-1280x800.png,
        // so the nine scenes give 36 files. The casts keep decimals out of the name.
        const std::string name = fmt::format("{}-{}-{}x{}.png", scene.name, dark ? "dark" : "light",
                                             static_cast<int>(size.width), static_cast<int>(size.height));
        gallery_render(scene, size, dark, dir / name);
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
      }
}

}  // namespace
}  // namespace corvane::ui
