// The relief base beneath the map: nothing without relief, ground alone
// until tiles are decoded, the tiles of the view at an opacity that falls
// with the zoom, and one kept geometry rebuilt once per change (tiles
// arriving, a resize, another language), never for a still map.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <filesystem>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "gui/views/map/basemap/stores.hpp"
#include "gui/views/map/render/layers.hpp"
#include "i18n/locale.hpp"
#include "relief_fixture.hpp"
#include "relief_scene.hpp"
#include "test_support.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// Draws the relief base through its canvas program and checks the geometries returned, the repaint
// counter and the state kept in a MapRenderCache. Scenes made by the fixture share its one cache,
// so what a draw keeps the next can reuse, and decode_view puts tiles into that same cache. A test
// that needs relief calls install() first; until then none is found. root is declared before
// config_home because config_home is initialised from it. Opacity, tile collection and the
// canvas's passiveness are tested without the fixture.
struct LayersCanvasTest : ::testing::Test {
  fs::path root = corvane::testing::fresh_test_dir("relief-layers");
  corvane::testing::ScopedEnv config_home{"XDG_CONFIG_HOME", root.c_str()};
  std::shared_ptr<MapRenderCache> cache = std::make_shared<MapRenderCache>();

  // The installed relief is remembered outside the fixture, so it is cleared before and after a
  // test; otherwise one test could see relief whose directory another has removed.
  void SetUp() override { clear_relief_cache(); }
  void TearDown() override {
    clear_relief_cache();
    fs::remove_all(root);
  }

  void install() {
    testing::write_relief_fixture(relief_dir());
    // An earlier lookup may have remembered that nothing was installed, as in the test that draws
    // before it installs, so the memory is cleared after the files are written.
    clear_relief_cache();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(cached_installed_relief(), nullptr);
  }

  // At zoom 0.64 the world of 2000 by 1000 units measures 1280 by 640 pixels, exactly the default
  // size of draw().
  MapScene scene(float zoom = 0.64f) const { return testing::relief_world_scene(cache, zoom); }

  std::vector<tk::Geometry> draw(const MapScene& s, tk::Size size = {1280, 640}) const {
    return map_layers_canvas_program(MapLayersCanvas{s})->draw(std::any{}, tk::Theme::light(),
                                                                tk::Rect(0, 0, size.width, size.height), {});
  }

  // Every tile of the view decoded into the tables, as the job's answer does.
  void decode_view(const MapScene& s, tk::Size size = {1280, 640}) const {
    const auto relief = cached_installed_relief();
    // The size has to be the one later given to draw(), or tiles are planned for another view than
    // the one painted.
    const WorldBounds view = camera_world_bounds(s.pan.x, s.pan.y, s.zoom, size.width, size.height, 2000, 1000);
    ReliefDecodeRequest request = plan_relief_request(cache->relief, *relief, view, s.zoom, Instant{});
    // Key and generation are read after the planning call, so the answer carries those the tables
    // hold at that point.
    ReliefTiles answer{cache->relief.key, cache->relief.generation, decode_relief_tiles(request)};
    merge_relief_tiles(cache->relief, answer, Instant{});
  }
};

// Looks only at the geometries' own operations; an image inside a nested drawing would not be
// counted.
std::size_t layers_image_ops(const std::vector<tk::Geometry>& drawn) {
  std::size_t n = 0;
  for (const tk::Geometry& g : drawn)
    for (const tk::DrawOp& op : g->ops()) n += std::holds_alternative<tk::op::Image>(op);
  return n;
}

TEST(ReliefOpacity, FallsFromFourToSixteen) {
  struct Case {
    float zoom, opacity;
  };
  // Between 4 and 16 the fall is linear: zoom 10 is halfway, so 0.55 - 0.30 * 6 / 12 = 0.40. Zooms
  // 1 and 40 check that it stays level outside that range.
  for (const Case& c : {Case{1, 0.55f}, Case{4, 0.55f}, Case{10, 0.40f}, Case{16, 0.25f}, Case{40, 0.25f}})
    EXPECT_NEAR(relief_tile_opacity(c.zoom), c.opacity, 1e-6) << "zoom " << c.zoom;
}

TEST_F(LayersCanvasTest, NothingWithoutReliefOrWithTheLookOff) {
  EXPECT_TRUE(draw(scene()).empty()) << "relief on, none installed";
  install();
  MapScene off = scene();
  // Relief is installed by now, so only the switch can keep the drawing empty.
  off.look.relief = false;
  EXPECT_TRUE(draw(off).empty()) << "the look off";
  EXPECT_TRUE(draw(scene(), {0.5f, 400}).empty()) << "narrower than a pixel";
  EXPECT_FALSE(cache->relief_base_state) << "nothing stored";
}

