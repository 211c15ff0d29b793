// The map canvas driven as a person drives it (the toolkit's Simulator over
// the drawn canvas): the stage report, drags, clicks, wheel turns, right
// presses and hover, and the pointer shape read from the program.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/views/map/clustering.hpp"
#include "gui/views/map/hit.hpp"
#include "gui/views/map/render.hpp"
#include "gui/views/map/render/fan.hpp"
#include "gui/views/map/stage.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

// Drives a map canvas through the toolkit's simulator and checks the messages it sends back, the
// geometry behind them and the pointer shape it asks for. The input tests fill a bench's layout
// and canvas options, settle it so that the stage report is out of the way, then move, press or
// scroll and take the messages seen since. The bench writes pan, zoom and stage messages back into
// its canvas, so the next view and the next coordinate conversion start from the changed state.
// Other tests call the geometry functions or the canvas program directly, with no simulator
// between.
constexpr tk::Size kMapCanvasWindow{800, 400};

// Sets only the person and the world position; a test that needs a place, a name, a year or the
// current flag adds it afterwards.
LaidOutEvent map_canvas_event(std::string person, float x, float y) {
  LaidOutEvent e;
  e.person_id = std::move(person);
  e.x = x;
  e.y = y;
  return e;
}

// A canvas filling the window; pan, zoom and stage messages are applied as
// the views handler applies them, and every message is kept.
struct MapCanvasBench {
  // Shared with the canvas, so a test can go on editing it through the bench after the simulator
  // exists.
  std::shared_ptr<MapLayout> layout = std::make_shared<MapLayout>();
  MapCanvas canvas;
  std::vector<Message> seen;
  tk::Size window = kMapCanvasWindow;
  // Declared last because members are built in order of declaration and view() reads the layout
  // and the canvas. The callback holds `this`, so a bench must stay where it was built and not be
  // copied or moved.
  tk::testing::Simulator sim{[this] { return view(); }, kMapCanvasWindow};

  explicit MapCanvasBench(tk::Size size = kMapCanvasWindow) : window(size), sim{[this] { return view(); }, size} {
    // With this world, zoom 0.4 gives 2000 x 0.4 = 800 by 1000 x 0.4 = 400: the world exactly
    // fills the default window.
    layout->world_w = 2000;
    layout->world_h = 1000;
    canvas.zoom = 0.4f;
    canvas.min_zoom = 0.4f;
    sim.set_update([this](const tk::Message& m) {
      const Message* mine = message_of(m);
      // A toolkit message that carries no application message is dropped here and does not count
      // in what a test takes.
      if (!mine) return;
      seen.push_back(*mine);
      // The pan is stored as it came, with no clamping, so tests can compare it with the pointer's
      // travel.
      if (const auto* pan = mine->get_if<m::CanvasPan>()) canvas.pan = pan->v0;
      if (const auto* zoom = mine->get_if<m::Zoom>()) {
        // Offset and scale belong together: with only one applied, the world point under the
        // cursor would slip.
        canvas.pan = zoom->offset;
        canvas.zoom = zoom->scale;
      }
      if (const auto* stage = mine->get_if<m::MapStage>()) canvas.stage = *stage->v0;
    });
  }
  tk::Element view() {
    // Assigned at each build, so a test that replaces the bench's layout pointer is followed too.
    canvas.layout = layout;
    return tk::element(tk::canvas_of(map_canvas_program(canvas)).width(tk::fill()).height(tk::fill()));
  }
  // Uses the pan and zoom of this moment; a point worked out before a drag or a wheel turn is
  // stale after it.
  tk::Point screen_of(float x, float y) const { return world_to_screen(canvas, {x, y}, window); }
  // Hands over the messages and leaves the list empty, so that the next check sees only what came
  // after this call.
  std::vector<Message> take() { return std::exchange(seen, {}); }
  // The stage known, so that redraws go on to pan, zoom and hover.
  void settle() {
    // The first build takes up the test's edits, the redraw brings out the stage report, and the
    // second build gives the stored stage to the program. Without that last build the program
    // would still hold the canvas from before its report. The final take drops the report, so
    // tests can count messages from zero.
    sim.rebuild();
    sim.redraw();
    sim.rebuild();
    take();
  }
};

