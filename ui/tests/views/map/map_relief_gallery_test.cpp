// Gallery: the relief base from the small fixture pack, drawn offscreen
// under the gallery folder (relief/) to be looked at: the whole world at
// the coarsest level, and Europe closer at the middle level, each with the
// tiles decoded as the background job decodes them.
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <memory>
#include <string>

#include "../../gallery/gallery_support.hpp"
#include "gui/views/map/render/layers.hpp"
#include "relief_fixture.hpp"
#include "test_support.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

void relief_gallery_sheet(const std::string& name, tk::Size size, float zoom, float lon, float lat) {
  auto cache = std::make_shared<MapRenderCache>();
  MapScene scene;
  auto layout = std::make_shared<MapLayout>();
  layout->world_w = 2000;
  layout->world_h = 1000;
  scene.layout = layout;
  scene.render_cache = cache;
  scene.zoom = zoom;
  const float cx = (lon + 180) / 360 * 2000, cy = (90 - lat) / 180 * 1000;
  scene.pan = {(1000 - cx) * zoom, (500 - cy) * zoom};
  scene.look.relief = true;

  const auto relief = cached_installed_relief();
  ASSERT_NE(relief, nullptr);
  const WorldBounds view = camera_world_bounds(scene.pan.x, scene.pan.y, zoom, size.width, size.height, 2000, 1000);
  const ReliefDecodeRequest request = plan_relief_request(cache->relief, *relief, view, zoom, Instant{});
  merge_relief_tiles(cache->relief, ReliefTiles{cache->relief.key, cache->relief.generation, decode_relief_tiles(request)},
                     Instant{});

  const tk::Theme theme = gallery::app_theme(false);
  const auto drawn = map_layers_canvas_program(MapLayersCanvas{scene})
                         ->draw(std::any{}, theme, tk::Rect(0, 0, size.width, size.height), {});
  ASSERT_EQ(drawn.size(), 1u);
  tk::DrawList list;
  list.push(tk::op::DrawGeometry{drawn.front(), {}, tk::Rect(0, 0, size.width, size.height)});
  const fs::path out = gallery::gallery_dir() / "relief" / (name + ".png");
  fs::create_directories(out.parent_path());
  ASSERT_TRUE(tk::save_png(tk::render_list(list, size, theme.palette().background), out)) << out;
}

TEST(ReliefGallery, TheReliefBaseFromTheFixturePack) {
  const fs::path root = corvane::testing::fresh_test_dir("relief-gallery");
  corvane::testing::ScopedEnv config_home{"XDG_CONFIG_HOME", root.c_str()};
  testing::write_relief_fixture(relief_dir(), 64);
  clear_relief_cache();
  relief_gallery_sheet("relief-world-1600x800", {1600, 800}, 0.8f, 0, 0);
  relief_gallery_sheet("relief-europe-1280x800-zoom3", {1280, 800}, 3, 12, 46);
  relief_gallery_sheet("relief-alps-1280x800-zoom8", {1280, 800}, 8, 10, 46.5f);
  clear_relief_cache();
  fs::remove_all(root);
}

}  // namespace
}  // namespace corvane::ui
