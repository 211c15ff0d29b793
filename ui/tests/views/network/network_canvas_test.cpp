// The network and timeline canvases driven as a person drives them (the
// toolkit's Simulator: presses, moves, wheel turns over the drawn canvas),
// messages applied back as the App applies them.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <variant>
#include <string>
#include <vector>

#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/views/network/canvas.hpp"
#include "gui/views/network/simulation.hpp"
#include "gui/views/network/view_model.hpp"
#include "gui/views/timeline/canvas.hpp"
#include "tk/testing.hpp"
#include "tk/direct_paint.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

// Shared by both benches and by the coordinate helpers the tests call, so a point worked out for
// this size is a point in the simulated window.
constexpr tk::Size kNetworkWindow{800, 600};

// A small network whose canvas messages are recorded and then applied to the screen state, so each
// further gesture acts on what the one before it left. The simulator's lambdas hold `this`, so a
// bench must stay where it was constructed.
struct NetworkBench {
  GraphScreen screen;
  std::vector<Message> seen;
  // Declared last: members are initialised in order of declaration, so the state that view() reads
  // exists before the simulator receives its callback.
  tk::testing::Simulator sim{[this] { return view(); }, kNetworkWindow};

  NetworkBench() {
    NetworkGraph g;
    g.nodes = {{NetworkNodeKind::Person, "@I1@", "Anna", false}, {NetworkNodeKind::Person, "@I2@", "Jan", false},
               {NetworkNodeKind::Place, "Lipowiec", "Lipowiec", false}};
    g.edges = {{0, 1, NetworkEdgeKind::SpouseIn}, {0, 2, NetworkEdgeKind::AtPlace}};
    screen = fit_network_layout(std::move(g), {}, {});
    // At scale 1 with no offset, a distance on the screen equals the same distance in the graph,
    // which keeps the expected numbers below simple.
    screen.view = {1.0f, {0, 0}};
    // Replaces the positions the layout came to with fixed ones, in the order of g.nodes: @I1@ on
    // the left, @I2@ on the right, the place below.
    screen.sim.positions = {{-100, 0}, {100, 0}, {0, 150}};
    sim.set_update([this](const tk::Message& m) {
      const Message* mine = message_of(m);
      if (!mine) return;
      // Recorded before it is applied, so a test sees the message even when the state does not
      // change.
      seen.push_back(*mine);
      if (const auto* pan = mine->get_if<m::CanvasPan>()) screen.view.offset = pan->v0;
      if (const auto* zoom = mine->get_if<m::Zoom>()) screen.view = {zoom->scale, zoom->offset};
      if (const auto* drag = mine->get_if<m::GraphDragMove>()) drag_network_node(screen.sim, drag->node, drag->x, drag->y);
      // The message may have moved the view or a node, so what was cached from the earlier state
      // is dropped.
      screen.cache.clear();
    });
  }
  tk::Element view() {
    return tk::element(tk::canvas_of(network_canvas_program({&screen, true})).width(tk::fill()).height(tk::fill()));
  }
  // Worked out from the present view and positions, so a test can aim at a node after a pan, zoom
  // or drag has moved it.
  tk::Point node(std::size_t i) const { return network_screen_point(screen.view, kNetworkWindow, screen.sim.positions[i]); }
  // Hands over the messages and leaves the list empty, so each call returns only what arrived
  // since the last one.
  std::vector<Message> take() { return std::exchange(seen, {}); }
};

TEST(NetworkCanvas, AClickHighlightsAndPinsNothing) {
  NetworkBench b;
  b.sim.click_at(b.node(1));
  const auto seen = b.take();
  // Exactly one message: a pan or a drag start published along with the highlight would fail here.
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_TRUE(seen[0].get_if<m::GraphHighlight>());
  EXPECT_EQ(seen[0].get_if<m::GraphHighlight>()->person_id, "@I2@");
  // A place node is not a person: nothing.
  b.sim.click_at(b.node(2));
  EXPECT_TRUE(b.take().empty());
}