// Copies out the payloads of one message type in the order they were sent, so back() is the
// latest; other types are skipped silently.
template <class M>
std::vector<M> map_canvas_all(const std::vector<Message>& messages) {
  std::vector<M> out;
  for (const Message& m : messages)
    if (const auto* x = m.get_if<M>()) out.push_back(*x);
  return out;
}

std::vector<Message> map_canvas_not_pans(const std::vector<Message>& messages) {
  std::vector<Message> out;
  for (const Message& m : messages)
    if (!m.get_if<m::CanvasPan>()) out.push_back(m);
  return out;
}

TEST(MapCanvas, ViewTransformRoundTrips) {
  MapCanvas c;
  auto layout = std::make_shared<MapLayout>();
  layout->world_w = 2000;
  layout->world_h = 1000;
  c.layout = layout;
  c.zoom = 0.4f;
  c.pan = {30, -10};
  const tk::Size size{800, 400};
  // The world's centre sits at the canvas centre plus the pan.
  const tk::Point centre = world_to_screen(c, {1000, 500}, size);
  // 800 / 2 + 30 = 430 across and 400 / 2 - 10 = 190 down.
  EXPECT_FLOAT_EQ(centre.x, 430);
  EXPECT_FLOAT_EQ(centre.y, 190);
  const tk::Point back = screen_to_world(c, centre, size);
  EXPECT_FLOAT_EQ(back.x, 1000);
  EXPECT_FLOAT_EQ(back.y, 500);
  const tk::Rect v = visible_world_rect(c, size);
  // The left edge, canvas x 0, lies at (0 - 400 - 30) / 0.4 + 1000 = -75: a pan to the right shows
  // space beyond the world's left rim. The size is 800 / 0.4 by 400 / 0.4, whatever the pan.
  EXPECT_FLOAT_EQ(v.x, -75);
  EXPECT_FLOAT_EQ(v.width, 2000);
  EXPECT_FLOAT_EQ(v.height, 1000);
  EXPECT_DOUBLE_EQ(world_longitude(1000), 0);
  EXPECT_DOUBLE_EQ(world_latitude(0), 90);
  EXPECT_DOUBLE_EQ(world_latitude(1000), -90);
  // The larger of the two ratios wins, so that no side is left bare: 1280 / 2000 = 0.64 against
  // 800 / 1000 = 0.8, and below 0.54 against 1.92.
  EXPECT_FLOAT_EQ(map_cover_zoom({1280, 800}), 0.8f);
  EXPECT_FLOAT_EQ(map_cover_zoom({1080, 1920}), 1.92f);
  // At zoom 0.8 the world is 1600 x 800 on a 1280 x 800 canvas: x may move
  // 160 either way, y not at all.
  const tk::Vector clamped = clamp_map_pan({500, -40}, 0.8f, {1280, 800}, {2000, 1000});
  EXPECT_FLOAT_EQ(clamped.x, 160);
  EXPECT_FLOAT_EQ(clamped.y, 0);
  EXPECT_FLOAT_EQ(clamp_map_pan({-500, 0}, 0.8f, {1280, 800}, {2000, 1000}).x, -160);
  EXPECT_FLOAT_EQ(clamp_map_pan({50, 0}, 0.8f, {1280, 800}, {2000, 1000}).x, 50);
}

// The report ends only because the bench stores the stage and the next build passes it back to the
// program. That is why a rebuild stands before each redraw.
TEST(MapCanvas, StageIsReportedOnceThenRedrawsGoOn) {
  MapCanvasBench b;
  b.sim.rebuild();
  b.sim.redraw();
  auto stages = map_canvas_all<m::MapStage>(b.take());
  // Asserted, not just expected, since the lines below read the first element.
  ASSERT_EQ(stages.size(), 1u);
  EXPECT_FLOAT_EQ(stages[0].v0->viewport.width, 800);
  EXPECT_FLOAT_EQ(stages[0].v0->world.width, 2000);
  const tk::Rect expected = caption_clear_rect(800, 400, 100, false);
  EXPECT_FLOAT_EQ(stages[0].v0->clear.y, expected.y);
  b.sim.rebuild();
  b.sim.redraw();
  EXPECT_TRUE(map_canvas_all<m::MapStage>(b.take()).empty()) << "an unchanged stage is not sent again";
  // A change of the text scale changes the clear rectangle: one report.
  b.canvas.text_scale = 150;
  b.sim.rebuild();
  b.sim.redraw();
  EXPECT_EQ(map_canvas_all<m::MapStage>(b.take()).size(), 1u);
  // A NaN always differs.
  Stage nan_stage;
  nan_stage.clear.x = std::nanf("");
  // The same object on both sides shows that the comparison goes by value: a shortcut for
  // identical addresses would answer true here.
  EXPECT_FALSE(stage_same(nan_stage, nan_stage));
}

