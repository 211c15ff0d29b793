// The side panel's Base map and Layers switches reach what the map draws:
// each is clicked on the drawn panel of the running App, and the window's
// frame (the canvases' geometry) or the base map's key it was drawn for is
// read back before and after.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "gui/app/screens/map.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/state/panels.hpp"
#include "gui/views/map/basemap/paint.hpp"
#include "gui/views/map/canvas.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/order.hpp"
#include "gui/views/map/playback/film.hpp"
#include "gui/views/map/render/fan.hpp"
#include "gui/views/map/render/links.hpp"
#include "gui/views/map/screen.hpp"
#include "gui/detail_view/facts.hpp"
#include "gui/views/map/basemap/shapes.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "map_wheel.hpp"
#include "places/world_tables.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "tk/draw.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// Lipowiec was Lindenau until 1900; Wojciech died there in 1880 and was
// married to Maria, born in Boston. Anna, born in Boston, died in Hamburg:
// her trail.
void write_switches_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Switches";
  corvane::testing::spit(vault / "Places/L1.md",
                         "---\ntype: place\nid: L1\nname: Lipowiec\nlat: 50.02\nlon: 20.11\nsource: manual\n"
                         "historical_names:\n- name: Lindenau\n  from: 1800\n  to: 1900\n---\n");
  corvane::testing::spit(vault / "Places/L2.md",
                         "---\ntype: place\nid: L2\nname: Boston\nlat: 42.36\nlon: -71.06\nsource: manual\n---\n");
  corvane::testing::spit(vault / "Places/L3.md",
                         "---\ntype: place\nid: L3\nname: Hamburg\nlat: 53.55\nlon: 9.99\nsource: manual\n---\n");
  const auto person = [&](const char* id, const char* given, const char* born, const char* at,
                          std::string more = "") {
    corvane::testing::spit(vault / "Persons" / fmt::format("{}.md", id),
                           fmt::format("---\ntype: person\nid: {}\ngiven: {}\nsurname: Wrona\nborn: {}\n"
                                       "birthplace: '[[{}|Place]]'\n{}---\n",
                                       id, given, born, at, more));
  };
  person("I1", "Wojciech", "1840-04-23", "L1",
         "died: 1880-03-02\ndeathplace: '[[L1|Place]]'\nmarriages:\n- spouse: '[[I4|Maria Wrona]]'\n  union_id: U1\n"
         "  events:\n  - kind: marriage\n    date: 1862-10-12\n    place: '[[L1|Lipowiec]]'\n");
  person("I2", "Jan", "1866-02-01", "L1");
  person("I3", "Anna", "1895-07-09", "L2", "died: 1895-12-01\ndeathplace: '[[L3|Place]]'\n");
  person("I4", "Maria", "1842-05-05", "L2");
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"sw\"\nname = \"Switches\"\npath = \"{}\"\n",
                                  vault.string()));
}

// What the canvases drew: their texts, stroke colours and images, read
// from the geometries in the window's draw list (the widgets' own ops, the
// panel's labels among them, are left out).
struct DrawnMap {
  std::vector<std::string> texts;
  std::vector<tk::Color> text_colours;  // one per text
  std::vector<tk::Color> strokes;
  std::size_t strokes_count = 0;
  std::size_t images = 0;
  bool has_text(std::string_view t) const {
    for (const std::string& s : texts)
      if (s == t) return true;
    return false;
  }
  std::optional<tk::Color> colour_of(std::string_view t) const {
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (texts[i] == t) return text_colours[i];
    return std::nullopt;
  }
  bool has_stroke(tk::Color c) const {
    for (const tk::Color& s : strokes)
      if (std::abs(s.r - c.r) < 1e-3f && std::abs(s.g - c.g) < 1e-3f && std::abs(s.b - c.b) < 1e-3f &&
          std::abs(s.a - c.a) < 1e-3f)
        return true;
    return false;
  }
};