TEST(NetworkCanvas, ARealPointerDragMovesTheNode) {
  NetworkBench b;
  const tk::Point from = b.node(0);
  b.sim.press_at(from);
  b.sim.move_to({from.x + 2, from.y + 1});  // within the threshold: still a press
  EXPECT_TRUE(b.take().empty());
  // Ten pixels is past the threshold. This move only announces the drag; the node's first new
  // position comes with the next move.
  b.sim.move_to({from.x + 10, from.y});
  auto seen = b.take();
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_TRUE(seen[0].get_if<m::GraphDragStart>());
  EXPECT_EQ(seen[0].get_if<m::GraphDragStart>()->v0, 0u);
  b.sim.move_to({from.x + 40, from.y + 30});
  seen = b.take();
  ASSERT_EQ(seen.size(), 1u);
  const auto* move = seen[0].get_if<m::GraphDragMove>();
  ASSERT_TRUE(move);
  EXPECT_EQ(move->node, 0u);
  // The node started at (-100, 0) and the pointer is now (40, 30) from the press, which gives
  // (-60, 30). Counting from where the threshold was crossed, 10 pixels on, would give -70
  // instead.
  EXPECT_FLOAT_EQ(move->x, -60);
  EXPECT_FLOAT_EQ(move->y, 30);
  b.sim.release_at({from.x + 40, from.y + 30});
  seen = b.take();
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen.back().get_if<m::GraphDragEnd>());
  // The toolkit sends a move before the release, so further drag moves may come before the end,
  // but nothing else may.
  for (std::size_t i = 0; i + 1 < seen.size(); ++i) EXPECT_TRUE(seen[i].get_if<m::GraphDragMove>());
  // The node is drawn where it was dropped: a press there finds it.
  EXPECT_EQ(network_node_at(b.screen, kNetworkWindow, {from.x + 40, from.y + 30}), 0u);
}

TEST(NetworkCanvas, EmptySpacePansTheWheelZoomsAboutTheCursorAndARightPressAsksForTheMenu) {
  NetworkBench b;
  b.sim.press_at({400, 500});
  b.sim.move_to({420, 510});
  b.sim.release_at({420, 510});
  const auto pans = b.take();
  ASSERT_FALSE(pans.empty());
  // The offset is the whole way from press to release; the pixels spent on crossing the threshold
  // are not lost.
  EXPECT_EQ(b.screen.view.offset, (tk::Vector{20, 10}));
  for (const Message& m : pans) EXPECT_FALSE(m.get_if<m::GraphDragStart>());

  const tk::Point cursor = b.node(1);
  // The graph point under the cursor is taken before the zoom and again after it. Zooming about
  // the cursor means that both are the same, within rounding.
  const tk::Point under = network_graph_point(b.screen.view, kNetworkWindow, cursor);
  b.sim.scroll_at(cursor, 2);
  ASSERT_FALSE(b.take().empty());
  // The zoom message carries a scale and an offset, and the bench applies both; with the scale
  // alone the point under the cursor would slide away.
  EXPECT_FLOAT_EQ(b.screen.view.scale, 1.3f);
  const tk::Point after = network_graph_point(b.screen.view, kNetworkWindow, cursor);
  EXPECT_NEAR(after.x, under.x, 1e-3);
  EXPECT_NEAR(after.y, under.y, 1e-3);
  // Far more turning than the zoom range allows, so the scale has to stop exactly at its upper
  // limit.
  for (int i = 0; i < 40; ++i) b.sim.scroll_at(cursor, 5);
  EXPECT_FLOAT_EQ(b.screen.view.scale, kNetworkMaxScale);

  // Throws away the zoom messages, so that the list taken below holds only what the right press
  // published.
  b.take();
  b.screen.view = {1.0f, {0, 0}};
  // The view was set directly here and not through a message, so the cache has to be cleared by
  // hand as the update handler does.
  b.screen.cache.clear();
  b.sim.press_at(b.node(0), tk::MouseButton::Right);
  const auto menu = b.take();
  ASSERT_EQ(menu.size(), 1u);
  ASSERT_TRUE(menu[0].get_if<m::OpenContextMenu>());
  EXPECT_EQ(menu[0].get_if<m::OpenContextMenu>()->person_id, "@I1@");
}

