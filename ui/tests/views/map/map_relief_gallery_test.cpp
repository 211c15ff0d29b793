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
#include "relief_scene.hpp"
#include "test_support.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

void relief_gallery_sheet(const std::string& name, tk::Size size, float zoom, float lon, float lat) {
  const auto relief = cached_installed_relief();
  ASSERT_NE(relief, nullptr);
  const MapScene scene = testing::relief_scene_at(*relief, size, zoom, lon, lat);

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