void collect_drawn(const tk::DrawList& list, bool inside, DrawnMap& out) {
  for (const tk::DrawOp& op : list.ops()) {
    if (const auto* g = std::get_if<tk::op::DrawGeometry>(&op)) {
      if (g->geometry) collect_drawn(*g->geometry, true, out);
      continue;
    }
    if (!inside) continue;
    if (const auto* t = std::get_if<tk::op::Text>(&op)) {
      out.texts.push_back(t->text.content);
      out.text_colours.push_back(t->text.color);
    }
    if (const auto* s = std::get_if<tk::op::StrokePath>(&op)) {
      out.strokes.push_back(s->stroke.color);
      ++out.strokes_count;
    }
    if (std::holds_alternative<tk::op::Image>(op)) ++out.images;
  }
}

// What the window draws once its views are built afresh and drawn again.
DrawnMap drawn_map_of(tk::testing::Simulator& sim) {
  sim.rebuild();
  sim.redraw();
  sim.rebuild();
  tk::DrawList list;
  sim.ui().draw(list, sim.theme());
  DrawnMap out;
  collect_drawn(list, false, out);
  return out;
}

constexpr const char* kJanLabel = "Jan Wrona · Birth · 1866";

struct MapSwitches : ::testing::Test {
  testing::Driver d{write_switches_vault};
  tk::testing::Simulator* sim = nullptr;
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    d.send(m::ShowMap{});
    ASSERT_TRUE(map() && map()->layout);
    sim = &d.view({1280, 1400});
    ASSERT_TRUE(sim->click(lookup_text("map.filters_panel")));
    d.advance(std::chrono::milliseconds(1000));  // the panel's opening
    sim = &d.view({1280, 1400});
    sim->rebuild();
    ASSERT_TRUE(panel_visible(d.app().workspace()->panel_layout, PanelId::Filters));
  }
  MapScreen* map() { return d.app().workspace()->main_tab.as<MapScreen>(); }
  DrawnMap drawn() { return drawn_map_of(*sim); }
  const BaseLayerKey& key() {
    drawn();
    return *map()->render_cache->base_map_key;
  }
  // Clicks the n-th text of that label on the drawn window (-1: the last).
  bool click_nth(const std::string& text, int n) {
    sim->rebuild();
    std::vector<tk::testing::Found> found;
    for (const tk::testing::Found& f : sim->all_texts())
      if (f.text == text) found.push_back(f);
    if (found.empty() || n >= static_cast<int>(found.size())) return false;
    const tk::testing::Found& f = n < 0 ? found.back() : found[static_cast<std::size_t>(n)];
    sim->click_at({f.bounds.x + f.bounds.width / 2, f.bounds.y + f.bounds.height / 2});
    return true;
  }
};

// One switch: its tab, its label (and which of the texts so labelled), and
// what it draws, read back; on as the map opens, off after one click, on
// again after another.
struct SwitchCase {
  const char* tab;  // text key of the tab
  const char* label;
  int nth;  // -1: the last text of that label (the panel lies right of the map)
  const char* drawn;  // what the probe reads
  std::function<bool(MapSwitches&)> probe;
};