// Messages other than the pans a click's moves publish.
std::vector<Message> network_not_pans(const std::vector<Message>& messages) {
  std::vector<Message> out;
  for (const Message& m : messages)
    if (!m.get_if<m::CanvasPan>()) out.push_back(m);
  return out;
}

// The timeline's counterpart of NetworkBench: five lanes, with pans and zooms applied back to the
// screen. Here too the simulator is declared last and its lambdas hold `this`.
struct TimelineBench {
  TimelineScreen screen;
  std::vector<Message> seen;
  tk::testing::Simulator sim{[this] { return view(); }, kNetworkWindow};

  TimelineBench() {
    TimelineLayout layout;
    for (int i = 0; i < 5; ++i) {
      Lane lane;
      // Ids count from 1 and lanes from 0, so lane 2 is @I3@.
      lane.person_id = "@I" + std::to_string(i + 1) + "@";
      lane.name = "Person " + std::to_string(i + 1);
      // Starts run from 1850 to 1890 in steps of ten, and each lane lasts 50 years. The last one
      // ends in 1940, which is the max_year set below.
      lane.start = 1850 + i * 10;
      lane.end = lane.start + 50;
      lane.events = {{lane.start, EventKind::Birth, {}}};
      layout.lanes.push_back(lane);
    }
    layout.min_year = 1850;
    layout.max_year = 1940;
    // Puts the finished layout straight into the job, so the canvas has its lanes from the first
    // drawing without waiting for a computation.
    screen.job.store_now(std::move(layout));
    sim.set_update([this](const tk::Message& m) {
      const Message* mine = message_of(m);
      if (!mine) return;
      seen.push_back(*mine);
      if (const auto* pan = mine->get_if<m::CanvasPan>()) screen.pan = pan->v0;
      if (const auto* zoom = mine->get_if<m::Zoom>()) {
        screen.pan = zoom->offset;
        screen.scale = zoom->scale;
      }
      screen.cache.clear();
    });
  }
  tk::Element view() {
    return tk::element(tk::canvas_of(timeline_canvas_program({&screen})).width(tk::fill()).height(tk::fill()));
  }
  std::vector<Message> take() { return std::exchange(seen, {}); }
};

TEST(TimelineCanvas, WheelPansShiftPansSidewaysCtrlZooms) {
  TimelineBench b;
  b.sim.scroll_at({400, 100}, -1);
  ASSERT_FALSE(b.take().empty());
  // One wheel step moves the view by 60 pixels, downwards in this case.
  EXPECT_EQ(b.screen.pan, (tk::Vector{0, -60}));
  // Modifiers arrive as an event of their own and stay in force until the next such event, so the
  // control event below also ends the shift.
  b.sim.send(tk::event::ModifiersChanged{tk::Modifiers{tk::Modifiers::kShift}});
  b.sim.scroll_at({400, 100}, -1);
  // The same step now goes to x, while y keeps the -60 of the first turn.
  EXPECT_EQ(b.screen.pan, (tk::Vector{-60, -60}));
  b.sim.send(tk::event::ModifiersChanged{tk::Modifiers{tk::Modifiers::kControl}});
  // Measured after both pans, since they moved the year's place on the screen; the wheel is then
  // turned exactly over that year.
  const float year_x = timeline_year_x(b.screen, 1900);
  b.take();
  b.sim.scroll_at({year_x, 100}, 2);
  const auto zoomed = b.take();
  ASSERT_EQ(zoomed.size(), 1u);
  ASSERT_TRUE(zoomed[0].get_if<m::Zoom>());
  EXPECT_FLOAT_EQ(b.screen.scale, 1.3f);
  EXPECT_NEAR(timeline_year_x(b.screen, 1900), year_x, 1e-3) << "the year under the cursor stays";
}

