// The Map and places section in the launched window: what is typed and
// picked there reaches the settings file, and the page shows it back.
#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "gui/app/app.hpp"
#include "gui/app/settings_msg.hpp"
#include "model/snapshot.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

void write_map_places_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Kos family";
  corvane::testing::spit(vault / "Persons" / "I1.md", "---\ntype: person\nid: \"@I1@\"\nname: Jan Kos\n---\n");
  home.write_settings(
      fmt::format("update_check = false\n[[vaults]]\nid = \"kos\"\nname = \"Kos\"\npath = \"{}\"\n", vault.string()));
}

TEST(MapPlacesSection, TheCountryAndThePresenceModeReachTheSettingsFile) {
  testing::Driver d{write_map_places_vault};
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  const PresenceSettings before = presence_settings();
  d.send(settings_message(SettingsMsg::Toggle{}));
  tk::testing::Simulator& sim = d.view({1280, 900});
  ASSERT_TRUE(sim.click("Map and places"));
  const auto box = sim.find_text("automatic (from the language)");
  ASSERT_TRUE(box);
  sim.click_at(box->bounds.center());
  sim.type(" pl ");
  // Stored trimmed and upper-cased.
  EXPECT_EQ(load_app_config().map_country, std::optional<std::string>("PL"));

  // The presence card lies below the fold of the page's body.
  sim.scroll_at(box->bounds.center(), -20);
  ASSERT_TRUE(sim.select("Show everyone", "Only with a death date"));
  EXPECT_EQ(presence_settings().mode, corvane::PresenceMode::DeathRequired);
  EXPECT_EQ(load_app_config().presence.mode, corvane::PresenceMode::DeathRequired);
  sim.rebuild();
  EXPECT_TRUE(sim.find_text("Only with a death date"));
  set_presence_settings(before.span, before.mode);
}

}  // namespace
}  // namespace corvane::ui