TEST_F(MapSwitches, EachSwitchOfTheBaseMapAndLayersTabsChangesWhatIsDrawn) {
  const std::vector<SwitchCase> cases = {
      {"filters.tab_basemap", "map.look_waterlines", 0, "the coasts' waterline strokes",
       [](MapSwitches& t) { return t.drawn().has_stroke(blended_over(map_palette::sea, map_palette::waterline, 0.14f)); }},
      {"filters.tab_basemap", "map.look_lakes", 0, "the key's lakes",
       [](MapSwitches& t) { return t.key().lakes; }},
      {"filters.tab_basemap", "map.look_graticule", 0, "the graticule's strokes",
       [](MapSwitches& t) { return t.drawn().has_stroke(map_palette::graticule); }},
      {"filters.tab_basemap", "map.look_paper", 0, "the paper texture's image",
       [](MapSwitches& t) { return t.drawn().images > 0; }},
      {"filters.tab_basemap", "map.look_names", 0, "the key's sea and mountain names",
       [](MapSwitches& t) { return t.key().names; }},
      {"filters.tab_basemap", "map.countries", 0, "the country name \"Brazil\"",
       [](MapSwitches& t) { return t.drawn().has_text("Brazil"); }},
      {"filters.tab_basemap", "map.historical_names", 0, "\"Lindenau\" in place of \"Lipowiec\"",
       [](MapSwitches& t) {
         const DrawnMap m = t.drawn();
         return m.has_text("Lindenau") && !m.has_text("Lipowiec");
       }},
      {"filters.tab_basemap", "map.cities", 0, "the key's cities",
       [](MapSwitches& t) { return t.key().cities; }},
      {"filters.tab_basemap", "map.rivers", 0, "the key's rivers",
       [](MapSwitches& t) { return t.key().rivers; }},
      {"filters.tab_basemap", "map.annotations", 0, "the key's drawn map",
       [](MapSwitches& t) { return t.key().annotations; }},
      {"filters.tab_layers", "map.places", 1, "the place names",
       [](MapSwitches& t) { return t.drawn().has_text("Lindenau"); }},
      {"filters.tab_layers", "map.labels", 0, "Jan's label",
       [](MapSwitches& t) { return t.drawn().has_text(kJanLabel); }},
      {"filters.tab_layers", "style.birth", -1, "the births (Jan's label)",
       [](MapSwitches& t) { return t.drawn().has_text(kJanLabel); }},
      {"filters.tab_layers", "map.deceased", 0, "Wojciech, dead in 1880 (his label)",
       [](MapSwitches& t) { return t.drawn().has_text("Wojciech Wrona · Death · 1880"); }},
      {"filters.tab_layers", "filters.legend", -1, "the legend",
       [](MapSwitches& t) {
         t.drawn();
         return t.sim->find_id("map-legend").has_value();
       }},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(sim->click(lookup_text(c.tab)));
    sim->rebuild();
    const bool on = c.probe(*this);
    EXPECT_TRUE(on) << c.drawn << " while on";
    ASSERT_TRUE(click_nth(lookup_text(c.label), c.nth));
    EXPECT_FALSE(c.probe(*this)) << c.drawn << " while off";
    ASSERT_TRUE(click_nth(lookup_text(c.label), c.nth));
    EXPECT_TRUE(c.probe(*this)) << c.drawn << " on again";
  }
}

// The base map is drawn alike in both themes, so a place's name keeps its
// dark ink on the light land in the dark theme too.
TEST_F(MapSwitches, APlacesNameKeepsItsInkInTheDarkTheme) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    d.app().theme_choice = dark ? corvane::ThemeChoice::Dark : corvane::ThemeChoice::Light;
    sim = &d.view({1280, 1400});
    const std::optional<tk::Color> ink = drawn().colour_of("Lindenau");
    ASSERT_TRUE(ink);
    EXPECT_NEAR(ink->r, 0.15f, 1e-3f);
    EXPECT_NEAR(ink->g, 0.20f, 1e-3f);
    EXPECT_NEAR(ink->b, 0.42f, 1e-3f);
  }
}