TEST(TimelineCanvas, ALaneClickOpensThePersonARightPressTheMenu) {
  TimelineBench b;
  // Half a lane's height below its top edge, so the click lands in the middle of lane 2.
  const float lane2 = timeline_lane_y(b.screen, 2) + kTimelineLaneHeight / 2;
  b.sim.click_at({300, lane2});
  auto seen = network_not_pans(b.take());
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_TRUE(seen[0].get_if<m::GoToDetail>());
  EXPECT_EQ(seen[0].get_if<m::GoToDetail>()->person_id, "@I3@");
  b.sim.press_at({300, timeline_lane_y(b.screen, 0) + 5}, tk::MouseButton::Right);
  seen = network_not_pans(b.take());
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_TRUE(seen[0].get_if<m::OpenContextMenu>());
  EXPECT_EQ(seen[0].get_if<m::OpenContextMenu>()->person_id, "@I1@");
  // Below the last lane: nothing.
  b.sim.click_at({300, timeline_lane_y(b.screen, 7)});
  EXPECT_TRUE(network_not_pans(b.take()).empty());
}

// A press and a release within the drag threshold (with the move the toolkit
// sends before every release) is a click and pans nothing, on both canvases.
TEST(TimelineCanvas, AClickWithinTheDragThresholdIsAClickAndPansNothing) {
  for (const float move : {0.0f, 2.0f, 3.0f}) {
    SCOPED_TRACE(move);
    // Fresh benches for each distance, so no pan or message carries over from the round before.
    TimelineBench b;
    const tk::Point at{300, timeline_lane_y(b.screen, 2) + kTimelineLaneHeight / 2};
    b.sim.press_at(at);
    b.sim.move_to({at.x + move, at.y});
    b.sim.release_at({at.x + move, at.y});
    // Taken without network_not_pans, unlike in the test above: a pan published for such a small
    // move has to show up in the count.
    const auto seen = b.take();
    ASSERT_EQ(seen.size(), 1u) << "one message and no pan";
    ASSERT_TRUE(seen[0].get_if<m::GoToDetail>());
    EXPECT_EQ(seen[0].get_if<m::GoToDetail>()->person_id, "@I3@");

    NetworkBench n;
    n.sim.press_at({400, 500});
    n.sim.move_to({400 + move, 500});
    n.sim.release_at({400 + move, 500});
    EXPECT_TRUE(n.take().empty()) << "a click on empty network space pans nothing";
    EXPECT_EQ(n.screen.view.offset, (tk::Vector{0, 0}));
  }
}

