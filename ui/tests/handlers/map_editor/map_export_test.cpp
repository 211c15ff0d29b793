// The window's map SVG export through the App driver: "Exporting…", the
// job, and the final status line; a target inside the vault is refused.
#include "gui/handlers/map_export.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>

#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// Exports the map from a vault holding one person, built in a scratch home. One test writes to a
// folder beside the vault and reads the file back; the other aims into the vault and checks that
// no file appears. Both share the fixture's driver and need start() to have opened the vault
// before an export begins.
fs::path export_vault_path(const testing::ScratchHome& home) { return home.root() / "Exported family"; }

void write_export_vault(testing::ScratchHome& home) {
  const fs::path vault = export_vault_path(home);
  fs::create_directories(vault / "Persons");
  spit(vault / "Persons" / "I1.md", "---\ntype: person\ngedcom_id: \"@I1@\"\ngiven: Ann\nsurname: Svg\n---\n");
  home.write_settings(fmt::format(
      "update_check = false\n[[vaults]]\nid = \"svg\"\nname = \"Svg\"\npath = \"{}\"\n", vault.string()));
}

struct MapExportFixture : ::testing::Test {
  testing::Driver d{write_export_vault};
  // Gives an empty string when no status is set, so a missing status fails the comparison instead
  // of dereferencing an empty optional.
  std::string status() { return d.app().status ? d.app().status->text : std::string(); }
  MapSvgExportInputs inputs() {
    MapSvgExportInputs in;
    in.basemap = map_view_basemap();
    in.request.year = 1900;
    in.request.month = 6;
    return in;
  }
};

TEST_F(MapExportFixture, WritesTheDocumentAndSaysWhere) {
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  const fs::path target = d.home().root() / "out" / "map.svg";
  fs::create_directories(target.parent_path());
  // The task is held before it runs, so the status set by the start call alone can be checked; the
  // final status is checked only after d.run.
  tk::Task task = start_map_svg_export(d.app(), target, inputs());
  EXPECT_EQ(status(), lookup_text("status.exporting"));
  d.run(std::move(task));
  EXPECT_EQ(status(), lookup_text_with_args("status.export_done", {{"path", path_display_text(target)}}));
  const std::string doc = slurp(target);
  EXPECT_TRUE(doc.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2032\""));
  // Checking the end as well as the start catches a file cut off partway.
  EXPECT_TRUE(doc.ends_with("</svg>"));
}

TEST_F(MapExportFixture, ATargetInsideTheVaultIsRefused) {
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  const fs::path inside = export_vault_path(d.home()) / "map.svg";
  d.run(start_map_svg_export(d.app(), inside, inputs()));
  EXPECT_FALSE(fs::exists(inside));
  // Searches for the text within the status, so wording around it does not fail the test.
  EXPECT_NE(status().find(lookup_text("status.export_inside_vault")), std::string::npos) << status();
}

}  // namespace
}  // namespace corvane::ui
