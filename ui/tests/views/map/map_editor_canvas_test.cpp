// The map editor on the drawn canvas (the toolkit's Simulator): a drawing
// tool places a point where the click lands, the select tool moves the
// selection while a move is armed and otherwise picks what lies under the
// pointer, a point of interest over a river over a country over a land;
// and the selected element's outline read back from the overlay's frame.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/app/map_editor_state.hpp"
#include "gui/app/messages/panels.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/views/map/basemap/stores.hpp"
#include "gui/views/map/hit.hpp"
#include "gui/views/map/render.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

constexpr tk::Size kEditorCanvasWindow{800, 400};

// Around (lat 0, lon 0): a land square of 20°, a country of 10° inside it,
// a river crossing the country from west to east at latitude 1, a point of
// interest on the river at longitude 2, and a second ring of the country
// off to the east, outside the land (one element of two rings).
MapOverlay editor_canvas_overlay() {
  auto square = [](double lat0, double lon0, double side) {
    return Ring{{lat0, lon0}, {lat0, lon0 + side}, {lat0 + side, lon0 + side}, {lat0 + side, lon0}};
  };
  return {
      {OverlayFeature::Land{{square(-10, -10, 20)}}},
      {OverlayFeature::Country{"Middle", {square(-5, -5, 10), square(-5, 11, 4)}}},
      {OverlayFeature::River{"Long", {{1, -8}, {1, 8}}}},
      {OverlayFeature::Poi{PoiSymbol::Ruin, 1, 2, "Tower"}},
  };
}

struct EditorCanvasBench {
  MapCanvas canvas;
  std::vector<Message> seen;
  tk::testing::Simulator sim{[this] { return view(); }, kEditorCanvasWindow};

  EditorCanvasBench() {
    auto layout = std::make_shared<MapLayout>();
    layout->world_w = 2000;
    layout->world_h = 1000;
    canvas.layout = layout;
    canvas.zoom = 4;  // a degree is about 22 pixels; 7 pixels about 0.3°
    canvas.min_zoom = 0.4f;
    canvas.overlay = std::make_shared<const OverlayStore>(build_overlay_store(editor_canvas_overlay()));
    sim.set_update([this](const tk::Message& m) {
      const Message* mine = message_of(m);
      if (!mine) return;
      seen.push_back(*mine);
      if (const auto* stage = mine->get_if<m::MapStage>()) canvas.stage = *stage->v0;
    });
  }
  tk::Element view() { return tk::element(tk::canvas_of(map_canvas_program(canvas)).width(tk::fill()).height(tk::fill())); }
  // The screen point of a latitude and longitude.
  tk::Point at(double lat, double lon) const {
    const tk::Point world{static_cast<float>((lon + 180) / 360 * 2000), static_cast<float>((90 - lat) / 180 * 1000)};
    return world_to_screen(canvas, world, kEditorCanvasWindow);
  }
  // The one editor action a click at (lat, lon) sends.
  std::optional<MapEditAction> click(double lat, double lon) {
    sim.rebuild();
    sim.redraw();
    sim.rebuild();
    seen.clear();
    sim.click_at(at(lat, lon));
    std::optional<MapEditAction> out;
    for (const Message& m : seen)
      if (const auto* edit = m.get_if<m::MapEdit>(); edit && edit->v0) out = edit->v0->action;
    return out;
  }
  void centre_on(double lat, double lon) {
    const tk::Point world{static_cast<float>((lon + 180) / 360 * 2000), static_cast<float>((90 - lat) / 180 * 1000)};
    canvas.pan = {-(world.x - 1000) * canvas.zoom, -(world.y - 500) * canvas.zoom};
  }
};

TEST(MapEditorCanvas, DrawingToolsPlaceThePointClicked) {
  EditorCanvasBench b;
  b.centre_on(0, 0);
  for (MapEditorTool tool : {MapEditorTool::Point, MapEditorTool::River, MapEditorTool::Country, MapEditorTool::Land}) {
    b.canvas.editor_tool = tool;
    // Over the point of interest, too: a drawing tool never selects.
    const auto action = b.click(1, 2);
    ASSERT_TRUE(action) << static_cast<int>(tool);
    const auto* add = std::get_if<map_edit::AddVertex>(&*action);
    ASSERT_TRUE(add) << static_cast<int>(tool);
    EXPECT_NEAR(add->lat, 1, 0.01);
    EXPECT_NEAR(add->lon, 2, 0.01);
  }
}

TEST(MapEditorCanvas, AnArmedMoveSendsTheTargetInsteadOfASelection) {
  EditorCanvasBench b;
  b.centre_on(0, 0);
  b.canvas.editor_tool = MapEditorTool::Select;
  b.canvas.selected_element = 1;
  b.canvas.move_armed = true;
  const auto action = b.click(3, -3);
  ASSERT_TRUE(action);
  const auto* move = std::get_if<map_edit::MoveTo>(&*action);
  ASSERT_TRUE(move);
  EXPECT_NEAR(move->lat, 3, 0.01);
  EXPECT_NEAR(move->lon, -3, 0.01);
}