TEST(TimelineCanvas, AnEraBandsNameIsWrittenOverTheLanesNotUnderTheFirstOne) {
  TimelineBench b;
  b.screen.bands = true;
  // The band begins in 1840, ten years before the layout's first year, so its start lies left of
  // the visible years. The name therefore has to be placed from 1850 on, which the last check
  // measures.
  b.screen.job.result->bands = {{"Partitions", 1840, 1900}};
  // Painted into a bare frame, without the simulator, to get at the list of drawing operations. A
  // later operation is painted over an earlier one, so comparing indices tells which is on top.
  tk::canvas::Frame frame(kNetworkWindow);
  paint_timeline(frame, b.screen, kNetworkWindow, false);
  std::optional<std::size_t> name_at, last_bar_at;
  const std::vector<tk::DrawOp>& ops = frame.list().ops();
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (const auto* t = std::get_if<tk::op::Text>(&ops[i]); t && t->text.content == "Partitions") name_at = i;
    // Lane bars are recognised by their solid fill in the lane colour. Each match overwrites the
    // index, which leaves the last bar's.
    if (const auto* f = std::get_if<tk::op::FillPath>(&ops[i]))
      if (f->fill.style.kind == tk::Background::Kind::Solid && f->fill.style.color == timeline_lane_color(false))
        last_bar_at = i;
  }
  ASSERT_TRUE(name_at);
  ASSERT_TRUE(last_bar_at) << "the lanes' bars";
  EXPECT_GT(*name_at, *last_bar_at) << "painted after the bars of the first lane, which would cover it";
  const auto* name = std::get_if<tk::op::Text>(&ops[*name_at]);
  EXPECT_GE(name->text.anchor.x, timeline_year_x(b.screen, 1850)) << "at the band's visible start, right of the names";
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// The edge segments a painted frame strokes, and their length in all.
struct NetworkInk {
  std::size_t segments = 0;
  double length = 0;
};
NetworkInk network_ink_of(const GraphScreen& screen, tk::Size size) {
  tk::canvas::Frame frame(size);
  paint_network(frame, {&screen, true}, size, false);
  NetworkInk ink;
  for (const tk::DrawOp& op : frame.list().ops()) {
    const auto* stroke = std::get_if<tk::op::StrokePath>(&op);
    if (!stroke) continue;
    // Starts empty for every stroke, so a line is not measured from a point that belongs to an
    // earlier path.
    std::optional<tk::Point> from;
    for (const auto& c : stroke->path.commands()) {
      if (const auto* m = std::get_if<tk::Path::MoveTo>(&c)) from = m->p;
      // `from` stays at the last MoveTo and does not advance with a LineTo. The length is thus
      // right for edges drawn as separate pairs of MoveTo and LineTo, not for a connected run of
      // lines.
      if (const auto* l = std::get_if<tk::Path::LineTo>(&c); l && from) {
        ++ink.segments;
        ink.length += std::hypot(double(l->p.x) - from->x, double(l->p.y) - from->y);
      }
    }
  }
  return ink;
}

// n persons on a circle of `radius` (canvas units at scale 1), each linked
// to the one `jump` places on: short links for a small jump, chords across
// the circle for a jump of about n / 2.
GraphScreen network_ring(std::uint32_t n, float radius, std::uint32_t jump) {
  NetworkGraph g;
  for (std::uint32_t i = 0; i < n; ++i) g.nodes.push_back({NetworkNodeKind::Person, "@I" + std::to_string(i) + "@", "", false});
  // The modulo closes the ring: with n = 60 and jump = 1, person 59 is linked to person 0. With n
  // = 40 and jump = 20 each diameter appears twice, once from either end, and still counts as two
  // edges.
  for (std::uint32_t i = 0; i < n; ++i) g.edges.push_back({i, (i + jump) % n, NetworkEdgeKind::HasChild});
  GraphScreen s = fit_network_layout(std::move(g), {}, {});
  s.view = {1.0f, {0, 0}};
  for (std::uint32_t i = 0; i < n; ++i) {
    const double a = 2 * 3.14159265358979 * i / n;
    // Overwrites the layout's positions, so the length of every edge follows from n, radius and
    // jump alone.
    s.sim.positions[i] = {static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a))};
  }
  return s;
}

TEST(NetworkCanvas, EdgesBeyondTheInkBudgetAreDrawnAsAShareWithinIt) {
  constexpr tk::Size size{400, 300};
  // The budget grows with the canvas's area, here 400 × 300 = 120000 square pixels times the
  // constant.
  const double budget = kNetworkEdgeInk * size.width * size.height;
  struct Case {
    const char* name;
    std::uint32_t n;
    float radius;
    std::uint32_t jump;
    bool all;
    float shift = 0;  // the view moved right: the left half of the ring off the canvas
  };
  // The sizes lie far apart: 60 links of about 12.6 pixels make some 750 pixels of line, whereas
  // 4000 chords of nearly 280 pixels would make about 1.1 million if all were drawn.
  const Case cases[] = {
      {"a few short links", 60, 120, 1, true},
      {"a few chords", 40, 140, 20, true},
      {"many chords", 4000, 140, 1999, false},
      {"many chords, half of them off the canvas", 4000, 140, 1999, false, 200},
  };
  for (const Case& c : cases) {
    GraphScreen s = network_ring(c.n, c.radius, c.jump);
    s.view.offset = {c.shift, 0};
    const NetworkInk ink = network_ink_of(s, size);
    if (c.all) {
      // One segment per edge, so the count shows that none was left out.
      EXPECT_EQ(ink.segments, c.n) << c.name;
      continue;
    }
    EXPECT_GT(ink.segments, 0u) << c.name;
    EXPECT_LT(ink.segments, c.n) << c.name;
    // Within the budget, give or take one line of the canvas's diagonal.
    EXPECT_LE(ink.length, budget + 500) << c.name;
    // A lower bound as well: staying within the budget by drawing next to nothing would fail here,
    // also when part of the ring is off the canvas.
    EXPECT_GT(ink.length, budget / 3) << c.name;
  }
}

