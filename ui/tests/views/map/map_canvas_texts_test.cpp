// The map's texts stay on its canvas while a side panel narrows it: the
// example vault's map at 1024 x 768 with the Filters panel open and one pin
// for each place, the map dragged by hand until the busiest place lies at
// each edge in turn and the pointer rests on its pin. The fan's rows, the
// place names, the labels and the base map's names each lie wholly on the
// canvas or wholly off it. A frame is drawn only when the test asks for
// one; each view is written to build/gallery/map-texts/ to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <set>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../../gallery/gallery_support.hpp"
#include "gui/views/map/canvas.hpp"
#include "gui/views/map/fan.hpp"
#include "gui/views/map/render/fan.hpp"
#include "gui/views/map/render/pins.hpp"
#include "gui/views/map/reveal.hpp"
#include "gui/views/map/screen.hpp"
#include "i18n/locale.hpp"
#include "support/drawn_texts.hpp"
#include "support/driver.hpp"
#include "support/example_vault.hpp"
#include "test_support.hpp"
#include "tk/render.hpp"

namespace corvane::ui::map_canvas_texts_test {

namespace fs = std::filesystem;

using testing::write_example_vault;

// Whether the segment from A to B passes through the rectangle (shrunk by
// a pixel: a line that grazes a row's rim passes it).
bool segment_crosses(tk::Point a, tk::Point b, const tk::Rect& r) {
  const float x0 = r.x + 1, x1 = r.right() - 1, y0 = r.y + 1, y1 = r.bottom() - 1;
  if (x0 >= x1 || y0 >= y1) return false;
  // Clipped against the rectangle's slabs.
  float t0 = 0, t1 = 1;
  const float dx = b.x - a.x, dy = b.y - a.y;
  for (const auto& [p, q] : {std::pair{-dx, a.x - x0}, std::pair{dx, x1 - a.x}, std::pair{-dy, a.y - y0},
                             std::pair{dy, y1 - a.y}}) {
    if (p == 0) {
      if (q < 0) return false;
      continue;
    }
    const float t = q / p;
    if (p < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

struct TextsMap {
  testing::Driver d{write_example_vault};
  tk::testing::Simulator* sim = nullptr;
  MapScreen* map() { return d.app().workspace()->main_tab.as<MapScreen>(); }
  // A frame as the window draws one: the canvas tells its size, then the
  // view is built again from what that changed.
  void frame() {
    sim->rebuild();
    sim->redraw();
    sim->rebuild();
  }
  void wait() {
    for (int i = 0; i < 4; ++i) d.advance(std::chrono::milliseconds(300));
    frame();
  }
  tk::Rect canvas() { return sim->find_id("map-canvas")->bounds; }
  tk::Point pin_of(const MapPlaceGroup& g) {
    const tk::Rect c = canvas();
    const tk::Point p =
        world_to_screen(map_tab_canvas(*map()), {g.position.first, g.position.second}, map()->stage->viewport);
    return {c.x + p.x, c.y + p.y};
  }
  // The texts the map's canvases cut: none may be.
  std::vector<std::string> cut_texts() {
    const tk::Rect c = canvas();
    tk::DrawList list;
    sim->ui().draw(list, sim->theme());
    std::vector<std::string> out;
    for (const testing::DrawnText& t : testing::drawn_canvas_texts(list)) {
      if (!tk::testing::inside(t.canvas, c) || !t.box.intersects(c)) continue;
      const float slack_y = t.box.height * 0.25f;
      if (t.box.x < c.x - 1 || t.box.right() > c.right() + 1 || t.box.y < c.y - slack_y ||
          t.box.bottom() > c.bottom() + slack_y)
        out.push_back(fmt::format("\"{}\" at ({:.0f}, {:.0f}) {:.0f}x{:.0f}", t.content, t.box.x, t.box.y, t.box.width,
                                  t.box.height));
    }
    return out;
  }
  std::vector<std::string> drawn() {
    tk::DrawList list;
    sim->ui().draw(list, sim->theme());
    std::vector<std::string> out;
    for (const testing::DrawnText& t : testing::drawn_canvas_texts(list)) out.push_back(t.content);
    return out;
  }
  void picture(const std::string& name) {
    const fs::path dir = gallery::gallery_dir() / "map-texts";
    fs::create_directories(dir);
    EXPECT_TRUE(tk::save_png(sim->snapshot(), dir / (name + ".png"))) << name;
  }
};

TEST(MapCanvasTexts, FansAtEachEdgeOfTheNarrowedMapStayOnIt) {
  gallery::register_window_fonts();
  set_locale("en");
  TextsMap k;
  k.d.start();
  ASSERT_TRUE(k.d.app().vault_open());
  k.sim = &k.d.view({1024, 768});
  ASSERT_TRUE(k.sim->click("Map"));
  k.wait();
  // The Filters panel by its pill in the map's header, then one pin for
  // each place.
  ASSERT_TRUE(k.sim->click(lookup_text("map.filters_panel")));
  k.wait();
  {
    // The pill beside "Points", not the Places check box below it.
    const auto points = k.sim->find_text(lookup_text("map.points"));
    ASSERT_TRUE(points);
    bool clicked = false;
    for (const tk::testing::Found& f : k.sim->all_texts())
      if (f.text == lookup_text("map.points_places") && std::abs(f.bounds.center().y - points->bounds.center().y) < 4 &&
          f.bounds.x > points->bounds.x) {
        k.sim->click_at(f.bounds.center());
        clicked = true;
        break;
      }
    ASSERT_TRUE(clicked);
  }
  k.wait();
  ASSERT_EQ(k.map()->filters.points, MapPoints::Places);
  ASSERT_TRUE(k.map() && k.map()->layout && k.map()->stage);
  EXPECT_EQ(k.cut_texts(), std::vector<std::string>{}) << "the map as the panel opened it";
  k.picture("filters-panel");

  // The place whose fan has the most rows.
  const MapCanvas canvas = map_tab_canvas(*k.map());
  const auto groups = current_place_groups(canvas);
  ASSERT_TRUE(groups && !groups->empty());
  const MapPlaceGroup* busiest = nullptr;
  std::size_t rows = 0;
  for (const MapPlaceGroup& g : *groups)
    if (const std::size_t n = fan_entries(g, k.map()->layout->events, canvas.fan_per_event).size(); n > rows)
      rows = n, busiest = &g;
  ASSERT_TRUE(busiest && rows >= 2);
  const MapPlaceGroup group = *busiest;

  // The wheel turned up over its pin, so that the map can be dragged to
  // put the place at any edge (zoomed out, the world's rim stops it).
  for (int turn = 0; turn < 5; ++turn) {
    k.sim->move_to(k.pin_of(group));
    k.sim->scroll_at(k.pin_of(group), 2);
    k.frame();
  }
  const tk::Rect c = k.canvas();
  const struct {
    const char* edge;
    tk::Point at;
  } edges[] = {{"left", {c.x + 16, c.y + c.height / 2}},
               {"right", {c.right() - 16, c.y + c.height / 2}},
               {"top", {c.x + c.width / 2, c.y + 16}},
               // So near the top that the count badge hangs below the pin.
               {"top rim", {c.x + c.width / 3, c.y + 9}},
               {"bottom", {c.x + c.width / 2, c.bottom() - 16}}};
  for (const auto& [edge, at] : edges) {
    SCOPED_TRACE(edge);
    // The map dragged by hand, from the pin to the edge, in steps.
    const tk::Point from = k.pin_of(group);
    k.sim->press_at(from);
    for (int step = 1; step <= 8; ++step) {
      const float t = static_cast<float>(step) / 8;
      k.sim->move_to({from.x + (at.x - from.x) * t, from.y + (at.y - from.y) * t});
    }
    k.sim->release_at(at);
    k.frame();
    // The pointer rests on the pin: its fan opens.
    const tk::Point pin = k.pin_of(group);
    ASSERT_LT(std::abs(pin.x - at.x) + std::abs(pin.y - at.y), 2) << "dragged to " << pin.x << ", " << pin.y;
    k.sim->move_to(pin);
    k.frame();
    const FanLayout fan = layout_fan(map_tab_canvas(*k.map()), group, c.width, c.height);
    const std::vector<std::string> texts = k.drawn();
    for (const FanItem& item : fan.items)
      EXPECT_NE(std::find(texts.begin(), texts.end(), item.caption), texts.end()) << "the open fan's row " << item.caption;
    EXPECT_EQ(k.cut_texts(), std::vector<std::string>{});
    // Each row's leader line runs from the pin to its row past no other
    // row's text.
    for (const FanItem& item : fan.items) {
      const tk::Point near = fan_near_edge(item.rect, fan.centre);
      for (const FanItem& other : fan.items) {
        if (&other == &item) continue;
        EXPECT_FALSE(segment_crosses(fan.centre, near, other.rect))
            << "the line to \"" << item.caption << "\" crosses \"" << other.caption << "\"";
      }
    }
    // No count badge lies on a place's name.
    const MapCanvas now = map_tab_canvas(*k.map());
    std::set<std::string> names;
    for (const PlaceTally& p : now.layout->places) names.insert(p.short_label);
    tk::DrawList list;
    k.sim->ui().draw(list, k.sim->theme());
    const std::vector<testing::DrawnText> drawn = testing::drawn_canvas_texts(list);
    for (const MapPlaceGroup& g : *current_place_groups(now)) {
      if (g.persons.size() < 2) continue;
      const tk::Point at = k.pin_of(g);
      const tk::Rect edges(c.x, c.y, c.width, c.height);
      const std::optional<tk::Rect> badge = map_badge_rect(at, g.persons.size(), edges);
      if (!badge) continue;
      for (const testing::DrawnText& t : drawn)
        if (names.contains(t.content)) {
          const tk::Rect ink(t.box.x + 1, t.box.y + 0.15f * t.box.height, t.box.width - 2, 0.7f * t.box.height);
          EXPECT_FALSE(ink.intersects(*badge)) << "a count badge covers \"" << t.content << "\"";
        }
    }
    k.picture(fmt::format("fan-{}", edge));
  }
}

}  // namespace corvane::ui::map_canvas_texts_test