TEST(MapCanvas, CaptionClearRect) {
  // 0 x 0 gives the empty rectangle.
  const tk::Rect none = caption_clear_rect(0, 0, 100, false);
  EXPECT_FLOAT_EQ(none.x, 0);
  EXPECT_FLOAT_EQ(none.y, 0);
  EXPECT_FLOAT_EQ(none.width, 0);
  EXPECT_FLOAT_EQ(none.height, 0);
  // A wide view: 5 % margins; the box of three body lines and a year line
  // at 100 %: 10 + (4 + 1.3 x 26 + 65 + 10 + 1.3 x 15) = 142.3.
  EXPECT_NEAR(caption_row_total(false, true, 3, 26, 15, 10, 4), 142.3f, 1e-3f);
  // With a single line the sum is 10 + 10 + 1.3 x 15 + 26 = 65.5.
  EXPECT_NEAR(caption_row_total(true, false, 1, 26, 15, 10, 4), 10 + 10 + 19.5f + 26, 1e-3f);
  const tk::Rect wide = caption_clear_rect(1280, 800, 100, false);
  EXPECT_FLOAT_EQ(wide.x, 64);
  EXPECT_FLOAT_EQ(wide.width, 1152);
  // top band t = 31.2 + 40 + 12 = 83.2; box top min(600 - 71.15, 760 - 142.3) = 528.85.
  EXPECT_NEAR(wide.y, 83.2f, 1e-3f);
  EXPECT_NEAR(wide.height, 528.85f - 83.2f, 1e-3f);
  // The pinned bar grows the band by 36.9.
  EXPECT_NEAR(caption_clear_rect(1280, 800, 100, true).y, 120.1f, 1e-3f);
  // A tall view: sides 15 %.
  const tk::Rect tall = caption_clear_rect(1080, 1920, 100, false);
  // 1080 x 0.15 = 162 on each side leaves 1080 - 324 = 756.
  EXPECT_FLOAT_EQ(tall.x, 162);
  EXPECT_FLOAT_EQ(tall.width, 756);
}

// The canvas is half a pixel wide. The program is called directly here, with a state made by its
// own create_state, so draw and update can be checked apart.
TEST(MapCanvas, TinyCanvasDrawsNothingAndStillAnswers) {
  MapCanvas c;
  auto layout = std::make_shared<MapLayout>();
  layout->world_w = 2000;
  layout->world_h = 1000;
  layout->events = {map_canvas_event("@A@", 1000, 500)};
  c.layout = layout;
  const auto program = map_canvas_program(c);
  std::any state = program->create_state();
  EXPECT_TRUE(program->draw(state, tk::Theme::light(), tk::Rect(0, 0, 0.5f, 400), {}).empty());
  const auto action =
      program->update(state, tk::event::RedrawRequested{}, tk::Rect(0, 0, 0.5f, 400), tk::Cursor::at({0.2f, 10}));
  ASSERT_TRUE(action);
  EXPECT_TRUE(action->message) << "the stage is still reported";
}