// The drawn network's edges go through the painter's own hairlines, and the
// window shows what Qt's own lines would show, within a few levels: a ring
// of short links and chords through the Simulator, light and dark, drawn
// both ways.
TEST(NetworkCanvas, TheDrawnEdgesAreThePaintersOwnHairlinesAndMatchQtsLines) {
  for (const bool dark : {false, true}) {
    GraphScreen screen = network_ring(300, 220, 149);
    // Adds a short link from each person to the next, beside the 300 chords of nearly 440 pixels,
    // which makes 600 edges. They are added after the layout, whose positions are already fixed.
    for (std::uint32_t i = 0; i < 300; ++i) screen.graph.edges.push_back({i, (i + 1) % 300, NetworkEdgeKind::SpouseIn});
    tk::testing::Simulator sim(
        [&] { return tk::element(tk::canvas_of(network_canvas_program({&screen, true})).width(tk::fill()).height(tk::fill())); },
        kNetworkWindow, dark ? tk::Theme::dark() : tk::Theme::light());
    // The counter is compared with its value before the snapshot, as only the increase belongs to
    // this drawing.
    const std::uint64_t before = tk::painted_own_thin_lines();
    const tk::Snapshot own = sim.snapshot();
    EXPECT_GE(tk::painted_own_thin_lines() - before, 600u) << dark;
    // Without an empty cache and a rebuild, the second snapshot could show the first drawing again
    // and the comparison would prove nothing.
    screen.cache.clear();
    // The switch outlives this test, so its former value is kept and put back before the first
    // assertion that could leave the function.
    const bool was = tk::set_direct_paint(false);
    sim.rebuild();
    const tk::Snapshot qt = sim.snapshot();
    tk::set_direct_paint(was);
    // Has to hold before the loop, which uses one index for both buffers.
    ASSERT_EQ(own.rgba.size(), qt.rgba.size());
    std::size_t far = 0, inked = 0;
    int worst = 0;
    const tk::Color bg = network_background(dark);
    // Four bytes per pixel. The difference is the largest of red, green and blue; alpha is not
    // compared.
    for (std::size_t i = 0; i < own.rgba.size(); i += 4) {
      int d = 0;
      for (int ch = 0; ch < 3; ++ch) d = std::max(d, std::abs(int(own.rgba[i + ch]) - int(qt.rgba[i + ch])));
      worst = std::max(worst, d);
      if (d > 6) ++far;
      // Counts pixels whose red differs clearly from the background's, with the colour's 0 to 1
      // range scaled to 0 to 255. Two blank pictures would match perfectly, so this count shows
      // that there were lines to compare.
      if (std::abs(int(qt.rgba[i]) - int(std::lround(bg.r * 255))) > 16) ++inked;
    }
    EXPECT_GT(inked, 20000u) << dark;  // the chords cover much of the canvas
    EXPECT_LE(worst, 16) << dark;
    // Size / 4 is the number of pixels, so one in a thousand may differ by more than 6 levels: 480
    // in a picture of 800 by 600.
    EXPECT_LE(far, own.rgba.size() / 4 / 1000) << dark;
  }
}

}  // namespace
}  // namespace corvane::ui
