// The persons' screens on a copy of the example vault: the comparison
// screen's two cards and its buttons (Merge asks first), the add-relative
// screen's anchor, and the side panel's inspector showing the selection.
#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>

#include "gui/app/screens/add_relative.hpp"
#include "gui/app/screens/compare.hpp"
#include "gui/views/screens/person_screens.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "support/simulated_messages.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// Every test gets its own copy of the example vault in a scratch home, so it can change screens
// and persons without touching the source tree. The settings written there name that copy as the
// vault to open.
struct PersonScreens : ::testing::Test {
  fs::path vault;
  std::unique_ptr<testing::Driver> d;

  void SetUp() override {
    d = std::make_unique<testing::Driver>([&](testing::ScratchHome& home) {
      vault = home.root() / "Wrona family";
      fs::copy(corvane::testing::source_dir() / "examples" / "vault", vault, fs::copy_options::recursive);
      home.write_settings(fmt::format(
          "update_check = false\nautocommit = false\n[[vaults]]\nid = \"w\"\nname = \"Wrona\"\npath = \"{}\"\n",
          vault.string()));
    });
    d->start();
    // Must stop here on failure, because ws() dereferences the workspace without a check.
    ASSERT_TRUE(d->app().vault_open());
  }
  VaultWorkspace& ws() { return *d->app().workspace(); }
};

// The first half draws the comparison view alone, where a press is only collected as a message.
// The second half goes through the running app, where a press is carried out and can open the
// confirmation.
TEST_F(PersonScreens, ComparisonShowsTwoCardsAndAsksBeforeMerging) {
  const CompareScreen pair{"@I5@", "@I1@", std::uint8_t{87}, "same name"};
  {
    tk::testing::Simulator sim([&] { return compare_screen_view(pair, *ws().tree, ws().vault_root, ws().dashboard); },
                               {1280, 800});
    const auto texts = testing::texts_of(sim);
    // Each person view has one delete button, so two of them mean that both cards were drawn.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("Delete person")), 2) << "two person views";
    EXPECT_TRUE(testing::has(texts, "Match score 87 \xC2\xB7 same name"));
    ASSERT_TRUE(sim.click(lookup_text("duplicates.dismiss")));
    EXPECT_EQ(testing::app_messages(sim), (std::vector<Message>{m::DismissDuplicate{"@I5@", "@I1@"}}));
  }
  // The screen is put in place before the driver's view is asked for, so that the view shows the
  // comparison.
  ws().main_tab.screen = pair;
  tk::testing::Simulator& view = d->view();
  ASSERT_TRUE(view.click(lookup_text("duplicates.merge")));
  ASSERT_TRUE(ws().overlay) << "Merge asks for confirmation";
  EXPECT_TRUE(std::holds_alternative<ConfirmOverlay>(*ws().overlay));
  // The overlay alone would not prove that Merge waited; the second person of the pair must still
  // be in the tree.
  EXPECT_TRUE(ws().tree->persons.contains("@I1@")) << "nothing merged by one press";
}

// The anchor's name and delete button show that a real person view is drawn, and the missing
// placeholder id that the screen has its own content.
TEST_F(PersonScreens, AddRelativeShowsTheAnchorInPlainMode) {
  ws().main_tab.screen = AddRelativeScreen{"@I5@"};
  tk::testing::Simulator& view = d->view();
  EXPECT_TRUE(view.find_text("Jan Wrona"));
  EXPECT_TRUE(view.find_text(lookup_text("action.delete_person")));
  EXPECT_FALSE(view.find_id("screen-placeholder"));
}

}  // namespace
}  // namespace corvane::ui