// The switches that start off and the points mode.
TEST_F(MapSwitches, AgesClustersMarriagesAndPointsAtThePlaces) {
  ASSERT_TRUE(sim->click(lookup_text("filters.tab_layers")));
  auto aged = [](const DrawnMap& m) {
    for (const std::string& t : m.texts)
      if (t.starts_with("Wojciech Wrona · Death · 1880") && t.find("(39)") != std::string::npos) return true;
    return false;
  };
  EXPECT_FALSE(aged(drawn()));
  ASSERT_TRUE(click_nth(lookup_text("map.ages"), 0));
  EXPECT_TRUE(aged(drawn())) << "the age at death in the label";
  ASSERT_TRUE(click_nth(lookup_text("map.ages"), 0));
  EXPECT_FALSE(aged(drawn()));

  // Forced clusters fold the pins and their labels into bubbles.
  EXPECT_TRUE(drawn().has_text(kJanLabel));
  ASSERT_TRUE(click_nth(lookup_text("map.clusters"), 0));
  EXPECT_FALSE(drawn().has_text(kJanLabel));
  ASSERT_TRUE(click_nth(lookup_text("map.clusters"), 0));
  EXPECT_TRUE(drawn().has_text(kJanLabel));

  // Points at the places: one pin per place with a badge of its persons
  // (Lipowiec: Wojciech and Jan), laid out again at once.
  sim->rebuild();
  std::optional<tk::testing::Found> places, people;
  for (const tk::testing::Found& f : sim->all_texts()) {
    if (!places && f.text == lookup_text("map.points_places")) places = f;
    if (f.text == lookup_text("map.points_people") && (!people || f.bounds.x > people->bounds.x)) people = f;
  }
  ASSERT_TRUE(places && people);
  // The points' own "People" pill stands left of their "Places" pill, on its line.
  for (const tk::testing::Found& f : sim->all_texts())
    if (f.text == lookup_text("map.points_people") && std::abs(f.bounds.y - places->bounds.y) < 2) people = f;
  auto centre = [](const tk::testing::Found& f) {
    return tk::Point{f.bounds.x + f.bounds.width / 2, f.bounds.y + f.bounds.height / 2};
  };
  EXPECT_FALSE(drawn().has_text("2"));
  sim->click_at(centre(*places));
  EXPECT_EQ(map()->filters.points, MapPoints::Places);
  EXPECT_FALSE(map()->layout->place_groups.empty());
  EXPECT_TRUE(drawn().has_text("2"));
  sim->click_at(centre(*people));
  EXPECT_EQ(map()->filters.points, MapPoints::People);
  EXPECT_FALSE(drawn().has_text("2"));
}

// Which stroke colours the canvases drew, read without their alpha.
bool drew_stroke_rgb(const DrawnMap& m, tk::Color c) {
  for (const tk::Color& s : m.strokes)
    if (std::abs(s.r - c.r) < 1e-3f && std::abs(s.g - c.g) < 1e-3f && std::abs(s.b - c.b) < 1e-3f) return true;
  return false;
}

