// The map shows what it names: on a large family spread over the United
// States the cluster bubbles stand apart and no name lies under a bubble,
// at the first view and wheel step by step closer in; on the example
// family no name is printed over another. Driven through the window at
// 1024 x 768, a frame drawn only when the test asks for one; each view is
// written to build/gallery/map-names/ to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../../gallery/gallery_support.hpp"
#include "gui/views/map/canvas.hpp"
#include "gui/views/map/clustering.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/screen.hpp"
#include "i18n/locale.hpp"
#include "support/drawn_texts.hpp"
#include "support/driver.hpp"
#include "support/example_vault.hpp"
#include "test_support.hpp"
#include "tk/render.hpp"

namespace corvane::ui::map_names_uncovered_test {

namespace fs = std::filesystem;

struct Town {
  const char* name;
  double lat, lon;
};

// Towns across the country, close neighbours among them (Vallejo, San
// Francisco and Sacramento; Summerville and Charleston).
constexpr Town kTowns[] = {
    {"Albany", 42.65, -73.75},        {"Red Bluff", 40.18, -122.24},    {"Vallejo", 38.10, -122.26},
    {"Las Vegas", 36.17, -115.14},    {"Duluth", 46.79, -92.10},        {"Topeka", 39.05, -95.68},
    {"Poplar Bluff", 36.76, -90.39},  {"Summerville", 33.02, -80.18},   {"Palm Coast", 29.58, -81.21},
    {"Kerrville", 30.05, -99.14},     {"Boston", 42.36, -71.06},        {"New York", 40.71, -74.01},
    {"Philadelphia", 39.95, -75.17},  {"Baltimore", 39.29, -76.61},     {"Richmond", 37.54, -77.44},
    {"Charleston", 32.78, -79.93},    {"Savannah", 32.08, -81.09},      {"Atlanta", 33.75, -84.39},
    {"Nashville", 36.16, -86.78},     {"Louisville", 38.25, -85.76},    {"Cincinnati", 39.10, -84.51},
    {"Columbus", 39.96, -83.00},      {"Cleveland", 41.50, -81.69},     {"Pittsburgh", 40.44, -80.00},
    {"Buffalo", 42.89, -78.88},       {"Detroit", 42.33, -83.05},       {"Chicago", 41.88, -87.63},
    {"Milwaukee", 43.04, -87.91},     {"Minneapolis", 44.98, -93.27},   {"St. Louis", 38.63, -90.20},
    {"Kansas City", 39.10, -94.58},   {"Omaha", 41.26, -95.93},         {"Denver", 39.74, -104.99},
    {"Salt Lake City", 40.76, -111.89}, {"Phoenix", 33.45, -112.07},    {"Albuquerque", 35.08, -106.65},
    {"Dallas", 32.78, -96.80},        {"Houston", 29.76, -95.37},       {"San Antonio", 29.42, -98.49},
    {"New Orleans", 29.95, -90.07},   {"Memphis", 35.15, -90.05},       {"Sacramento", 38.58, -121.49},
    {"San Francisco", 37.77, -122.42}, {"Los Angeles", 34.05, -118.24}, {"San Diego", 32.72, -117.16},
    {"Portland", 45.52, -122.68},     {"Seattle", 47.61, -122.33},      {"Spokane", 47.66, -117.43},
    {"Boise", 43.62, -116.20},        {"Jacksonville", 30.33, -81.66},  {"Tampa", 27.95, -82.46},
    {"Miami", 25.76, -80.19},
};
constexpr std::size_t kTownCount = std::size(kTowns);

// Some 1,500 persons, each born in one town and dead in another, the
// towns unevenly peopled (a large city's bubble beside a small town's).
void write_us_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Far family";
  for (std::size_t i = 0; i < kTownCount; ++i)
    corvane::testing::spit(vault / "Places" / fmt::format("L{}.md", i + 1),
                           fmt::format("---\ntype: place\nid: L{}\nname: {}\nlat: {}\nlon: {}\nsource: manual\n---\n",
                                       i + 1, kTowns[i].name, kTowns[i].lat, kTowns[i].lon));
  for (std::size_t k = 0; k < 1500; ++k) {
    const std::size_t born = (k * k + 3 * k) % kTownCount, died = (k * 7 + 11) % kTownCount;
    corvane::testing::spit(
        vault / "Persons" / fmt::format("I{}.md", k + 1),
        fmt::format("---\ntype: person\nid: I{}\ngiven: Given{}\nsurname: Far\nborn: {}-03-04\nbirthplace: "
                    "'[[L{}|{}]]'\ndied: {}-05-06\ndeathplace: '[[L{}|{}]]'\n---\n",
                    k + 1, k + 1, 1800 + k % 90, born + 1, kTowns[born].name, 1870 + k % 90, died + 1,
                    kTowns[died].name));
  }
  home.write_settings(fmt::format(
      "update_check = false\nautocommit = false\n[[vaults]]\nid = \"us\"\nname = \"Far\"\npath = \"{}\"\n",
      vault.string()));
}