TEST(MapCanvas, DragClickAndRelease) {
  // As the toolkit sends it: a cursor move before every release. Within the
  // drag threshold the press stays a click and nothing pans; past it, a drag.
  struct Case {
    const char* what;
    float move;
    bool click;
  } cases[] = {
      {"in place: a click, no pan", 0, true},
      {"2 px: still a click, no pan", 2, true},
      {"3 px (the threshold): still a click", 3, true},
      {"4 px: a drag, no click", 4, false},
  };
  // A fresh bench for each case keeps the pan and press state of one from reaching the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapCanvasBench b;
    b.layout->events = {map_canvas_event("@A@", 1000, 500)};
    b.settle();
    const tk::Point on = b.screen_of(1000, 500);
    b.sim.press_at(on);
    b.sim.move_to({on.x + c.move, on.y});
    // The view is built again while the button is down, so a press in progress has to survive a
    // rebuild.
    b.sim.rebuild();
    b.sim.release_at({on.x + c.move, on.y});
    const auto got = b.take();
    const auto pans = map_canvas_all<m::CanvasPan>(got);
    const auto details = map_canvas_all<m::GoToDetail>(got);
    if (c.click) {
      EXPECT_TRUE(pans.empty()) << "a click publishes no pan";
      ASSERT_EQ(details.size(), 1u);
      EXPECT_EQ(details[0].person_id, "@A@");
    } else {
      ASSERT_FALSE(pans.empty());
      // The full travel counts: 4 px give a pan of 4, not the 1 px beyond the threshold. At zoom
      // 0.4 the world is just as wide as the canvas, so clamp_map_pan would give 0 here; the
      // message carries the unclamped offset.
      EXPECT_FLOAT_EQ(pans.back().v0.x, c.move);
      EXPECT_TRUE(details.empty());
    }
  }

  // Released outside the canvas: neither a click nor anything else.
  MapCanvasBench b;
  b.layout->events = {map_canvas_event("@A@", 1000, 500)};
  b.settle();
  b.sim.press_at(b.screen_of(1000, 500));
  b.sim.move_to({900, 500});
  // Drops what the drag itself sent, so that the check below sees only the release.
  b.take();
  b.sim.rebuild();
  b.sim.release_at({900, 500});
  EXPECT_TRUE(map_canvas_not_pans(b.take()).empty());
}

// The order of precedence: a manual target takes the click first, then an event under the pointer,
// which is pinned if there are routes and opened if not. A click on empty map unpins only when
// there are both routes and a pin; otherwise it closes the panel.
TEST(MapCanvas, ClickChain) {
  struct Case {
    const char* what;
    bool routes;
    std::optional<std::string> pinned;
    bool on_event;
    std::optional<std::string> manual;
    enum { Detail, Pin, PinNone, Close, Manual } expect;
  } cases[] = {
      {"event, no routes: the detail", false, {}, true, {}, Case::Detail},
      {"event with routes: pinned", true, {}, true, {}, Case::Pin},
      {"empty, routes and a pin: unpinned", true, "@B@", false, {}, Case::PinNone},
      {"empty, routes, no pin: closed", true, {}, false, {}, Case::Close},
      {"empty, a pin, no routes: closed", false, "@B@", false, {}, Case::Close},
      {"manual target wins over the event", false, {}, true, "P1", Case::Manual},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapCanvasBench b;
    b.layout->events = {map_canvas_event("@A@", 1000, 500)};
    // One default route is enough, as the choice depends on whether there are routes and not on
    // what they hold.
    if (c.routes) b.layout->routes.push_back(MapRoute{});
    b.canvas.pinned = c.pinned;
    b.canvas.manual_target = c.manual;
    b.settle();
    // World (200, 200) lands at canvas (80, 80), since (200 - 1000) x 0.4 + 400 = 80, far out of
    // reach of the event at (400, 200).
    const tk::Point at = c.on_event ? b.screen_of(1000, 500) : b.screen_of(200, 200);
    b.sim.click_at(at);
    const auto got = b.take();
    ASSERT_EQ(got.size(), 1u) << "one message and no pan";
    switch (c.expect) {
      case Case::Detail: EXPECT_TRUE(got[0].get_if<m::GoToDetail>()); break;
      case Case::Pin: {
        const auto* pin = got[0].get_if<m::MapPin>();
        ASSERT_TRUE(pin);
        EXPECT_EQ(pin->v0, std::optional<std::string>("@A@"));
        break;
      }
      case Case::PinNone: {
        const auto* pin = got[0].get_if<m::MapPin>();
        ASSERT_TRUE(pin);
        // Unpinning uses the same message as pinning, with an empty person.
        EXPECT_FALSE(pin->v0);
        break;
      }
      case Case::Close: EXPECT_TRUE(got[0].get_if<m::MapClosePanel>()); break;
      case Case::Manual: {
        const auto* set = got[0].get_if<m::SetManualCoord>();
        ASSERT_TRUE(set);
        EXPECT_EQ(set->place, "P1");
        // The event sits at the world's centre, which is latitude 0 and longitude 0.
        EXPECT_NEAR(set->lat, 0, 1e-3);
        EXPECT_NEAR(set->lon, 0, 1e-3);
        break;
      }
    }
  }
}