TEST(MapEditorCanvas, SelectPicksPoiThenRiverThenCountryThenLand) {
  EditorCanvasBench b;
  b.centre_on(0, 0);
  b.canvas.editor_tool = MapEditorTool::Select;
  struct Case {
    const char* name;
    double lat, lon;
    std::optional<std::size_t> element;
  };
  const Case cases[] = {
      {"the point of interest, over the river and the country", 1, 2, 3},
      {"the river, over the country", 1, -3, 2},
      {"just off the river, still within reach", 1.2, -3, 2},
      {"the country, over the land", -3, -3, 1},
      {"the country's second ring", -3, 12.5, 1},
      {"the land alone", -8, -8, 0},
      {"nothing", -8, 16, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto action = b.click(c.lat, c.lon);
    ASSERT_TRUE(action);
    const auto* select = std::get_if<map_edit::Select>(&*action);
    ASSERT_TRUE(select);
    EXPECT_EQ(select->index, c.element);
  }
  // Farther from the river than 7 pixels the country under it wins.
  const auto beyond = b.click(1.5, -3);
  ASSERT_TRUE(beyond);
  EXPECT_EQ(std::get<map_edit::Select>(*beyond).index, std::optional<std::size_t>(1));
}

TEST(MapEditorCanvas, HitOverlayShapeEdgeCases) {
  EditorCanvasBench b;
  b.centre_on(0, 0);
  const tk::Size size = kEditorCanvasWindow;
  // Two points of interest at equal distances: the earlier one.
  MapOverlay twins = {{OverlayFeature::Poi{PoiSymbol::Ruin, 0, -0.01, "West"}},
                      {OverlayFeature::Poi{PoiSymbol::Ruin, 0, 0.01, "East"}}};
  b.canvas.overlay = std::make_shared<const OverlayStore>(build_overlay_store(twins));
  EXPECT_EQ(hit_overlay_shape(b.canvas, b.at(0, 0), size), std::optional<std::uint64_t>(0));
  // Id lists shorter than the shapes: the unmatched shapes are never hit.
  OverlayStore cut = build_overlay_store(editor_canvas_overlay());
  cut.country_owner.clear();
  cut.pois.clear();
  cut.river_owner.clear();
  b.canvas.overlay = std::make_shared<const OverlayStore>(cut);
  EXPECT_EQ(hit_overlay_shape(b.canvas, b.at(-3, -3), size), std::optional<std::uint64_t>(0));  // the land
  // No store: nothing.
  b.canvas.overlay.reset();
  EXPECT_EQ(hit_overlay_shape(b.canvas, b.at(-3, -3), size), std::nullopt);
}

template <class Op>
std::vector<Op> editor_canvas_ops(const tk::canvas::Frame& frame) {
  std::vector<Op> out;
  for (const tk::DrawOp& op : frame.list().ops())
    if (const auto* o = std::get_if<Op>(&op)) out.push_back(*o);
  return out;
}

TEST(MapEditorCanvas, TheSelectedElementIsOutlinedInEveryRing) {
  EditorCanvasBench b;
  b.canvas.zoom = 1;
  b.canvas.pan = {600, 300};
  MapCanvasState state;
  auto outlines = [&](std::optional<std::uint64_t> selected) {
    b.canvas.selected_element = selected;
    const MapPaintContext ctx = map_paint_context(b.canvas, state, tk::Theme::light(),
                                                  tk::Rect(0, 0, kEditorCanvasWindow.width, kEditorCanvasWindow.height), {});
    tk::canvas::Frame frame(kEditorCanvasWindow);
    draw_overlay(ctx, frame);
    std::vector<tk::op::StrokePath> marks;
    for (const auto& s : editor_canvas_ops<tk::op::StrokePath>(frame))
      if (s.stroke.color == tk::Color{0.83f, 0.42f, 0.12f, 1}) marks.push_back(s);
    return marks;
  };
  EXPECT_TRUE(outlines(std::nullopt).empty());
  const auto country = outlines(1);
  ASSERT_EQ(country.size(), 2u);  // both rings of the one element
  for (const auto& s : country) {
    EXPECT_FLOAT_EQ(s.stroke.width, 2.2f);
    EXPECT_EQ(s.stroke.cap, tk::LineCap::Butt);
    EXPECT_EQ(s.stroke.join, tk::LineJoin::Miter);
    EXPECT_TRUE(s.stroke.dash.empty());
  }
  const auto river = outlines(2);
  ASSERT_EQ(river.size(), 1u);
  EXPECT_FLOAT_EQ(river[0].stroke.width, 2.2f);
  const auto poi = outlines(3);
  ASSERT_EQ(poi.size(), 1u);
  EXPECT_FLOAT_EQ(poi[0].stroke.width, 1.8f);
  // A land whose ids are missing from the store is never outlined.
  OverlayStore cut = build_overlay_store(editor_canvas_overlay());
  cut.land_owner.clear();
  b.canvas.overlay = std::make_shared<const OverlayStore>(cut);
  EXPECT_TRUE(outlines(0).empty());
}

}  // namespace
}  // namespace corvane::ui
