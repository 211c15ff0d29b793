// A drawing whose file would be too large to read back is never written:
// through the App driver, a point named with a text that the file's escapes
// blow past the reader's limit is refused with "mapedit.too_large", the
// file on disk stays byte for byte, and the list shown stays the old one.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gui/app/app.hpp"
#include "gui/app/messages/panels.hpp"
#include "gui/app/workspace.hpp"
#include "gui/handlers/map_editor/map_editor.hpp"
#include "i18n/locale.hpp"
#include "places/overlay.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

constexpr const char* kTooLargeOverlay = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"name": "Kept", "ardeny_kind": "poi", "poi": "ruin"},
  "geometry": {"type": "Point", "coordinates": [19.5, 50.25]}}
]})";

fs::path too_large_vault(const testing::ScratchHome& home) { return home.root() / "Large drawing"; }

void write_too_large_vault(testing::ScratchHome& home) {
  const fs::path vault = too_large_vault(home);
  fs::create_directories(vault / "Persons");
  spit(vault / "Persons" / "I1.md", "---\ntype: person\ngedcom_id: \"@I1@\"\ngiven: Ann\nsurname: Big\n---\n");
  spit(vault / "map.geojson", kTooLargeOverlay);
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"big\"\nname = \"Big\"\npath = \"{}\"\n",
                                  vault.string()));
}

Message too_large_edit(MapEditAction a) {
  return Message(m::MapEdit{std::make_shared<const MapEditMsg>(MapEditMsg{std::move(a)})});
}

TEST(MapOverlayTooLarge, ADrawingPastTheReadersLimitIsRefusedAndTheFileKept) {
  testing::Driver d{write_too_large_vault};
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  const fs::path file = too_large_vault(d.home()) / "map.geojson";
  const std::string before = slurp(file);
  const std::shared_ptr<const MapOverlay> shown = current_map_overlay();
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->size(), 1u);

  // Each U+0001 is written as the six bytes "\u0001": a name a sixth of
  // the limit long makes a file just past it.
  const std::string name(kMaxOverlayFileBytes / 6 + 64, '\x01');
  d.send(too_large_edit(map_edit::Tool{MapEditTool{MapEditTool::Kind::Poi, PoiSymbol::Ruin}}));
  d.send(too_large_edit(map_edit::AddVertex{10, 20}));
  d.send(too_large_edit(map_edit::Name{name}));
  d.send(too_large_edit(map_edit::Finish{}));

  MapEditorState& e = d.app().workspace()->map_editor;
  EXPECT_EQ(e.error_key, std::optional<std::string>("mapedit.too_large"));
  ASSERT_TRUE(d.app().status);
  EXPECT_EQ(d.app().status->text, lookup_text("mapedit.too_large"));
  EXPECT_FALSE(e.saving);
  EXPECT_EQ(slurp(file), before);
  EXPECT_EQ(current_map_overlay(), shown);
  // The pending point stays for a shorter name.
  EXPECT_EQ(e.vertices.size(), 1u);
  for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path())) {
    const std::string entry_name = entry.path().filename().string();
    EXPECT_TRUE(entry_name == "map.geojson" || entry_name.find("geojson") == std::string::npos) << entry_name;
  }

  // A name that fits is written.
  d.send(too_large_edit(map_edit::Name{"Fits"}));
  d.send(too_large_edit(map_edit::Finish{}));
  EXPECT_NE(slurp(file).find("\"Fits\""), std::string::npos);
  EXPECT_EQ(current_map_overlay()->size(), 2u);
}

}  // namespace
}  // namespace corvane::ui
