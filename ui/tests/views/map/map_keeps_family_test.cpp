// The map keeps the family in view: its first view leaves room round the
// pins for their names and fans, a side panel opened beside it (the canvas
// narrower) refits the camera while the person has not moved it and leaves
// a moved camera alone, and a person's own map opens on that person's
// places. Driven through the window's controls at 1024 x 768, a frame drawn
// only when the test asks for one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "../../gallery/gallery_support.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/views/map/canvas.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/screen.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "support/example_vault.hpp"
#include "test_support.hpp"
#include "tk/render.hpp"

namespace corvane::ui::map_keeps_family_test {

namespace fs = std::filesystem;

using testing::write_example_vault;

struct KeptMap;
void pick_in_people_panel(KeptMap& k, const std::string& name);

struct KeptMap {
  testing::Driver d{write_example_vault};
  tk::testing::Simulator* sim_ = nullptr;
  MapScreen* map() { return d.app().workspace()->main_tab.as<MapScreen>(); }
  tk::testing::Simulator& sim() { return *sim_; }
  // A frame as the window draws one: the canvas tells its size, then the
  // view is built again from what that changed.
  void frame() {
    sim().rebuild();
    sim().redraw();
    sim().rebuild();
  }
  void open() {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    sim_ = &d.view({1024, 768});
    ASSERT_TRUE(sim().click("Map"));
    for (int i = 0; i < 4; ++i) d.advance(std::chrono::milliseconds(300));
    frame();
    ASSERT_TRUE(map() && map()->layout && map()->stage);
    ASSERT_GE(map()->layout->events.size(), 3u);
  }
  tk::Point on_canvas(const LaidOutEvent& e) {
    return world_to_screen(map_tab_canvas(*map()), {e.x, e.y}, map()->stage->viewport);
  }
  // The smallest distance of a laid event from the canvas's left, right,
  // top and bottom edges (negative: off the canvas).
  struct Rim {
    float left = 1e9f, right = 1e9f, top = 1e9f, bottom = 1e9f;
  };
  Rim rim() {
    const tk::Size size = map()->stage->viewport;
    Rim r;
    for (const LaidOutEvent& e : map()->layout->events) {
      const tk::Point p = on_canvas(e);
      r.left = std::min(r.left, p.x);
      r.right = std::min(r.right, size.width - p.x);
      r.top = std::min(r.top, p.y);
      r.bottom = std::min(r.bottom, size.height - p.y);
    }
    return r;
  }
};

// Ctrl+B, the name typed in the People panel's search, the person's row.
void pick_in_people_panel(KeptMap& k, const std::string& name) {
  k.sim().tap_char("b", tk::Modifiers{tk::Modifiers::kControl});
  for (int i = 0; i < 4; ++i) k.d.advance(std::chrono::milliseconds(300));
  k.frame();
  ASSERT_TRUE(k.sim().click(lookup_text("action.search")));
  k.sim().type(name);
  k.frame();
  bool clicked = false;
  for (const tk::testing::Found& f : k.sim().all_texts())
    if (f.text.find(name) != std::string::npos) {
      k.sim().click_at(f.bounds.center());
      clicked = true;
      break;
    }
  ASSERT_TRUE(clicked) << name << " in the People panel";
  for (int i = 0; i < 4; ++i) k.d.advance(std::chrono::milliseconds(300));
  k.frame();
}

TEST(MapKeepsFamily, TheFirstViewLeavesRoomForNamesAndFans) {
  KeptMap k;
  k.open();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const tk::Size size = k.map()->stage->viewport;
  const KeptMap::Rim r = k.rim();
  // A place name reaches some 40 px beside its pin and hangs 20 px below
  // it, a person label runs 100 and more beside it, a fan's rows are
  // moved in from the edge: every pin far enough in for them.
  EXPECT_GE(r.left, 0.1f * size.width);
  EXPECT_GE(r.right, 0.1f * size.width);
  EXPECT_GE(r.top, 0.08f * size.height);
  EXPECT_GE(r.bottom, 0.08f * size.height);
}

TEST(MapKeepsFamily, APanelOpenedBesideTheMapRefitsItUntilThePersonMovesIt) {
  KeptMap k;
  k.open();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const float wide = k.map()->stage->viewport.width;
  // The Filters panel, by its pill in the map's header.
  ASSERT_TRUE(k.sim().click(lookup_text("map.filters_panel")));
  for (int i = 0; i < 3; ++i) k.d.advance(std::chrono::milliseconds(300));
  k.frame();
  ASSERT_LT(k.map()->stage->viewport.width, wide - 100) << "the panel takes room from the canvas";
  const float narrow = k.map()->stage->viewport.width;
  KeptMap::Rim r = k.rim();
  EXPECT_GE(r.left, 0.1f * narrow) << "the family stays on the narrower canvas";
  EXPECT_GE(r.right, 0.1f * narrow);
  EXPECT_GE(r.top, 0);
  EXPECT_GE(r.bottom, 0);

  // The person drags the map; closing the panel keeps their camera.
  const auto canvas = k.sim().find_id("map-canvas");
  ASSERT_TRUE(canvas);
  const tk::Point from{canvas->bounds.x + 300, canvas->bounds.y + 300};
  k.sim().press_at(from);
  k.sim().move_to({from.x + 30, from.y + 20});
  k.sim().release_at({from.x + 30, from.y + 20});
  k.frame();
  const tk::Vector moved = k.map()->pan;
  const float zoom = k.map()->zoom;
  ASSERT_TRUE(k.sim().click(lookup_text("map.filters_panel")));
  for (int i = 0; i < 3; ++i) k.d.advance(std::chrono::milliseconds(300));
  k.frame();
  ASSERT_GT(k.map()->stage->viewport.width, narrow + 100) << "the panel closed";
  // The same camera, kept only where the world must still cover the
  // taller canvas.
  const tk::Vector kept = clamp_map_pan(moved, zoom, k.map()->stage->viewport, k.map()->stage->world);
  EXPECT_FLOAT_EQ(k.map()->zoom, zoom);
  EXPECT_FLOAT_EQ(k.map()->pan.x, kept.x);
  EXPECT_FLOAT_EQ(k.map()->pan.y, kept.y);
}

TEST(MapKeepsFamily, APersonsMapOpensOnThatPersonsPlaces) {
  KeptMap k;
  k.open();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const auto family = k.map()->layout;
  // Piotr Wrona's one placed event: his birth in Kraków.
  k.d.send(m::ShowPersonMap{"@I29@"});
  for (int i = 0; i < 4; ++i) k.d.advance(std::chrono::milliseconds(300));
  k.frame();
  MapScreen* map = k.map();
  ASSERT_TRUE(map && map->layout);
  ASSERT_NE(map->layout, family);
  ASSERT_FALSE(map->layout->events.empty());
  const tk::Size size = map->stage->viewport;
  for (const LaidOutEvent& e : map->layout->events) {
    ASSERT_EQ(e.person_id, "@I29@");
    const tk::Point p = k.on_canvas(e);
    EXPECT_NEAR(p.x, size.width / 2, 0.1f * size.width);
    EXPECT_NEAR(p.y, size.height / 2, 0.1f * size.height);
  }
}

}  // namespace corvane::ui::map_keeps_family_test