struct NamedMap {
  explicit NamedMap(const std::function<void(testing::ScratchHome&)>& setup) : d(setup) {}
  testing::Driver d;
  tk::testing::Simulator* sim = nullptr;
  MapScreen* map() { return d.app().workspace()->main_tab.as<MapScreen>(); }
  void frame() {
    sim->rebuild();
    sim->redraw();
    sim->rebuild();
  }
  void wait() {
    for (int i = 0; i < 6; ++i) d.advance(std::chrono::milliseconds(300));
    frame();
  }
  void open() {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    sim = &d.view({1024, 768});
    ASSERT_TRUE(sim->click("Map"));
    wait();
    ASSERT_TRUE(map() && map()->layout && map()->stage);
  }
  tk::Rect canvas() { return sim->find_id("map-canvas")->bounds; }
  std::vector<testing::DrawnText> texts() {
    tk::DrawList list;
    sim->ui().draw(list, sim->theme());
    std::vector<testing::DrawnText> out;
    const tk::Rect c = canvas();
    for (testing::DrawnText& t : testing::drawn_canvas_texts(list))
      if (tk::testing::inside(t.canvas, c) && t.box.intersects(c)) out.push_back(std::move(t));
    return out;
  }
  // The bubbles in view, in window pixels: centre and radius.
  struct Bubble {
    tk::Point at;
    float r;
    std::uint64_t count;
  };
  std::vector<Bubble> bubbles() {
    const MapCanvas c = map_tab_canvas(*map());
    const tk::Size size = map()->stage->viewport;
    if (!clusters_shown(c, size)) return {};
    const tk::Rect on = canvas();
    std::vector<Bubble> out;
    for (const PointCluster& b : map_point_clusters(c)) {
      const tk::Point p = world_to_screen(c, {b.x, b.y}, size);
      const float r = cluster_radius(b.count);
      if (p.x < -r || p.y < -r || p.x > size.width + r || p.y > size.height + r) continue;
      out.push_back({{on.x + p.x, on.y + p.y}, r, b.count});
    }
    return out;
  }
  void picture(const std::string& name) {
    const fs::path dir = gallery::gallery_dir() / "map-names";
    fs::create_directories(dir);
    EXPECT_TRUE(tk::save_png(sim->snapshot(), dir / (name + ".png"))) << name;
  }
};

// How far a text's box reaches into a circle (0: not at all).
bool text_under_circle(const tk::Rect& box, tk::Point at, float r) {
  // The ink of a line of text stands inside its box's line height.
  const float inset = 0.15f * box.height;
  const float x = std::clamp(at.x, box.x, box.right()), y = std::clamp(at.y, box.y + inset, box.bottom() - inset);
  return std::hypot(at.x - x, at.y - y) < r - 0.5f;
}

bool boxes_overlap(const tk::Rect& a, const tk::Rect& b) {
  // Letters sit inside their boxes' line height: a pixel of slack on each side.
  const float ax0 = a.x + 1, ax1 = a.right() - 1, ay0 = a.y + 0.15f * a.height, ay1 = a.bottom() - 0.15f * a.height;
  const float bx0 = b.x + 1, bx1 = b.right() - 1, by0 = b.y + 0.15f * b.height, by1 = b.bottom() - 0.15f * b.height;
  return ax0 < bx1 && bx0 < ax1 && ay0 < by1 && by0 < ay1;
}