TEST_F(LayersCanvasTest, GroundFirstThenTheTilesWhenTheyArrive) {
  install();
  const MapScene s = scene();
  const auto ground = draw(s);
  ASSERT_EQ(ground.size(), 1u);
  EXPECT_EQ(layers_image_ops(ground), 0u) << "no tile decoded yet: sea, waterlines and land";
  EXPECT_EQ(cache->relief_base.repaint_count(), 1u);
  draw(s);
  EXPECT_EQ(cache->relief_base.repaint_count(), 1u) << "a still map redraws from the cache";

  decode_view(s);
  const auto with_tiles = draw(s);
  EXPECT_EQ(cache->relief_base.repaint_count(), 2u) << "rebuilt when tiles arrive";
  EXPECT_EQ(layers_image_ops(with_tiles), 8u) << "the whole coarsest level";
  for (const tk::DrawOp& op : with_tiles.front()->ops()) {
    if (const auto* image = std::get_if<tk::op::Image>(&op)) {
      EXPECT_FLOAT_EQ(image->opacity, 0.55f);
    }
  }
  ASSERT_TRUE(cache->relief_base_state);
  EXPECT_EQ(cache->relief_base_state->tiles.size(), 8u);
  // A tile of this level is 500 units wide, so four columns and two rows cover the world, and the
  // second tile starts at 500.
  EXPECT_FLOAT_EQ(cache->relief_base_state->tiles[1].world.x, 500);
}

TEST_F(LayersCanvasTest, AResizeOrAnotherLanguageRebuildsOnce) {
  install();
  const MapScene s = scene();
  draw(s);
  ASSERT_EQ(cache->relief_base.repaint_count(), 1u);
  draw(s, {1400, 700});
  // The same size again must not repaint; the count below would otherwise be 3.
  draw(s, {1400, 700});
  EXPECT_EQ(cache->relief_base.repaint_count(), 2u) << "once for the new size";
  {
    // The override ends with this block, so the draw after it is back in the former language.
    ThreadLocaleOverride polish(build_locale_table("pl"));
    draw(s, {1400, 700});
    draw(s, {1400, 700});
  }
  EXPECT_EQ(cache->relief_base.repaint_count(), 3u) << "once for the language";
  // Zoomed in, the opacity and the tiles change with the view.
  const MapScene closer = scene(10);
  // Decoding comes before the draw, so the new zoom, the former language and the new tiles
  // together cost a single rebuild, from 3 to 4.
  decode_view(closer, {1400, 700});
  const auto drawn = draw(closer, {1400, 700});
  EXPECT_EQ(cache->relief_base.repaint_count(), 4u);
  ASSERT_TRUE(cache->relief_base_state);
  EXPECT_FLOAT_EQ(cache->relief_base_state->opacity, 0.40f);
  EXPECT_GT(layers_image_ops(drawn), 0u);
  // 125 units is a quarter of the coarsest tile's 500: at zoom 10 a finer level is drawn, with
  // sixteen columns across the world.
  for (const ReliefTileDraw& t : cache->relief_base_state->tiles) EXPECT_FLOAT_EQ(t.world.width, 125);
}

// The pixels of a drawing wholly in the land colour (the drawing painted
// over white), row by row.
std::vector<bool> layers_land_pixels(const tk::Geometry& g, tk::Size size) {
  tk::DrawList list;
  list.push(tk::op::DrawGeometry{g, {}, tk::Rect(0, 0, size.width, size.height)});
  const tk::Snapshot shot = tk::render_list(list, size, tk::Color{1, 1, 1, 1});
  // The land colour is read back from a rendered swatch, so it has gone through the same rounding
  // to bytes as the drawing it is compared with.
  const tk::Snapshot paper = [&] {
    tk::canvas::Frame swatch({1, 1});
    swatch.fill_rectangle({0, 0}, {1, 1}, map_palette::paper);
    tk::DrawList one;
    one.push(tk::op::DrawGeometry{swatch.into_geometry(), {}, tk::Rect(0, 0, 1, 1)});
    return tk::render_list(one, {1, 1}, tk::Color{1, 1, 1, 1});
  }();
  std::vector<bool> out;
  // Four bytes make a pixel and the first three are compared, leaving alpha out. A coast pixel
  // blended with the sea doesn't match and counts as not land.
  for (std::size_t i = 0; i + 3 < shot.rgba.size(); i += 4)
    out.push_back(std::equal(paper.rgba.begin(), paper.rgba.begin() + 3, shot.rgba.begin() + std::ptrdiff_t(i)));
  return out;
}