// One line up multiplies the zoom by 1.15 and one down by 0.85, while ten lines give only 1.8.
// From 1000 that would be 1800, but the zoom stops at 1500. From 0.4 a turn down would give 0.34,
// below the bench's minimum of 0.4, so nothing changes and no message is sent.
TEST(MapCanvas, WheelZoom) {
  struct Case {
    float zoom;
    float lines;
    std::optional<float> expect;
  } cases[] = {{2, 1, 2.3f}, {2, -1, 1.7f}, {2, 10, 3.6f}, {1000, 10, 1500}, {0.4f, -1, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom * 100 + c.lines);
    MapCanvasBench b;
    b.canvas.zoom = c.zoom;
    b.settle();
    const tk::Point cursor{123, 321};
    // Taken before the turn: the bench applies the new offset and scale while scroll_at runs, so
    // the same call afterwards uses the new view.
    const tk::Point before = screen_to_world(b.canvas, cursor, b.window);
    b.sim.scroll_at(cursor, c.lines);
    const auto zooms = map_canvas_all<m::Zoom>(b.take());
    ASSERT_EQ(zooms.size(), c.expect ? 1u : 0u);
    if (!c.expect) continue;
    EXPECT_NEAR(zooms[0].scale, *c.expect, 1e-4f);
    // The world point under the cursor stays under it.
    const tk::Point after = screen_to_world(b.canvas, cursor, b.window);
    EXPECT_NEAR(after.x, before.x, 1e-2f);
    EXPECT_NEAR(after.y, before.y, 1e-2f);
  }
}

TEST(MapCanvas, HitPicksTheLaterEventWithinReach) {
  MapCanvas c;
  auto layout = std::make_shared<MapLayout>();
  layout->world_w = 2000;
  layout->world_h = 1000;
  c.layout = layout;
  c.zoom = 2;
  const tk::Size size{800, 400};
  // Pointer at world (1000, 500); events 1 / z and 3 / z away (2 / z apart).
  layout->events = {map_canvas_event("@Near@", 1000.5f, 500), map_canvas_event("@Far@", 1001.5f, 500)};
  const tk::Point p = world_to_screen(c, {1000, 500}, size);
  // At zoom 2 the nearest event is 0.5 away, so the reach is 0.5 + 3.5 / 2 = 2.25 world units. The
  // second event, 1.5 away, is inside it and wins by its later place in the list.
  EXPECT_EQ(hit_laid_out_event(c, p, size), std::optional<std::size_t>(1)) << "drawn last, within d + 3.5 / z";
  // 5 / z farther than the nearest: out of reach, the nearer wins.
  layout->events[1].x = 1003.25f;
  // Now 3.25 away: past the 2.25 measured from the nearest event, though still within the outer
  // limit of 7 / 2 = 3.5. Only the first rule shuts it out.
  EXPECT_EQ(hit_laid_out_event(c, p, size), std::optional<std::size_t>(0));
  // Beyond 7 / z: nothing.
  layout->events = {map_canvas_event("@Off@", 1003.6f, 500)};
  // 3.6 away is just over the limit of 3.5, even with no nearer event to compete.
  EXPECT_FALSE(hit_laid_out_event(c, p, size));
}

// The menu opens on the press, with no release sent. The canvas starts at the window's corner, so
// the menu's position equals the pressed point.
TEST(MapCanvas, RightPressOpensTheMenuOnlyOnAnEvent) {
  MapCanvasBench b;
  b.layout->events = {map_canvas_event("@A@", 1000, 500)};
  b.settle();
  const tk::Point on = b.screen_of(1000, 500);
  b.sim.press_at(on, tk::MouseButton::Right);
  auto menus = map_canvas_all<m::OpenContextMenu>(b.take());
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].person_id, "@A@");
  EXPECT_FLOAT_EQ(menus[0].x, on.x);
  b.sim.press_at({10, 10}, tk::MouseButton::Right);
  EXPECT_TRUE(b.take().empty());
}

