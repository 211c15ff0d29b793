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
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "tk/draw.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// Lipowiec was Lindenau until 1900; Wojciech died there in 1880 and was
// married to Maria, born in Boston.
void write_switches_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Switches";
  corvane::testing::spit(vault / "Places/L1.md",
                         "---\ntype: place\nid: L1\nname: Lipowiec\nlat: 50.02\nlon: 20.11\nsource: manual\n"
                         "historical_names:\n- name: Lindenau\n  from: 1800\n  to: 1900\n---\n");
  corvane::testing::spit(vault / "Places/L2.md",
                         "---\ntype: place\nid: L2\nname: Boston\nlat: 42.36\nlon: -71.06\nsource: manual\n---\n");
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
  person("I3", "Anna", "1895-07-09", "L2");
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
  DrawnMap drawn() {
    sim->rebuild();
    sim->redraw();
    sim->rebuild();
    tk::DrawList list;
    sim->ui().draw(list, sim->theme());
    DrawnMap out;
    collect_drawn(list, false, out);
    return out;
  }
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
       [](MapSwitches& t) { return t.drawn().has_stroke(tk::Color{map_palette::waterline.r, map_palette::waterline.g, map_palette::waterline.b, 0.14f}); }},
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

}  // namespace
}  // namespace corvane::ui