// The switches of the Layers and Base map tabs the first table leaves out:
// marriages (Wojciech's and Maria's lines to Lipowiec, where they married),
// trails (Anna's line from Boston to Hamburg), and, closer in on a
// province's border, provinces; each as it starts, flipped, and back; the
// urban areas' switch read from the base layer's key (what they draw is
// looked at closer in, over Hamburg, below).
TEST_F(MapSwitches, MarriagesTrailsProvincesAndUrbanAreas) {
  const tk::Color marriage = map_faded(to_tk_color(event_kind_color(EventKind::Marriage)), 0.7f);
  const tk::Color trail{0.30f, 0.45f, 0.70f, 0.55f};
  // A point on a province's border in the opening view: the first corner
  // of the longest ring that has it there.
  drawn();
  const auto opening = sim->find_id("map-canvas");
  ASSERT_TRUE(opening);
  const tk::Rect view =
      visible_world_rect(map_tab_canvas(*map()), {opening->bounds.width, opening->bounds.height});
  const ShapeSet& regions = world_basemap().regions;
  const WorldRing* longest = nullptr;
  for (const WorldRing& r : regions.rings)
    if (!r.empty() && view.contains({r[0].x, r[0].y}) && (!longest || r.size() > longest->size())) longest = &r;
  ASSERT_TRUE(longest);
  const tk::Point border{(*longest)[0].x, (*longest)[0].y};
  struct Case {
    const char* tab;
    const char* label;
    int nth;
    bool starts_on;
    float zoom;  // 0: as the map opens
    const char* drawn;
    std::function<bool(MapSwitches&)> probe;
  };
  const std::vector<Case> cases = {
      {"filters.tab_layers", "map.marriages", -1, true, 0, "the marriage lines",
       [&](MapSwitches& t) { return t.drawn().has_stroke(marriage); }},
      {"filters.tab_layers", "map.events", 0, true, 0, "Anna's trail",
       [&](MapSwitches& t) { return t.drawn().has_stroke(trail); }},
      {"filters.tab_basemap", "map.provinces", 0, false, 7, "the provinces' borders",
       [](MapSwitches& t) { return drew_stroke_rgb(t.drawn(), map_palette::province); }},
      {"filters.tab_basemap", "map.urban", 0, false, 0, "the key's urban areas",
       [](MapSwitches& t) { return t.key().urban; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.zoom > 0 && map()->zoom < c.zoom) {
      // Wheel steps over the border until close enough.
      drawn();
      const auto canvas = sim->find_id("map-canvas");
      ASSERT_TRUE(canvas);
      const tk::Size viewport{canvas->bounds.width, canvas->bounds.height};
      const tk::Point at = world_to_screen(map_tab_canvas(*map()), border, viewport);
      for (int i = 0; i < 80 && map()->zoom < c.zoom; ++i) {
        sim->scroll_at({canvas->bounds.x + at.x, canvas->bounds.y + at.y}, 2);
        sim->rebuild();
      }
      ASSERT_GE(map()->zoom, c.zoom);
    }
    ASSERT_TRUE(sim->click(lookup_text(c.tab)));
    EXPECT_EQ(c.probe(*this), c.starts_on) << c.drawn << " as the map opens";
    ASSERT_TRUE(click_nth(lookup_text(c.label), c.nth));
    EXPECT_EQ(c.probe(*this), !c.starts_on) << c.drawn << " after one click";
    ASSERT_TRUE(click_nth(lookup_text(c.label), c.nth));
    EXPECT_EQ(c.probe(*this), c.starts_on) << c.drawn << " after two";
    if (!c.starts_on) {
      ASSERT_TRUE(click_nth(lookup_text(c.label), c.nth));
      EXPECT_TRUE(c.probe(*this)) << c.drawn << " on again";
    }
  }
}

// The built-in world's rivers, urban areas and lakes and the names of its
// rivers and seas, close in over Hamburg (the Elbe, the city, the lakes of
// Holstein and Sweden, the North Sea): each drawn while its switch is on,
// none while it is off.
TEST_F(MapSwitches, RiversUrbanAreasLakesAndNamesOfTheBuiltInWorld) {
  drawn();
  const auto canvas = sim->find_id("map-canvas");
  ASSERT_TRUE(canvas);
  const tk::Size viewport{canvas->bounds.width, canvas->bounds.height};
  const tk::Point hamburg = project_point(53.55, 9.99);
  for (int i = 0; i < 120 && map()->zoom < 9; ++i) {
    const tk::Point at = world_to_screen(map_tab_canvas(*map()), hamburg, viewport);
    sim->scroll_at({canvas->bounds.x + at.x, canvas->bounds.y + at.y}, 2);
    sim->rebuild();
  }
  ASSERT_GE(map()->zoom, 9);
  // A name of the built-in feature table drawn on the canvas, of that kind.
  auto drew_feature_name = [](const DrawnMap& m, FeatureKind kind) {
    for (const corvane::FeatureLabel& f : builtin_feature_labels())
      if (f.kind == kind && m.has_text(f.names[0])) return true;
    return false;
  };
  struct Case {
    const char* label;
    bool starts_on;
    const char* drawn;
    std::function<bool(const DrawnMap&)> probe;
  };
  const std::vector<Case> cases = {
      {"map.rivers", true, "the rivers' strokes",
       [](const DrawnMap& m) { return drew_stroke_rgb(m, map_palette::river); }},
      {"map.rivers", true, "the names of rivers",
       [&](const DrawnMap& m) { return drew_feature_name(m, FeatureKind::River); }},
      {"map.urban", false, "the urban areas' edges",
       [](const DrawnMap& m) { return drew_stroke_rgb(m, map_palette::urban_edge); }},
      {"map.look_lakes", true, "the lakes' shores",
       [](const DrawnMap& m) { return drew_stroke_rgb(m, map_palette::lake_shore); }},
      {"map.look_names", true, "the names of seas and rivers",
       [&](const DrawnMap& m) {
         return drew_feature_name(m, FeatureKind::Sea) || drew_feature_name(m, FeatureKind::River);
       }},
  };
  ASSERT_TRUE(sim->click(lookup_text("filters.tab_basemap")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawn);
    EXPECT_EQ(c.probe(drawn()), c.starts_on) << "as the map opens";
    ASSERT_TRUE(click_nth(lookup_text(c.label), 0));
    EXPECT_EQ(c.probe(drawn()), !c.starts_on) << "after one click";
    ASSERT_TRUE(click_nth(lookup_text(c.label), 0));
    EXPECT_EQ(c.probe(drawn()), c.starts_on) << "after two";
  }
}

// Points at the places, the pointer over Lipowiec: its fan lists one row
// per person, or with "events" one per event (Wojciech's birth among them).
TEST_F(MapSwitches, TheFanListsPersonsOrEvents) {
  ASSERT_TRUE(sim->click(lookup_text("filters.tab_layers")));
  ASSERT_TRUE(click_nth(lookup_text("map.points_places"), 0));
  ASSERT_EQ(map()->filters.points, MapPoints::Places);
  drawn();
  // The whole world, where Lipowiec's births share one pin (the map opens
  // fitted to the family, closer in).
  ASSERT_TRUE(map_testing::wheel_out_to_the_whole_world(*sim, *map()));
  drawn();
  const auto canvas = sim->find_id("map-canvas");
  ASSERT_TRUE(canvas);
  const tk::Size viewport{canvas->bounds.width, canvas->bounds.height};
  const std::string birth = "Wojciech Wrona · Birth · 1840";
  auto hovered = [&] {
    // Over Lipowiec's pin, where the layout put it (the group nearest the place).
    const tk::Point place = project_point(50.02, 20.11);
    std::optional<tk::Point> pin;
    for (const MapPlaceGroup& g : map()->layout->place_groups) {
      const tk::Point p{g.position.first, g.position.second};
      if (!pin || std::hypot(p.x - place.x, p.y - place.y) < std::hypot(pin->x - place.x, pin->y - place.y)) pin = p;
    }
    EXPECT_TRUE(pin);
    if (!pin) return DrawnMap{};
    const tk::Point at = world_to_screen(map_tab_canvas(*map()), *pin, viewport);
    sim->move_to({canvas->bounds.x + at.x, canvas->bounds.y + at.y});
    return drawn();
  };
  struct Step {
    const char* pill;  // none: as the map opens
    bool per_event;
  };
  const Step steps[] = {{nullptr, false}, {"map.fan_events", true}, {"map.fan_people", false}, {"map.fan_events", true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.pill ? s.pill : "as it opens");
    if (s.pill) {
      // The fan's own pill: of the texts so named, the one nearest below
      // the fan's title ("People" and "Events" name other controls too).
      sim->move_to({1, 1});
      sim->rebuild();
      const auto title = sim->find_text(lookup_text("map.fan"));
      ASSERT_TRUE(title);
      std::optional<tk::testing::Found> pill;
      for (const tk::testing::Found& f : sim->all_texts())
        if (f.text == lookup_text(s.pill) && f.bounds.y >= title->bounds.y &&
            (!pill || f.bounds.y - title->bounds.y < pill->bounds.y - title->bounds.y))
          pill = f;
      ASSERT_TRUE(pill);
      sim->click_at({pill->bounds.x + pill->bounds.width / 2, pill->bounds.y + pill->bounds.height / 2});
      EXPECT_EQ(map()->view.fan, s.per_event ? MapFan::Events : MapFan::People);
      EXPECT_EQ(map()->filters.points, MapPoints::Places);
    }
    const DrawnMap m = hovered();
    EXPECT_TRUE(m.has_text("Jan Wrona · Birth · 1866")) << "the fan is open";
    EXPECT_EQ(m.has_text(birth), s.per_event);
  }
}


// Points at the places, at 1024x768: the pointer over Lipowiec's pin opens
// its fan, a move onto Jan's row lights it, and a click on the row (the
// press, the move the toolkit sends onto the same point, the release) opens
// Jan: it is no drag that closes the fan first.
TEST_F(MapSwitches, AClickOnAFanRowOpensItsPerson) {
  sim = &d.view({1024, 768});
  ASSERT_TRUE(sim->click(lookup_text("filters.tab_layers")));
  ASSERT_TRUE(click_nth(lookup_text("map.points_places"), 0));
  ASSERT_EQ(map()->filters.points, MapPoints::Places);
  // The whole world, where Lipowiec's births share one pin (the map opens
  // fitted to the family, closer in).
  ASSERT_TRUE(map_testing::wheel_out_to_the_whole_world(*sim, *map()));
  drawn();
  const auto canvas = sim->find_id("map-canvas");
  ASSERT_TRUE(canvas);
  const tk::Size viewport{canvas->bounds.width, canvas->bounds.height};
  const tk::Point place = project_point(50.02, 20.11);
  std::optional<MapPlaceGroup> group;
  for (const MapPlaceGroup& g : map()->layout->place_groups)
    if (!group || std::hypot(g.position.first - place.x, g.position.second - place.y) <
                      std::hypot(group->position.first - place.x, group->position.second - place.y))
      group = g;
  ASSERT_TRUE(group);
  const MapCanvas shown = map_tab_canvas(*map());
  const tk::Point pin = world_to_screen(shown, {group->position.first, group->position.second}, viewport);
  sim->move_to({canvas->bounds.x + pin.x, canvas->bounds.y + pin.y});
  ASSERT_TRUE(drawn().has_text(kJanLabel)) << "the fan is open";
  const FanLayout fan = layout_fan(map_tab_canvas(*map()), *group, viewport.width, viewport.height);
  std::optional<tk::Point> row;
  for (const FanItem& item : fan.items)
    if (item.caption == kJanLabel)
      row = tk::Point{canvas->bounds.x + item.rect.x + item.rect.width / 2,
                      canvas->bounds.y + item.rect.y + item.rect.height / 2};
  ASSERT_TRUE(row);
  sim->move_to(*row);
  ASSERT_TRUE(drawn().has_text(kJanLabel)) << "the fan stays open on its row";
  sim->click_at(*row);
  auto bare = [](std::optional<std::string> id) {
    std::string t = id.value_or("");
    std::erase(t, '@');
    return t;
  };
  const bool opened = bare(d.app().workspace()->selected_person) == "I2" ||
                      (map() && bare(map()->view.pinned_person) == "I2");
  EXPECT_TRUE(opened) << "the row's person is opened (or pinned, with routes)";
}

// The fade of a life story's older route strokes, mid-film on a copy of the
// example vault: Jan Wrona's story played with the fake clock until his
// family's routes hold strokes more than ten years old, then paused, and the
// fade's pills of the Story tab clicked on the drawn panel.
void write_fade_story_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"v\"\nname = \"V\"\npath = \"{}\"\n",
                                  vault.string()));
}

