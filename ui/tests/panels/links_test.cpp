/*
 * Checks what the app does with a web address and with a change of selection. Messages go through
 * app.update, and their effects are read back from a recording opener, from the panels and
 * workspace, and from the stored settings. Selecting a person clears the quick find and the
 * comparison, remembers the person for the vault and brings up the inspector; without a vault,
 * only the quick find is cleared and no settings file appears.
 */
#include "gui/handlers/links.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings_file.hpp"
#include "gui/app/update.hpp"
#include "panel_fixture.hpp"

namespace corvane::ui {
namespace {

using panels_testing::OpenVault;
namespace fs = std::filesystem;

struct Links : OpenVault {
  std::vector<std::string> opened;
  void SetUp() override {
    OpenVault::SetUp();
    // Takes the place of the system's opener, so a test records the address and no browser starts.
    app.url_opener = [this](const std::string& url) { opened.push_back(url); };
  }
};

TEST_F(Links, OnlyHttpsAddressesReachTheSystem) {
  struct Case {
    std::string text;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"https://example.org/record?id=1", true},
      {"https://", true},
      {"http://example.org", false},
      {"mailto:someone@example.org", false},
      {"/home/user/.bashrc", false},
      {"file:///etc/passwd", false},
      {"https:/", false},
      {"", false},
      {"HTTPS://EXAMPLE.ORG", false},
      {" https://example.org", false},
  };
  for (const Case& c : cases) {
    opened.clear();
    EXPECT_TRUE(app.update(m::OpenUrl{c.text}).is_none()) << c.text;
    EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.text} : std::vector<std::string>{}) << c.text;
  }
  // Links open without a vault as well.
  close_vault();
  opened.clear();
  app.update(m::OpenUrl{"https://example.org"});
  EXPECT_EQ(opened.size(), 1u);
}

// --- Selecting a person ------------------------------------------------------------

struct Selection : OpenVault {
  void SetUp() override {
    OpenVault::SetUp();
    app.tree_mut().persons.emplace("I1", Person::create("I1"));
    app.tree_mut().persons.emplace("I2", Person::create("I2"));
    slot(PanelId::Inspector).open = false;
  }
  // Loads the settings again instead of asking the app, so it shows what was stored for this vault
  // root.
  std::optional<std::string> stored_last_person() {
    return vault_people_settings(load_app_config().archives, ws().vault_root).last_person;
  }
};

TEST_F(Selection, GoToDetailSelectsRemembersAndOpensTheInspector) {
  app.quick_find_query = "Jan";
  app.compare_with = "I2";
  ws().context_menu_person = "I2";
  slot(PanelId::People).open = true;

  app.update(m::GoToDetail{"I1"});

  EXPECT_EQ(ws().selected_person, "I1");
  EXPECT_FALSE(app.quick_find_query);
  EXPECT_FALSE(app.compare_with);
  EXPECT_FALSE(ws().context_menu_person);
  EXPECT_TRUE(visible(PanelId::Inspector));
  EXPECT_FALSE(visible(PanelId::People));
  EXPECT_EQ(app.panel_before_inspector, PanelId::People);
  EXPECT_EQ(stored_last_person(), "I1");
}

TEST_F(Selection, TheSamePersonAgainLeavesTheSettingsFileAlone) {
  app.update(m::GoToDetail{"I1"});
  const fs::path file = app_data_folder() / "config.toml";
  ASSERT_TRUE(fs::exists(file));
  const auto written = fs::last_write_time(file);
  // Setting the time back an hour makes a rewrite visible even where file times are too coarse to
  // separate two quick writes.
  fs::last_write_time(file, written - std::chrono::hours(1));
  app.update(m::GoToDetail{"I1"});
  EXPECT_EQ(fs::last_write_time(file), written - std::chrono::hours(1));
}

// Selection does not require the id to be in the graph; the inspector opens for it too.
TEST_F(Selection, AnUnknownIdIsSelectedAllTheSame) {
  app.update(m::GoToDetail{"I404"});
  EXPECT_EQ(ws().selected_person, "I404");
  EXPECT_FALSE(ws().edited_person);
  EXPECT_TRUE(visible(PanelId::Inspector));
}

TEST_F(Selection, WithoutAVaultOnlyTheQuickFindCloses) {
  app.quick_find_query = "Jan";
  close_vault();
  app.update(m::GoToDetail{"I1"});
  EXPECT_FALSE(app.quick_find_query);
  EXPECT_FALSE(fs::exists(app_data_folder() / "config.toml"));
}

TEST_F(Selection, GoHomeStampsTheHomeScreenAndAppliesItsPanels) {
  show(view::Tree{});
  slot(PanelId::Tree).open = true;
  // Moves the clock on so that the stamp cannot match a time taken during setup.
  clock->advance(std::chrono::seconds(3));
  app.update(m::GoHome{});
  EXPECT_EQ(app.home_shown_at, clock->now());
  EXPECT_FALSE(visible(PanelId::Tree));
}

}  // namespace
}  // namespace corvane::ui
