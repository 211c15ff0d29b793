// The question before the last snapshot is restored, over the open vault's
// home, for a person to look at: five files changed outside, light and dark,
// rendered offscreen to PNGs under build/gallery/. It runs in a child
// process, as it registers the window's fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "gallery/gallery_support.hpp"
#include "gui/app/app.hpp"
#include "i18n/locale.hpp"
#include "kit/run_in_child.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"
#include "vault/git.hpp"
#include "vault/git_commit.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;

// Five notes are committed with surname Berg, then I1 to I4 are rewritten as Nowak and one new
// file is added, so 4 + 1 = 5 paths differ from the commit while I5.md stays as it was. The commit
// has to come before the edits, or nothing would count as changed. A failed ASSERT leaves only
// this function, so the settings are then not written.
void drifted_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Berg family";
  const char* names[] = {"Anna", "Jan", "Ewa", "Piotr", "Zofia"};
  for (int i = 0; i < 5; ++i)
    spit(vault / "Persons" / fmt::format("I{}.md", i + 1),
         fmt::format("---\ntype: person\ngedcom_id: '@I{}@'\ngiven: {}\nsurname: Berg\n---\n", i + 1, names[i]));
  ASSERT_TRUE(ensure_git_repo(vault));
  ASSERT_TRUE(git_commit_vault(vault, "start"));
  // Ids count from 1 and names from 0: I1 takes names[0], Anna, and I4 takes names[3], Piotr.
  for (int i = 1; i <= 4; ++i)
    spit(vault / "Persons" / fmt::format("I{}.md", i),
         fmt::format("---\ntype: person\ngedcom_id: '@I{}@'\ngiven: {}\nsurname: Nowak\n---\n", i, names[i - 1]));
  spit(vault / "Notes from the parish.md", "Baptisms 1890-1899, copied by hand.\n");
  home.write_settings(fmt::format(
      "update_check = false\n[[vaults]]\nid = \"berg\"\nname = \"Berg family\"\npath = \"{}\"\n", vault.string()));
}

// The filter in DriftConfirmGallery.Renders finds this test by its suite name, so the two must be
// renamed together.
TEST(DriftConfirmGalleryChild, RenderAll) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside DriftConfirmGallery.Renders";
  tk::init_platform(true);
  gallery::register_window_fonts();
  testing::Driver d(drifted_vault);
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  ASSERT_EQ(d.app().drift_paths.size(), 5u);
  d.send(m::AskRestoreVaultSnapshot{});
  const fs::path dir = gallery::gallery_dir();
  fs::create_directories(dir);
  // One App serves both pictures. The theme is set before view() and theme() are called, so that
  // both are built from the same choice.
  for (bool dark : {false, true}) {
    d.app().theme_choice = dark ? corvane::ThemeChoice::Dark : corvane::ThemeChoice::Light;
    const tk::Snapshot shot = tk::render_element(d.app().view(), {1280, 800}, d.app().theme());
    ASSERT_EQ(shot.width, 1280u);
    EXPECT_TRUE(tk::save_png(shot, dir / (dark ? "drift_confirm_dark.png" : "drift_confirm_light.png")));
  }
}

TEST(DriftConfirmGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  // A failed check in the child reaches this process only through the exit code.
  EXPECT_EQ(testing::run_in_child("DriftConfirmGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  for (const char* theme : {"_light.png", "_dark.png"})
    EXPECT_TRUE(fs::exists(gallery::gallery_dir() / (std::string("drift_confirm") + theme))) << theme;
}

}  // namespace
}  // namespace corvane::ui