namespace corvane::ui::map_keeps_family_test {

// A person's map opens on that person's own events, whatever the person did
// to the camera before: the family's places zoomed deep on Kraków with the
// wheel and dragged away, then Piotr Wrona's map from the People panel (his
// one pin in Kraków in view), then the whole family again (every one of its
// pins in view).
TEST(MapKeepsFamily, APersonsMapAndTheWholeFamilyFrameTheirOwnEventsAfterTheCameraWasMoved) {
  KeptMap k;
  k.open();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const auto wait = [&] {
    for (int i = 0; i < 4; ++i) k.d.advance(std::chrono::milliseconds(300));
    k.frame();
  };
  ASSERT_TRUE(k.sim().click(lookup_text("map.filters_panel")));
  wait();
  {
    // The pill beside "Points", not the Places check box below it.
    const auto points = k.sim().find_text(lookup_text("map.points"));
    ASSERT_TRUE(points);
    bool clicked = false;
    for (const tk::testing::Found& f : k.sim().all_texts())
      if (f.text == lookup_text("map.points_places") && std::abs(f.bounds.center().y - points->bounds.center().y) < 4 &&
          f.bounds.x > points->bounds.x) {
        k.sim().click_at(f.bounds.center());
        clicked = true;
        break;
      }
    ASSERT_TRUE(clicked);
  }
  wait();
  ASSERT_EQ(k.map()->filters.points, MapPoints::Places);
  const auto canvas = k.sim().find_id("map-canvas");
  ASSERT_TRUE(canvas);
  // The wheel on Kraków, step by step deep in.
  const auto krakow = [&]() -> std::optional<tk::Point> {
    for (const PlaceTally& p : k.map()->layout->places)
      if (p.short_label == "Kraków") {
        const tk::Point at = world_to_screen(map_tab_canvas(*k.map()), {p.x, p.y}, k.map()->stage->viewport);
        return tk::Point{canvas->bounds.x + at.x, canvas->bounds.y + at.y};
      }
    return std::nullopt;
  };
  const float opened = k.map()->zoom;
  for (int step = 0; step < 24; ++step) {
    const auto at = krakow();
    ASSERT_TRUE(at);
    k.sim().scroll_at(*at, 1);
    k.frame();
  }
  ASSERT_GT(k.map()->zoom, 8 * opened) << "the wheel zoomed in";
  const tk::Point from{canvas->bounds.x + 400, canvas->bounds.y + 300};
  k.sim().press_at(from);
  k.sim().move_to({from.x + 60, from.y - 200});
  k.sim().release_at({from.x + 60, from.y - 200});
  k.frame();
  ASSERT_TRUE(k.map()->camera_moved);

  // Ctrl+B, Piotr in the People panel, his person map.
  pick_in_people_panel(k, "Piotr Wrona");
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_TRUE(k.sim().click(lookup_text("action.person_map")));
  wait();
  ASSERT_TRUE(k.map() && k.map()->layout && k.map()->stage);
  ASSERT_EQ(k.map()->person, "@I29@");
  ASSERT_FALSE(k.map()->layout->events.empty());
  const tk::Size size = k.map()->stage->viewport;
  for (const LaidOutEvent& e : k.map()->layout->events) {
    const tk::Point p = k.on_canvas(e);
    EXPECT_GE(p.x, 0.1f * size.width) << "his pin is in view";
    EXPECT_LE(p.x, 0.9f * size.width);
    EXPECT_GE(p.y, 0.1f * size.height);
    EXPECT_LE(p.y, 0.9f * size.height);
  }
  const float person_zoom = k.map()->zoom;
  {
    const fs::path dir = gallery::gallery_dir() / "map-camera";
    fs::create_directories(dir);
    EXPECT_TRUE(tk::save_png(k.sim().snapshot(), dir / "person-map-after-a-moved-camera.png"));
  }

  ASSERT_TRUE(k.sim().click(lookup_text("action.whole_family")));
  wait();
  ASSERT_FALSE(k.map()->person);
  ASSERT_GT(k.map()->layout->events.size(), 3u);
  EXPECT_LT(k.map()->zoom, person_zoom) << "none of the person's deep zoom is kept";
  const KeptMap::Rim r = k.rim();
  EXPECT_GE(r.left, 0) << "the whole family in view";
  EXPECT_GE(r.right, 0);
  EXPECT_GE(r.top, 0);
  EXPECT_GE(r.bottom, 0);
}

}  // namespace corvane::ui::map_keeps_family_test

