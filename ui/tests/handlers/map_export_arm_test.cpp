// The window's map SVG export from its messages, through the App driver on
// a scratch copy of a vault with a drawn country: the save dialog's answer
// becomes the file of the map the main tab shows, drawn from the view's own
// basemap copy (its overlay, behind the annotations switch); a cancelled
// dialog or a path for a tab no longer shown does nothing.
#include "gui/handlers/map_export.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <string>

#include "files.hpp"
#include "gui/app/map_editor_state.hpp"
#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/messages/panels.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/screens/map.hpp"
#include "gui/app/workspace.hpp"
#include "gui/views/map/basemap/stores.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// A country drawn in the empty South Pacific, where no other name competes
// for its label.
constexpr const char* kExportArmOverlay = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"name": "Testaria"},
  "geometry": {"type": "Polygon", "coordinates": [[[-140, -20], [-130, -20], [-130, -10], [-140, -10], [-140, -20]]]}}
]})";

void write_export_arm_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Mapped";
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  spit(vault / "map.geojson", kExportArmOverlay);
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"m\"\nname = \"Mapped\"\npath = \"{}\"\n",
                                  vault.string()));
}

struct MapExportArm : ::testing::Test {
  testing::Driver d{write_export_arm_vault};
  fs::path out_dir;
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    d.send(m::ShowMap{});
    ASSERT_NE(map(), nullptr);
    out_dir = d.home().root() / "out";
    fs::create_directories(out_dir);
  }
  MapScreen* map() { return d.app().workspace()->main_tab.as<MapScreen>(); }
  std::string status() { return d.app().status ? d.app().status->text : std::string(); }
  // The dialog answers `target` (none: cancelled); the export runs inline.
  void export_to(std::optional<fs::path> target) {
    if (target) d.tasks().dialog_answers.push_back({*target});
    else d.tasks().dialog_answers.push_back({});
    d.send(m::ExportMapSvg{});
  }
};

TEST_F(MapExportArm, TheChosenFileHoldsTheShownMapWithItsOverlay) {
  ASSERT_TRUE(map()->basemap);
  ASSERT_TRUE(map()->basemap->overlay);
  EXPECT_EQ(map()->basemap->overlay->country_owner.size(), 1u);
  const fs::path target = out_dir / "family.svg";
  export_to(target);
  EXPECT_EQ(status(), lookup_text_with_args("status.export_done", {{"path", path_display_text(target)}}));
  const std::string doc = slurp(target);
  EXPECT_TRUE(doc.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2032\""));
  EXPECT_NE(doc.find("Testaria"), std::string::npos);

  // With the annotations switched off the drawn country stays out.
  d.send(m::MapToggleAnnotations{false});
  const fs::path plain = out_dir / "plain.svg";
  export_to(plain);
  EXPECT_EQ(slurp(plain).find("Testaria"), std::string::npos);
}

TEST_F(MapExportArm, CancelledDialogOrAnotherTabWritesNothing) {
  d.app().status.reset();
  export_to(std::nullopt);
  EXPECT_FALSE(d.app().status.has_value());
  EXPECT_TRUE(fs::is_empty(out_dir));

  // The path arrives after the main tab moved on from the map.
  d.send(m::GoHome{});
  ASSERT_EQ(map(), nullptr);
  d.send(m::ExportMapSvgTo{out_dir / "late.svg"});
  EXPECT_FALSE(fs::exists(out_dir / "late.svg"));
  EXPECT_FALSE(d.app().status.has_value());
}

TEST_F(MapExportArm, AnEditorSaveRenewsTheViewsCopyAndTheExportFollows) {
  const std::shared_ptr<const WorldBasemap> before = map()->basemap;
  auto edit = [&](MapEditAction action) { d.send(m::MapEdit{std::make_shared<const MapEditMsg>(MapEditMsg{action})}); };
  edit(map_edit::Tool{MapEditTool{MapEditTool::Kind::Country}});
  for (auto [lat, lon] : {std::pair{-40.0, -120.0}, {-40.0, -110.0}, {-30.0, -110.0}}) edit(map_edit::AddVertex{lat, lon});
  edit(map_edit::Name{"Newlandia"});
  edit(map_edit::Finish{});
  ASSERT_NE(map()->basemap, before);
  EXPECT_EQ(map()->basemap->overlay->country_owner.size(), 2u);
  // The copy shares the world's caches with the process's basemap.
  EXPECT_EQ(map()->basemap->placement_cache, world_basemap().placement_cache);
  const fs::path target = out_dir / "edited.svg";
  export_to(target);
  const std::string doc = slurp(target);
  EXPECT_NE(doc.find("Testaria"), std::string::npos);
  EXPECT_NE(doc.find("Newlandia"), std::string::npos);
}

TEST_F(MapExportArm, TheExportTakesTheFiltersMoment) {
  map()->filters.year = 1850;
  map()->filters.month = 3;
  map()->filters.points = MapPoints::Places;
  const MapSvgExportInputs in = map_svg_export_inputs(*map());
  EXPECT_EQ(in.request.year, 1850);
  EXPECT_EQ(in.request.month, 3);
  EXPECT_TRUE(in.request.points_at_places);
  EXPECT_FALSE(in.request.life_story);
  // Without a moment of its own the map shows its clock's: December of the
  // layout's last year.
  map()->filters.year = 0;
  map()->filters.month = 0;
  ASSERT_TRUE(map()->layout);
  const MapSvgExportInputs clock = map_svg_export_inputs(*map());
  EXPECT_EQ(clock.request.year, map()->layout->max_year);
  EXPECT_EQ(clock.request.month, 12);
}

}  // namespace
}  // namespace corvane::ui