TEST(MapCanvas, PointerShapes) {
  auto layout = std::make_shared<MapLayout>();
  layout->world_w = 2000;
  layout->world_h = 1000;
  layout->events = {map_canvas_event("@A@", 1000, 500)};
  PlaceLabel place;
  place.x = 1010;
  place.y = 500;
  layout->placed_places = {place};
  const tk::Rect bounds(0, 0, 800, 400);
  auto shape = [&](const MapCanvas& c, tk::Point world) {
    const auto program = map_canvas_program(c);
    // A new state for each question, so the answer comes from the cursor and the canvas alone and
    // not from an earlier hover.
    const std::any state = program->create_state();
    return program->mouse_interaction(state, bounds, tk::Cursor::at(world_to_screen(c, world, bounds.size())));
  };
  MapCanvas c;
  c.layout = layout;
  c.zoom = 2;
  EXPECT_EQ(shape(c, {1000, 500}), tk::Interaction::Pointer);
  EXPECT_EQ(shape(c, {900, 500}), tk::Interaction::None);
  c.manual_target = "P1";
  EXPECT_EQ(shape(c, {1000, 500}), tk::Interaction::Crosshair);
  c.manual_target.reset();
  c.editor_tool = MapEditorTool::Select;
  EXPECT_EQ(shape(c, {1000, 500}), tk::Interaction::Crosshair) << "also over persons";
  c.editor_tool = MapEditorTool::Off;
  c.places_only = true;
  // The place lies 10 world units off, beyond its reach of 7 / 2 = 3.5, so nothing answers at the
  // event's own spot.
  EXPECT_EQ(shape(c, {1000, 500}), tk::Interaction::None) << "persons do not count in places-only mode";
  EXPECT_EQ(shape(c, {1013.4f, 500}), tk::Interaction::Pointer) << "within 7 / z";
  EXPECT_EQ(shape(c, {1013.6f, 500}), tk::Interaction::None);
}

TEST(MapCanvas, HoverHighlightsAndClearsTheStrokesCache) {
  MapCanvasBench b;
  b.layout->events = {map_canvas_event("@A@", 1000, 500)};
  b.canvas.pinned = "@P@";
  b.settle();
  int painted = 0;
  // The painter runs only when the cache holds nothing usable, so the counter tells whether the
  // strokes were cleared between two draws. The program reaches this same cache through the
  // canvas.
  b.canvas.cache->strokes.draw({10, 10}, [&](tk::canvas::Frame&) { ++painted; });
  b.sim.move_to(b.screen_of(1000, 500));
  b.canvas.cache->strokes.draw({10, 10}, [&](tk::canvas::Frame&) { ++painted; });
  EXPECT_EQ(painted, 2) << "the highlighted person changed: the strokes were cleared";
  // Half a world unit is 0.2 px at zoom 0.4, so the pointer moves but still rests on the same
  // event.
  b.sim.move_to(b.screen_of(1000.5f, 500));
  b.canvas.cache->strokes.draw({10, 10}, [&](tk::canvas::Frame&) { ++painted; });
  EXPECT_EQ(painted, 2) << "the same person: kept";
  EXPECT_TRUE(b.take().empty()) << "hover sends no message";
}

// A place group of two persons at the world's centre.
void map_canvas_two_at_a_place(MapCanvasBench& b) {
  LaidOutEvent a = map_canvas_event("@A@", 1000, 500), c = map_canvas_event("@C@", 1000, 500);
  // The key on the events has to equal the group's key, and the group's events are indexes into
  // the layout's list; built by hand, these must be kept in step.
  a.place = c.place = MapPlaceKey{MapPlaceKey::Form::Entry, "here"};
  a.place_x = c.place_x = 1000;
  a.place_y = c.place_y = 500;
  a.person_name = "Ann";
  c.person_name = "Carl";
  b.layout->events = {a, c};
  MapPlaceGroup g;
  g.key = a.place;
  g.label = "Here";
  g.events = {0, 1};
  g.persons = {"@A@", "@C@"};
  g.latest = 1;
  g.position = {1000, 500};
  b.layout->place_groups = {g};
  b.canvas.place_grouping = true;
}