// The strokes' alphas added up, and how many strokes: a fainter old
// stroke lowers the sum, the same frame gives it back.
struct FadeStrokeSum {
  float alpha = 0;
  std::size_t count = 0;
};

FadeStrokeSum fade_stroke_sum(const DrawnMap& m) {
  FadeStrokeSum s;
  for (const tk::Color& c : m.strokes) s.alpha += c.a;
  s.count = m.strokes_count;
  return s;
}

TEST(MapSwitchesStoryFade, OldRouteStrokesAreFainterWithTheFadeThanWithNever) {
  testing::Driver d{write_fade_story_vault};
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  auto map = [&] { return d.app().workspace()->main_tab.as<MapScreen>(); };
  d.send(m::ShowLifeStory{std::string("@I5@")});
  ASSERT_TRUE(map() && map()->layout && map()->life_story);
  ASSERT_TRUE(std::holds_alternative<fade::Years>(map()->view.fade)) << "the story fades as it opens";
  d.send(m::MapPlayPause{});
  ASSERT_TRUE(map()->film && map()->film->playback.playing);
  // A stroke fades once the point after its end has passed: play until
  // some route has such a point more than ten years before the clock.
  auto old_enough = [&] {
    const MapScreen& s = *map();
    const std::int32_t now = month_number(s.filters.year, s.filters.month);
    for (const MapRoute& r : s.layout->routes)
      for (std::size_t i = 2; i < r.points.size(); ++i)
        if (now - month_number(r.points[i].year, r.points[i].month) > 10 * 12) return true;
    return false;
  };
  for (int frame = 0; frame < 20000 && !old_enough(); ++frame) {
    d.advance(std::chrono::milliseconds(20));
    d.send(m::MapAnimFrame{d.app().clock->now()});
    if (frame % 6 == 0) d.send(m::MapTick{});
  }
  ASSERT_TRUE(old_enough()) << "the film reaches old route strokes; at " << map()->filters.year << ", "
                            << map()->layout->routes.size() << " routes";
  ASSERT_FALSE(map()->film->playback.hold_card && map()->film->playback.hold_card->kind == HoldCardKind::End);
  d.send(m::MapPlayPause{});
  ASSERT_FALSE(map()->film->playback.playing);

  tk::testing::Simulator* sim = &d.view({1280, 1400});
  ASSERT_TRUE(sim->click(lookup_text("map.filters_panel")));
  d.advance(std::chrono::milliseconds(1000));  // the panel's opening
  sim = &d.view({1280, 1400});
  sim->rebuild();
  ASSERT_TRUE(sim->click(lookup_text("filters.tab_story")));
  auto drawn = [&] { return drawn_map_of(*sim); };
  auto pick = [&](const std::string& pill) {
    sim->rebuild();
    ASSERT_TRUE(sim->click(pill)) << pill;
  };
  const std::string ten = lookup_plural_text("map.fade_years", 10);
  const std::string never = lookup_text("map.fade_never");

  pick(ten);
  ASSERT_TRUE(std::holds_alternative<fade::Years>(map()->view.fade));
  const FadeStrokeSum on = fade_stroke_sum(drawn());
  pick(never);
  ASSERT_TRUE(std::holds_alternative<fade::Never>(map()->view.fade));
  const FadeStrokeSum off = fade_stroke_sum(drawn());
  pick(ten);
  const FadeStrokeSum again = fade_stroke_sum(drawn());

  ASSERT_GT(off.count, 0u) << "the frame draws route strokes";
  EXPECT_EQ(on.count, off.count) << "the fade thins strokes, it drops none";
  EXPECT_LT(on.alpha, off.alpha - 0.1f) << "old strokes are fainter with the fade";
  EXPECT_EQ(again.count, on.count);
  EXPECT_NEAR(again.alpha, on.alpha, 1e-3f) << "the fade on again draws the first frame";
}


// A person's map, opened from the whole family's, lays out that person's
// events alone; the whole family's map comes back with everyone's.
TEST(MapSwitchesStoryFade, APersonsMapDrawsThatPersonAlone) {
  testing::Driver d{write_fade_story_vault};
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  auto map = [&] { return d.app().workspace()->main_tab.as<MapScreen>(); };
  auto persons = [&] {
    std::set<std::string> out;
    for (const LaidOutEvent& e : map()->layout->events) out.insert(e.person_id);
    return out;
  };
  d.send(m::ShowMap{});
  ASSERT_TRUE(map() && map()->layout);
  const std::set<std::string> family = persons();
  ASSERT_GT(family.size(), 1u);
  d.send(m::ShowPersonMap{std::string("@I5@")});
  ASSERT_TRUE(map()->layout);
  EXPECT_EQ(persons(), (std::set<std::string>{"@I5@"}));
  d.send(m::ShowMap{});
  EXPECT_EQ(persons(), family);
}

}  // namespace
}  // namespace corvane::ui
