#include "gui/vault_ops/demo.hpp"

#include <gtest/gtest.h>

#include "config/settings_file.hpp"
#include "i18n/locale.hpp"
#include "test_support.hpp"
#include "support/driver.hpp"
#include "gui/vault_ops/archives.hpp"
#include "platform/process.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;

std::string demo_history(const fs::path& demo) {
  auto out = platform::run_process("git", {"-C", demo.string(), "log", "--format=%s"});
  return out && out->exit_code == 0 ? out->stdout_text : std::string("(no history)");
}

// The window's road to the demo: the sample's importer, the folder, then
// the job, which lists the demo once built and yields the VaultLoaded the
// vault handler applies.
void open_demo(testing::Driver& d) {
  auto sample = find_sample_importer(*d.app().profile);
  ASSERT_TRUE(sample);
  auto folder = demo_vault_location();
  ASSERT_TRUE(folder);
  d.run(start_demo_vault_job(std::move(*sample), *folder, *folder));
}

TEST(DemoVault, BuiltOnceListedOnceAndRebuiltWithoutItsPersonsFolder) {
  testing::Driver d([](testing::ScratchHome& home) {
    fs::create_directories(home.root() / "mine" / "Demo vault");
    home.write_settings(fmt::format("[[vaults]]\nid = \"demo-vault\"\nname = \"Demo vault\"\npath = \"{}\"\n"
                                    "managed = false\n",
                                    (home.root() / "mine" / "Demo vault").string()));
  });
  d.start();
  const fs::path demo = *demo_vault_location();
  EXPECT_EQ(demo, *default_archives_root() / "Demo vault");

  open_demo(d);
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_EQ(d.app().workspace()->vault_root, demo);
  EXPECT_EQ(d.app().workspace()->tree->persons.size(), 13u);
  EXPECT_EQ(d.app().workspace()->tree->families.size(), 5u);
  EXPECT_EQ(demo_history(demo), "Create demo vault\n");
  // A vault of that name elsewhere is another vault: the demo gets its own id.
  auto vaults = load_app_config().vaults;
  ASSERT_EQ(vaults.size(), 2u);
  EXPECT_EQ(vaults[0].path, demo);
  EXPECT_EQ(vaults[0].id, "demo-vault-2");
  EXPECT_EQ(vaults[0].name, "Demo vault");

  // Again, after the other vault came first: no rebuild, no second entry.
  remember_opened_vault("demo-vault");
  spit(demo / "Persons" / "mine.md", "kept\n");
  open_demo(d);
  EXPECT_EQ(demo_history(demo), "Create demo vault\n");
  EXPECT_TRUE(fs::exists(demo / "Persons" / "mine.md"));
  vaults = load_app_config().vaults;
  ASSERT_EQ(vaults.size(), 2u);
  EXPECT_EQ(vaults[0].id, "demo-vault-2");
}

TEST(DemoVault, AFilePersonsInItsFolderIsBuiltOver) {
  testing::Driver d;
  d.start();
  const fs::path demo = *demo_vault_location();
  spit(demo / "Persons", "a file\n");
  open_demo(d);
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_EQ(d.app().workspace()->tree->persons.size(), 13u);
  EXPECT_TRUE(fs::is_directory(demo / "Persons"));
  EXPECT_EQ(demo_history(demo), "Create demo vault\n");
}

// "Try the demo" pressed in the picker when the demo cannot be built (a file
// stands where its folder goes): the error screen, and back at the picker
// no "Demo vault" among the known vaults.
TEST(DemoVault, AFailedBuildListsNoDemo) {
  testing::Driver d([](testing::ScratchHome& home) { home.write_settings("update_check = false\n"); });
  d.start();
  const fs::path demo = *demo_vault_location();
  spit(demo, "not a folder\n");
  auto& picker = d.view();
  ASSERT_TRUE(picker.click(lookup_text("app.try_demo")));
  ASSERT_TRUE(std::holds_alternative<Failed>(d.app().phase));
  EXPECT_TRUE(load_app_config().vaults.empty());
  ASSERT_TRUE(d.view().click(lookup_text("app.pick_another_vault")));
  ASSERT_TRUE(std::holds_alternative<NoVault>(d.app().phase));
  EXPECT_FALSE(d.view().find_text("Demo vault"));
}

}  // namespace
}  // namespace corvane::ui
