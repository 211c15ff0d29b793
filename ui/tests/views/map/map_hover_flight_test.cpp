// The map's hover while its camera moves on its own: the example vault's
// map at 1024 x 768, the pointer resting on the map while a place picked in
// the Places panel flies the camera there. The pins pass under the pointer
// and none is hovered (no caption, no trail lit) until the camera rests;
// then the pin under the pointer shows its caption again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "gallery/gallery_support.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/screens/map.hpp"
#include "gui/views/map/canvas.hpp"
#include "gui/views/map/hit.hpp"
#include "gui/views/map/render/caption.hpp"
#include "gui/views/map/screen.hpp"
#include "i18n/locale.hpp"
#include "support/drawn_texts.hpp"
#include "support/driver.hpp"
#include "support/example_vault.hpp"
#include "tk/testing.hpp"

namespace corvane::ui::map_hover_flight_test {

using testing::write_example_vault;

struct FlyingMap {
  testing::Driver d{write_example_vault};
  tk::testing::Simulator* sim = nullptr;
  MapScreen* map() { return d.app().workspace()->main_tab.as<MapScreen>(); }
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
  // The event whose pin lies under `at` (window coordinates), as the map
  // draws it now.
  std::optional<std::size_t> pin_under(tk::Point at) {
    const tk::Rect c = canvas();
    return hit_laid_out_event(map_tab_canvas(*map()), {at.x - c.x, at.y - c.y}, c.size());
  }
  std::string caption_of(std::size_t event) {
    const MapCanvas c = map_tab_canvas(*map());
    return draw_event_caption(c.layout->events[event], c.show_ages, c.caption_style, *c.layout);
  }
  bool drawn(const std::string& text) {
    tk::DrawList list;
    sim->ui().draw(list, sim->theme());
    for (const testing::DrawnText& t : testing::drawn_canvas_texts(list))
      if (t.content == text) return true;
    return false;
  }
};

TEST(MapHoverFlight, NoPinIsHoveredWhileTheCameraFliesUnderAPointerAtRest) {
  gallery::register_window_fonts();
  set_locale("en");
  FlyingMap k;
  k.d.start();
  ASSERT_TRUE(k.d.app().vault_open());
  k.sim = &k.d.view({1024, 768});
  ASSERT_TRUE(k.sim->click("Map"));
  k.wait();
  k.sim->tap_char("m", tk::Modifiers{tk::Modifiers::kControl});  // the Places panel
  k.wait();
  ASSERT_TRUE(k.map() && k.map()->layout && k.map()->stage);
  // Every place listed, not only those that ask for attention.
  for (const tk::testing::Found& f : k.sim->all_texts())
    if (f.text.starts_with("All ") && f.text.find_first_not_of("0123456789", 4) == std::string::npos) {
      k.sim->click_at(f.bounds.center());
      break;
    }
  k.frame();
  const std::string place = "Dębnica";
  ASSERT_TRUE(k.sim->find_text(place)) << "the Places panel lists " << place;

  // At rest, the pointer on a pin shows its caption.
  const tk::Rect c = k.canvas();
  std::optional<tk::Point> on_pin;
  for (const LaidOutEvent& e : k.map()->layout->events) {
    const tk::Point p = world_to_screen(map_tab_canvas(*k.map()), {e.x, e.y}, c.size());
    const tk::Point at{c.x + p.x, c.y + p.y};
    if (c.contains(at) && k.pin_under(at)) {
      on_pin = at;
      break;
    }
  }
  ASSERT_TRUE(on_pin);
  k.sim->move_to(*on_pin);
  k.frame();
  ASSERT_TRUE(k.drawn(k.caption_of(*k.pin_under(*on_pin)))) << "hover works while the camera rests";

  // A flight to the place and back: where its pins come to rest, and a
  // flight away from there.
  const auto fly = [&](const std::string& to) {
    // From the place's card back to the list, then the place.
    if (k.sim->find_text("← Back")) {
      k.sim->click("← Back");
      k.frame();
    }
    EXPECT_TRUE(k.sim->click(to));
    for (int i = 0; i < 400 && k.map()->camera_flying; ++i) {
      k.d.advance(std::chrono::milliseconds(16));
      k.d.send(m::MapAnimFrame{k.d.app().clock->now()});
    }
    k.frame();
  };
  fly(place);
  std::optional<tk::Point> rest;
  float nearest = 1e9f;
  const tk::Point middle{c.x + c.width / 2, c.y + c.height / 2};
  for (const LaidOutEvent& e : k.map()->layout->events) {
    if (e.place_label != place) continue;
    const tk::Point p = world_to_screen(map_tab_canvas(*k.map()), {e.x, e.y}, c.size());
    const tk::Point at{c.x + p.x, c.y + p.y};
    if (const float d = std::hypot(at.x - middle.x, at.y - middle.y); k.pin_under(at) && d < nearest) nearest = d, rest = at;
  }
  ASSERT_TRUE(rest) << "a pin of " << place << " where the flight ends";
  fly("Chicago");
  ASSERT_FALSE(k.pin_under(*rest)) << "the map has flown away from the place";

  // The place picked again; the pointer comes back to where its pins will
  // come to rest, and rests there while the camera flies.
  k.sim->click("← Back");
  k.frame();
  ASSERT_TRUE(k.sim->click(place));
  ASSERT_TRUE(k.map()->camera_flying);
  k.sim->move_to(*rest);
  int passed = 0;
  for (int i = 0; i < 400 && k.map()->camera_flying; ++i) {
    k.d.advance(std::chrono::milliseconds(16));
    k.d.send(m::MapAnimFrame{k.d.app().clock->now()});
    if (!k.map()->camera_flying) break;
    k.frame();
    const std::optional<std::size_t> under = k.pin_under(*rest);
    if (!under) continue;
    ++passed;
    EXPECT_FALSE(k.drawn(k.caption_of(*under))) << "frame " << i << ": a pin passing under the pointer is hovered";
  }
  EXPECT_FALSE(k.map()->camera_flying);
  ASSERT_GT(passed, 0) << "some pin passed under the pointer during the flight";

  // The camera at rest: the pin under the pointer is hovered again.
  k.frame();
  const std::optional<std::size_t> under = k.pin_under(*rest);
  ASSERT_TRUE(under) << "the flight ends with the place under the pointer";
  EXPECT_TRUE(k.drawn(k.caption_of(*under)));
}

}  // namespace corvane::ui::map_hover_flight_test