TEST(MapNamesUncovered, BubblesStandApartAndNoNameLiesUnderOneAtEachZoom) {
  gallery::register_window_fonts();
  set_locale("en");
  NamedMap k(write_us_vault);
  k.open();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  for (int step = 0; step <= 3; ++step) {
    SCOPED_TRACE(fmt::format("{} wheel steps in", step));
    if (step > 0) {
      k.sim->scroll_at(k.canvas().center(), 1);
      k.wait();
    }
    k.picture(fmt::format("us-{}", step));
    const std::vector<NamedMap::Bubble> bubbles = k.bubbles();
    if (step == 0) {
      ASSERT_GT(bubbles.size(), 10u) << "the family is drawn in bubbles";
    }
    for (std::size_t i = 0; i < bubbles.size(); ++i)
      for (std::size_t j = i + 1; j < bubbles.size(); ++j) {
        const float d = std::hypot(bubbles[i].at.x - bubbles[j].at.x, bubbles[i].at.y - bubbles[j].at.y);
        EXPECT_GE(d, bubbles[i].r + bubbles[j].r)
            << "bubbles " << bubbles[i].count << " and " << bubbles[j].count << " overlap";
      }
    std::size_t names = 0;
    for (const testing::DrawnText& t : k.texts()) {
      const bool digits = std::all_of(t.content.begin(), t.content.end(), [](char c) { return c >= '0' && c <= '9'; });
      for (const NamedMap::Bubble& b : bubbles) {
        // A bubble's own count.
        if (digits && std::hypot(t.box.center().x - b.at.x, t.box.center().y - b.at.y) < b.r) continue;
        EXPECT_FALSE(text_under_circle(t.box, b.at, b.r))
            << "\"" << t.content << "\" lies under bubble " << b.count << " at " << b.at.x << "," << b.at.y << " r " << b.r
            << "; text " << t.box.x << "," << t.box.y << " " << t.box.width << "x" << t.box.height << " canvas " << k.canvas().x << "," << k.canvas().y;
      }
      if (!digits) ++names;
    }
    EXPECT_GT(names, 3u) << "names are still drawn";
  }
}

TEST(MapNamesUncovered, NoNameOfTheExampleFamilysMapIsPrintedOverAnother) {
  gallery::register_window_fonts();
  set_locale("en");
  NamedMap k(testing::write_example_vault);
  k.open();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  std::set<std::string> place_names;
  for (const PlaceTally& p : k.map()->layout->places) place_names.insert(p.short_label);
  for (int step = 0; step <= 2; ++step) {
    SCOPED_TRACE(fmt::format("{} wheel steps in", step));
    if (step > 0) {
      k.sim->scroll_at(k.canvas().center(), 1);
      k.wait();
    }
    k.picture(fmt::format("example-{}", step));
    const std::vector<testing::DrawnText> texts = k.texts();
    std::size_t labels = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // The family's own texts: person labels and the names of its places.
      const bool own = texts[i].content.find(" \xc2\xb7 ") != std::string::npos || place_names.contains(texts[i].content);
      if (!own) continue;
      ++labels;
      for (std::size_t j = 0; j < texts.size(); ++j) {
        if (j == i) continue;
        EXPECT_FALSE(boxes_overlap(texts[i].box, texts[j].box))
            << "\"" << texts[i].content << "\" is printed over \"" << texts[j].content << "\"";
      }
    }
    if (step == 0) {
      EXPECT_GT(labels, 2u) << "the family's names are drawn";
    }
  }
}

// A person's map of one event keeps the place's surroundings in view:
// Piotr Wrona's map, opened from the People panel, shows some degrees of
// land round Kraków, with the names of other towns or of the country.
TEST(MapNamesUncovered, AOneEventPersonsMapShowsThePlacesSurroundings) {
  gallery::register_window_fonts();
  set_locale("en");
  NamedMap k(testing::write_example_vault);
  k.open();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  // Ctrl+B, his name typed in the People panel's search, his row.
  k.sim->tap_char("b", tk::Modifiers{tk::Modifiers::kControl});
  k.wait();
  ASSERT_TRUE(k.sim->click(lookup_text("action.search")));
  k.sim->type("Piotr");
  k.wait();
  {
    bool clicked = false;
    for (const tk::testing::Found& f : k.sim->all_texts())
      if (f.text.find("Piotr Wrona") != std::string::npos) {
        k.sim->click_at(f.bounds.center());
        clicked = true;
        break;
      }
    ASSERT_TRUE(clicked) << "Piotr in the People panel";
  }
  k.wait();
  ASSERT_TRUE(k.sim->click(lookup_text("action.person_map")));
  k.wait();
  ASSERT_TRUE(k.map() && k.map()->layout && k.map()->stage);
  ASSERT_EQ(k.map()->person, "@I29@");
  ASSERT_EQ(k.map()->layout->events.size(), 1u) << "one event: his birth";
  k.picture("one-event");
  // Degrees of longitude across the canvas (the world is 360 degrees wide).
  const float degrees = k.map()->stage->viewport.width / k.map()->zoom / k.map()->layout->world_w * 360;
  EXPECT_GE(degrees, 3) << "the view is not a street's width";
  std::set<std::string> own;
  for (const PlaceTally& p : k.map()->layout->places) own.insert(p.short_label);
  std::vector<std::string> around;
  for (const testing::DrawnText& t : k.texts())
    if (!own.contains(t.content) && t.content.find(" \xc2\xb7 ") == std::string::npos) around.push_back(t.content);
  EXPECT_GE(around.size(), 2u) << "names of the place's surroundings";
}

}  // namespace corvane::ui::map_names_uncovered_test