// The pointer leaves the pin upwards and then goes to the row. After 50 px the fan has closed, and
// arriving 40 px beside the pin does not open it again, so the click falls on empty map.
TEST(MapCanvas, FanStaysOpenNearItsPinAndClosesFarther) {
  struct Case {
    float above;
    bool open;
  } cases[] = {{40, true}, {50, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.above);
    MapCanvasBench b;
    map_canvas_two_at_a_place(b);
    b.settle();
    const tk::Point pin = b.screen_of(1000, 500);
    b.sim.move_to(pin);  // the fan opens
    b.sim.move_to({pin.x, pin.y - c.above});
    // The right column's row, 40 px right of the pin.
    const tk::Point row{pin.x + 40, pin.y};
    b.sim.move_to(row);
    b.take();
    // A click as the toolkit sends it: the press, a move onto the same
    // point, the release.
    b.sim.click_at(row);
    const auto got = b.take();
    ASSERT_EQ(got.size(), 1u) << "one message and no pan";
    if (c.open) {
      const auto* detail = got[0].get_if<m::GoToDetail>();
      ASSERT_TRUE(detail) << "a click on the open fan's row: " << debug_text(got[0]);
      EXPECT_EQ(detail->person_id, "@C@");
      // A hand that shakes by 2 px while clicking still clicks the row.
      b.sim.press_at(row);
      b.sim.move_to({row.x + 1, row.y + 1});
      // Both points stay within the 3 px drag threshold, so neither turns the press into a drag.
      b.sim.release_at({row.x + 2, row.y});
      const auto shaken = b.take();
      ASSERT_EQ(shaken.size(), 1u) << "one message and no pan";
      ASSERT_TRUE(shaken[0].get_if<m::GoToDetail>()) << debug_text(shaken[0]);
    } else {
      EXPECT_TRUE(got[0].get_if<m::MapClosePanel>()) << "the fan had closed";
    }
  }
}

// A place group of `n` persons at a world point.
void map_canvas_crowd_at(MapCanvasBench& b, int n, float x, float y) {
  // Needs a layout with no events yet, as the group stores the loop counter as the event index.
  // `n` must be at least 1, or the latest index would wrap round to a huge number.
  MapPlaceGroup g;
  g.key = MapPlaceKey{MapPlaceKey::Form::Entry, "crowd"};
  g.label = "Crowd";
  g.position = {x, y};
  for (int i = 0; i < n; ++i) {
    LaidOutEvent e = map_canvas_event("@P" + std::to_string(i) + "@", x, y);
    e.place = g.key;
    e.place_x = x;
    e.place_y = y;
    e.person_name = "Krystyna Wrona " + std::to_string(i);
    e.year = 1900 + i;
    b.layout->events.push_back(e);
    g.events.push_back(static_cast<std::size_t>(i));
    g.persons.push_back(e.person_id);
  }
  g.latest = static_cast<std::size_t>(n - 1);
  b.layout->place_groups = {g};
  b.canvas.place_grouping = true;
}

