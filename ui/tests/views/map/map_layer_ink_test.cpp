// Kept layers that draw nothing are not handed to the toolkit: each one
// would be rastered and laid over the whole canvas in every frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "gui/views/map/basemap/stores.hpp"
#include "gui/views/map/render.hpp"
#include "gui/views/map/render/ink.hpp"

namespace corvane::ui {
namespace {

TEST(MapLayerInk, OnlyTransformsAndClipsDrawNothing) {
  auto list_of = [](std::vector<tk::DrawOp> ops) {
    auto list = std::make_shared<tk::DrawList>();
    for (tk::DrawOp& op : ops) list->push(std::move(op));
    return tk::Geometry(list);
  };
  struct Case {
    const char* what;
    tk::Geometry geometry;
    bool ink;
  } cases[] = {
      {"none", nullptr, false},
      {"empty", list_of({}), false},
      {"a translate", list_of({tk::op::Translate{{3, 4}}}), false},
      {"transforms and clips",
       list_of({tk::op::PushTransform{}, tk::op::Scale{2, 2}, tk::op::PushClip{tk::Rect(0, 0, 5, 5)},
                tk::op::PopClip{}, tk::op::PopTransform{}}),
       false},
      {"a fill after a translate",
       list_of({tk::op::Translate{{3, 4}}, tk::op::FillPath{tk::Path::make_circle({1, 1}, 2), tk::Color{1, 0, 0, 1}}}),
       true},
      {"nested geometry", list_of({tk::op::DrawGeometry{list_of({}), {}, tk::Rect(0, 0, 9, 9)}}), true},
  };
  for (const Case& c : cases) EXPECT_EQ(map_layer_has_ink(c.geometry), c.ink) << c.what;
}

// Every kept (layered) geometry of the map canvas's frame, nested ones opened.
std::vector<tk::Geometry> ink_layers_of(const std::vector<tk::Geometry>& drawn) {
  std::vector<tk::Geometry> out;
  std::function<void(const tk::Geometry&)> walk = [&](const tk::Geometry& g) {
    if (!g) return;
    if (g->layer) out.push_back(g);
    for (const tk::DrawOp& op : g->ops())
      if (const auto* nested = std::get_if<tk::op::DrawGeometry>(&op)) walk(nested->geometry);
  };
  for (const tk::Geometry& g : drawn) walk(g);
  return out;
}

bool ink_has_text(const tk::Geometry& g) {
  for (const tk::DrawOp& op : g->ops())
    if (std::holds_alternative<tk::op::Text>(op)) return true;
  return false;
}

// The base layer's marks over Europe: with every name, city and symbol
// switched off they are no layer at all; with the country names on they
// are a layer of texts. No kept layer of the frame is empty either way.
TEST(MapLayerInk, TheMapCanvasHandsOverNoEmptyLayer) {
  (void)world_basemap();
  const tk::Size view{1280, 800};
  auto layout = std::make_shared<MapLayout>();
  layout->world_w = 2000;
  layout->world_h = 1000;
  for (const bool names : {false, true}) {
    SCOPED_TRACE(names ? "country names" : "no marks");
    MapCanvas canvas;
    canvas.layout = layout;
    canvas.zoom = 3.3f;
    canvas.pan = clamp_map_pan({-400, 900}, canvas.zoom, view, {2000, 1000});
    canvas.look.names = false;
    canvas.country_names = names;
    canvas.cities = false;
    const auto drawn = draw_map_layers(canvas, MapCanvasState{}, tk::Theme::light(),
                                       tk::Rect(0, 0, view.width, view.height), tk::Cursor());
    bool texts = false;
    for (const tk::Geometry& g : ink_layers_of(drawn)) {
      EXPECT_TRUE(map_layer_has_ink(g));
      texts = texts || ink_has_text(g);
    }
    EXPECT_EQ(texts, names);
  }
}

}  // namespace
}  // namespace corvane::ui