TEST_F(LayersCanvasTest, TheLandIsTheEraOfTheYearOrElseTheDefaultWorld) {
  install();
  // One era of a single square country, far smaller than the world's land.
  EraMap square;
  square.name = "Square";
  square.from = 1800;
  square.to = 1850;
  // The ring repeats its first point at the end to close it.
  square.borders = ring_bounds({{{1000, 200}, {1100, 200}, {1100, 300}, {1000, 300}, {1000, 200}}});
  const auto eras = std::make_shared<const EraStore>(EraStore{square});
  struct Case {
    // Both ends matter: 1850, the era's last year, still belongs to it, while years before and
    // after fall back to the default world.
    std::int32_t year;
    bool in_era;
  } cases[] = {{1820, true}, {1950, false}, {1700, false}, {1850, true}};
  const tk::Size size{1280, 640};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    MapScene s = scene();
    s.era_store = eras;
    s.year = c.year;
    // The years share one cache, so going from 1820 to 1950 must replace the kept drawing; the
    // square left over would fail the comparison below.
    const auto drawn = draw(s, size);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_TRUE(cache->relief_base_state);
    const BaseLayerKey& key = cache->relief_base_state->key;
    EXPECT_EQ(key.era, c.in_era ? 1 : 0);
    // The land drawn is where one fill of that land's rings lies.
    const ShapeSet& expected = c.in_era ? square.borders : world_basemap().countries;
    // The reference uses the offset, zoom and view of the stored key, so both drawings are thinned
    // and placed for the same camera.
    tk::canvas::Frame reference(size);
    reference.translate(key.offset);
    // The rectangle starts at the negated offset to undo the translation and cover the canvas from
    // its corner.
    reference.fill_rectangle({-key.offset.x, -key.offset.y}, size, map_palette::sea);
    reference.fill(build_ring_path(expected, key.zoom, key_world_view(key), 0.8f, 0.7f),
                   tk::Fill(tk::Background(map_palette::paper)));
    const std::vector<bool> got = layers_land_pixels(drawn.front(), size);
    const std::vector<bool> want = layers_land_pixels(reference.into_geometry(), size);
    ASSERT_EQ(got.size(), want.size());
    std::size_t land = 0, differ = 0;
    for (std::size_t i = 0; i < got.size(); ++i) land += want[i], differ += got[i] != want[i];
    // Guards against comparing two empty pictures. The square is 100 * 0.64 = 64 pixels a side,
    // about 4096 in all, hence the floor of 3000.
    ASSERT_GT(land, c.in_era ? 3000u : 50000u);
    if (c.in_era) {
      EXPECT_EQ(differ, 0u) << "the square, and nothing else";
    } else {
      // The world's outline is thinned along its coasts from other points
      // than each country's: a pixel at the coast may turn (0.93 % seen).
      EXPECT_LT(differ, land / 80) << differ << " of " << land;
    }
  }
}

TEST(ReliefTileDraws, OnlyDecodedTilesInTheVisibleOrder) {
  ReliefManifest m;
  m.levels = {{1024, 512}};
  m.tile = 256;
  ReliefTileCache tables;
  // Keys read column, row, level. With 1024 pixels in tiles of 256 there are four columns of 500
  // units, so 3,1,0 lies at 1500,500.
  const std::vector<TileKey> visible = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}};
  EXPECT_TRUE(collect_relief_tile_draws(visible, m, tables).empty());
  const tk::ImageHandle image = tk::ImageHandle::from_rgba(1, 1, {0, 0, 0, 0});
  // Filled in the opposite order to the visible list, so the result shows whose order is followed.
  tables.decoded[TileKey{3, 1, 0}] = {image, 0};
  tables.decoded[TileKey{1, 0, 0}] = {image, 0};
  tables.decoded[TileKey{1, 0, 1}] = {image, 0};  // another level
  const std::vector<ReliefTileDraw> draws = collect_relief_tile_draws(visible, m, tables);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_FLOAT_EQ(draws[0].world.x, 500);
  EXPECT_FLOAT_EQ(draws[0].world.y, 0);
  EXPECT_FLOAT_EQ(draws[1].world.x, 1500);
  EXPECT_FLOAT_EQ(draws[1].world.y, 500);
  EXPECT_FLOAT_EQ(draws[1].world.width, 500);
  EXPECT_EQ(draws[1].image.id(), image.id());
}

TEST(MapLayersCanvas, IsPassive) {
  const auto program = map_layers_canvas_program(MapLayersCanvas{});
  std::any state = program->create_state();
  // The program keeps no state of its own, which is why the fixture can draw with an empty
  // std::any.
  EXPECT_FALSE(state.has_value());
  const tk::Event press = tk::event::CursorMoved{{10, 10}};
  EXPECT_FALSE(program->update(state, press, tk::Rect(0, 0, 100, 100), {}));
  EXPECT_EQ(program->mouse_interaction(state, tk::Rect(0, 0, 100, 100), {}), tk::Interaction::None);
}

}  // namespace
}  // namespace corvane::ui
