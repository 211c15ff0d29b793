// The base layer for looking at, under the gallery folder (basemap/), in
// the light and the dark window: the built-in world fading into an era map
// of one made-up country, with a drawn overlay holding all twenty point
// symbols, at zoom 0.5, 4 and 8. The base layer keeps its own palette in
// either theme; only the window around it changes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../../../gallery/gallery_support.hpp"
#include "gui/views/map/basemap/paint.hpp"
#include "gui/views/map/basemap/stores.hpp"
#include "places/overlay.hpp"
#include "tk/canvas.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

tk::Point basemap_gallery_world(double lat, double lon) {
  return {static_cast<float>((lon + 180) / 360 * 2000), static_cast<float>((90 - lat) / 180 * 1000)};
}

// Twenty symbols on a grid around Kraków, a river and a drawn country.
MapOverlay basemap_gallery_overlay() {
  MapOverlay drawn;
  drawn.push_back({OverlayFeature::Country{"Alpland", {{{50.6, 19.0}, {50.6, 21.0}, {49.6, 21.0}, {49.6, 19.0}}}}});
  drawn.push_back({OverlayFeature::River{"Wisła", {{50.3, 18.8}, {50.05, 19.9}, {50.2, 21.2}}}});
  for (std::uint8_t i = 0; i < 20; ++i) {
    const double lat = 52.0 - 1.2 * (i / 5);
    const double lon = 15.0 + 2.5 * (i % 5);
    drawn.push_back({OverlayFeature::Poi{static_cast<PoiSymbol>(i), lat, lon, std::string(kPoiSymbolCodes[i])}});
  }
  return drawn;
}

// An era map whose one country covers central Europe.
std::shared_ptr<const EraStore> basemap_gallery_eras() {
  EraMap era;
  era.name = "1914";
  era.from = 1900;
  era.to = 1918;
  std::vector<WorldRing> ring{{basemap_gallery_world(55, 5), basemap_gallery_world(55, 30),
                               basemap_gallery_world(44, 30), basemap_gallery_world(44, 5)}};
  era.borders = ring_bounds(ring);
  era.regions = ring_bounds(ring);
  return std::make_shared<const EraStore>(EraStore{era});
}

TEST(BasemapGallery, BaseLayerAtThreeZoomsLightAndDark) {
  gallery::register_window_fonts();
  const fs::path dir = gallery::gallery_dir() / "basemap";
  fs::create_directories(dir);
  const auto overlay = std::make_shared<const OverlayStore>(build_overlay_store(basemap_gallery_overlay()));
  const auto eras = basemap_gallery_eras();
  const tk::Size size{1280, 800};
  for (float zoom : {0.5f, 4.0f, 8.0f}) {
    std::vector<std::vector<std::uint8_t>> shots;
    for (bool dark : {false, true}) {
      BaseLayerKey key;
      key.size = size;
      key.zoom = std::max(zoom, size.width / 2000);
      const tk::Point centre = basemap_gallery_world(50.1, 20.0);
      key.offset = {size.width / 2 - centre.x * key.zoom, size.height / 2 - centre.y * key.zoom};
      key.eras = eras;
      key.overlay = overlay;
      key.era = 1;
      key.from = 1900;
      key.to = 1918;
      key.second_era = 0;  // the built-in world fading out
      key.fade = 0.5f;
      key.provinces = true;
      const tk::Theme theme = gallery::app_theme(dark);
      tk::canvas::Frame frame(size);
      paint_base_layer(frame, world_basemap(), key);
      tk::DrawList list;
      list.push(tk::op::DrawGeometry{frame.into_geometry(), {}, tk::Rect(0, 0, size.width, size.height)});
      const fs::path out = dir / fmt::format("base-layer-z{}-{}.png", zoom, dark ? "dark" : "light");
      const tk::Snapshot shot = tk::render_list(list, size, theme.palette().background);
      ASSERT_TRUE(tk::save_png(shot, out)) << out;
      // The top left corner lies in the sea (the North Atlantic at zoom 0.5).
      if (zoom == 0.5f) {
        const tk::Color sea = shot.pixel(2, 2);
        EXPECT_NEAR(sea.r, map_palette::sea.r, 0.01f);
        EXPECT_NEAR(sea.g, map_palette::sea.g, 0.01f);
        EXPECT_NEAR(sea.b, map_palette::sea.b, 0.01f);
      }
      shots.push_back(shot.rgba);
    }
    // The base layer's palette is its own: the dark window draws the same map.
    EXPECT_TRUE(shots[0] == shots[1]) << "zoom " << zoom;
  }
}

}  // namespace
}  // namespace corvane::ui