namespace corvane::ui::map_keeps_family_test {

// The film ends where the map began: a life story from the People panel,
// Cinema mode (which says that Space plays it), Space, a few seconds of the
// film, Escape: the map has its camera from before the cinema and its
// "Play" control again, with the story's pins in view.
TEST(MapKeepsFamily, LeavingTheFilmGivesBackTheFramingAndThePlayControl) {
  KeptMap k;
  k.open();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const auto wait = [&] {
    for (int i = 0; i < 4; ++i) k.d.advance(std::chrono::milliseconds(300));
    k.frame();
  };
  pick_in_people_panel(k, "Wojciech Wrona");
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_TRUE(k.sim().click(lookup_text("action.life_story")));
  wait();
  ASSERT_TRUE(k.map() && k.map()->life_story && k.map()->layout && k.map()->stage);
  ASSERT_TRUE(k.sim().find_text(lookup_text("map.play")));
  const tk::Vector pan = k.map()->pan;
  const float zoom = k.map()->zoom;
  const tk::Size size = k.map()->stage->viewport;

  ASSERT_TRUE(k.sim().click(lookup_text("map.clean_frame")));
  wait();
  EXPECT_TRUE(k.sim().find_text(lookup_text("map.clean_frame_hint"))) << "the cinema says how to play it";
  k.sim().tap_key(tk::NamedKey::Space);
  for (int i = 0; i < 20; ++i) {
    k.d.advance(std::chrono::milliseconds(250));
    k.frame();
  }
  ASSERT_TRUE(k.map()->playback_running) << "Space plays the film";
  EXPECT_FALSE(k.sim().find_text(lookup_text("map.clean_frame_hint"))) << "the hint gives way to the film";

  k.sim().tap_key(tk::NamedKey::Escape);
  wait();
  wait();
  ASSERT_TRUE(k.map() && k.map()->layout && k.map()->stage);
  EXPECT_FALSE(k.map()->playback_running);
  EXPECT_TRUE(k.sim().find_text(lookup_text("map.play")));
  EXPECT_FALSE(k.sim().find_text(lookup_text("map.pause")));
  // The pan is kept from the canvas's centre: the same place stands there,
  // whatever height the frame round the map gives it now.
  // Kept only where the world must still cover the canvas.
  (void)size;
  const tk::Vector kept = clamp_map_pan(pan, zoom, k.map()->stage->viewport, k.map()->stage->world);
  EXPECT_FLOAT_EQ(k.map()->zoom, zoom) << "the framing from before the film";
  EXPECT_FLOAT_EQ(k.map()->pan.x, kept.x);
  EXPECT_FLOAT_EQ(k.map()->pan.y, kept.y);
  std::size_t in_view = 0;
  const tk::Size now = k.map()->stage->viewport;
  for (const LaidOutEvent& e : k.map()->layout->events) {
    const tk::Point p = k.on_canvas(e);
    if (p.x >= 0 && p.y >= 0 && p.x <= now.width && p.y <= now.height) ++in_view;
  }
  EXPECT_GT(in_view, 0u) << "the story's pins are in view";
}

}  // namespace corvane::ui::map_keeps_family_test