// The pointer goes from the pin to the fan's rows the way a hand does,
// diagonally across the gap between the two columns, near each edge of
// the canvas (where the rows have moved in): the fan stays open all the
// way, and a click on the more row opens the panel of everybody there.
TEST(MapCanvas, FanStaysOpenOnTheWayFromItsPinToItsRows) {
  const tk::Point pins[] = {{400, 14}, {400, 386}, {14, 200}, {786, 200}, {400, 200}};
  for (const tk::Point at : pins) {
    SCOPED_TRACE(::testing::Message() << "pin at " << at.x << ", " << at.y);
    MapCanvasBench b;
    // World point of the canvas point `at` (zoom 0.4, pan 0).
    const float wx = (at.x - 400) / 0.4f + 1000, wy = (at.y - 200) / 0.4f + 500;
    map_canvas_crowd_at(b, 30, wx, wy);
    b.settle();
    const tk::Point pin = b.screen_of(wx, wy);
    b.sim.move_to(pin);  // the fan opens
    const MapPlaceGroup group = b.layout->place_groups[0];
    // Laid out from the same canvas, group and window size as the simulated one, so the rectangles
    // can serve as click targets. They stay valid through both walks, because pan and zoom do not
    // change.
    const FanLayout fan = layout_fan(b.canvas, group, kMapCanvasWindow.width, kMapCanvasWindow.height);
    ASSERT_TRUE(fan.more_slot);
    const tk::Point more{fan.more_rect.x + fan.more_rect.width / 2, fan.more_rect.y + fan.more_rect.height / 2};
    // Sixteen small moves instead of one jump, since a jump would skip the gap where the fan might
    // close. The last step has t = 1 and ends exactly on the target.
    for (int step = 1; step <= 16; ++step) {
      const float t = static_cast<float>(step) / 16;
      b.sim.move_to({pin.x + (more.x - pin.x) * t, pin.y + (more.y - pin.y) * t});
    }
    b.take();
    b.sim.click_at(more);
    const auto panels = map_canvas_all<m::MapShowPanel>(b.take());
    ASSERT_EQ(panels.size(), 1u) << "the fan was still open at its more row";
    // The panel lists the whole group of 30, including the persons who already have a row in the
    // fan.
    EXPECT_EQ(panels[0].v0->entries.size(), 30u);
    // And a row on the far side, reached the same way from the pin.
    b.sim.move_to(pin);
    const FanItem& row = fan.items.front();
    const tk::Point target{row.rect.x + row.rect.width / 2, row.rect.y + row.rect.height / 2};
    for (int step = 1; step <= 16; ++step) {
      const float t = static_cast<float>(step) / 16;
      b.sim.move_to({pin.x + (target.x - pin.x) * t, pin.y + (target.y - pin.y) * t});
    }
    b.take();
    b.sim.click_at(target);
    const auto got = map_canvas_all<m::GoToDetail>(b.take());
    ASSERT_EQ(got.size(), 1u) << "the first row, on the canvas and clickable";
    EXPECT_EQ(got[0].person_id, b.layout->events[row.event].person_id);
  }
}

TEST(MapCanvas, PlaceGroupClickShowsItsPeople) {
  MapCanvasBench b;
  map_canvas_two_at_a_place(b);
  b.settle();
  b.sim.click_at(b.screen_of(1000, 500));
  const auto panels = map_canvas_all<m::MapShowPanel>(b.take());
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].v0->title, "Here");
  EXPECT_EQ(panels[0].v0->entries.size(), 2u);
  // A group of one person: its one event is hit directly.
  MapCanvasBench one;
  map_canvas_two_at_a_place(one);
  // The group keeps its two events, but both now belong to one person: the number of persons, not
  // of events, decides between the panel and the detail.
  one.layout->events[1].person_id = "@A@";
  one.layout->place_groups[0].persons = {"@A@"};
  one.settle();
  one.sim.click_at(one.screen_of(1000, 500));
  const auto got = map_canvas_not_pans(one.take());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].get_if<m::GoToDetail>());
}

// The two events are 1 world unit apart, 0.4 px at zoom 0.4, and the click falls midway between
// them.
TEST(MapCanvas, ClusterClickShowsThePeopleOfItsCell) {
  MapCanvasBench b;
  b.canvas.forced_clusters = true;
  LaidOutEvent a = map_canvas_event("@A@", 1000, 500), c = map_canvas_event("@C@", 1001, 500);
  a.current = c.current = true;
  a.place_x = 1000;
  c.place_x = 1001;
  a.place_y = c.place_y = 500;
  b.layout->events = {a, c};
  b.settle();
  b.sim.click_at(b.screen_of(1000.5f, 500));
  const auto panels = map_canvas_all<m::MapShowPanel>(b.take());
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].v0->entries.size(), 2u);
  // The events carry no place key, so the panel is not tied to a place, unlike one opened from a
  // place group.
  EXPECT_FALSE(panels[0].v0->place);
  b.sim.click_at({10, 10});
  const auto got = map_canvas_not_pans(b.take());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].get_if<m::MapClosePanel>()) << "no bubble: nothing, the panel closes";
}

}  // namespace
}  // namespace corvane::ui
