// The whole window after the shell's messages, for a person to look at:
// quick find with results, the person context menu and the error-details
// overlay over a small open vault, rendered offscreen in both themes to
// PNGs under build/gallery/. It runs in a child process, as it registers
// the window's fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <filesystem>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "../kit/run_in_child.hpp"
#include "gallery/gallery_support.hpp"
#include "i18n/locale.hpp"
#include "logging.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;

// The names are shared by both tests: the child saves scene i under kSheets[i] plus a theme
// suffix, and the parent looks for the same files. The render loop runs over this array's size, so
// a name added here needs a scene at the same index, or the loop reads past the end of the scenes.
constexpr const char* kSheets[] = {"shell_quick_find", "shell_context_menu", "shell_error_details"};

// Handed to each Driver to fill its scratch home. Six of the eight names contain the letters
// "anna", which leaves the quick find query enough matches for the check on its third row.
void write_kowalski_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Kowalski family";
  const char* names[] = {"Anna Kowalska", "Anna Nowak",    "Annabel Lis",  "Jan Kowalski",
                         "Hanna Wrona",   "Marianna Sowa", "Joanna Zając", "Piotr Kowalski"};
  int i = 0;
  for (const char* name : names) {
    ++i;
    const std::string full = name;
    // Each name needs a space: without one, find gives npos, npos + 1 wraps to 0, and the whole
    // name would land in both given and surname. Birth years run from 1887 for I1 to 1936 for I8.
    const auto space = full.find(' ');
    spit(vault / "Persons" / fmt::format("I{}.md", i),
         fmt::format("---\ntype: person\nid: \"@I{}@\"\ngiven: {}\nsurname: {}\nborn: {}\n---\n", i,
                     full.substr(0, space), full.substr(space + 1), 1880 + 7 * i));
  }
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"k\"\nname = \"Kowalski\"\npath = \"{}\"\n",
                                  vault.string()));
}

TEST(ShellArmsGalleryChild, RenderAll) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside ShellArmsGallery.Renders";
  tk::init_platform(true);
  gallery::register_window_fonts();
  // A fatal assertion in a called function returns only from that function, so the test has to
  // stop itself here.
  if (::testing::Test::HasFatalFailure()) return;
  set_locale("en");
  const fs::path dir = gallery::gallery_dir();
  fs::create_directories(dir);

  const std::function<void(testing::Driver&)> scenes[] = {
      [](testing::Driver& d) {
        d.send(m::OpenQuickFind{});
        d.send(m::QuickFindChanged{"anna"});
        // Two steps down from the first result puts the highlight on the third; the colour check
        // below reads rows[2] and must change together with this number.
        d.send(m::QuickFindMove{2});
      },
      [](testing::Driver& d) { d.send(m::OpenContextMenu{520, 260, "@I1@"}); },
      [](testing::Driver& d) {
        std::string log;
        for (int i = 0; i < 60; ++i)
          log += fmt::format("12:00:{:02} [INFO] corvane_ui::gui::app: step {} of the morning's work\n", i % 60, i);
        log += "12:01:00 [ERROR] corvane_ui::gui::app::status: Could not save Anna Kowalska: disk full\n";
        spit(log_file_path(), log);
        // The failure is set on the status line directly, with no save run, and before the message
        // that opens its details.
        d.app().status = StatusLine{"Could not save Anna Kowalska.", "No space left on device (os error 28)",
                                    StatusKind::Error, false};
        d.send(m::ShowErrorDetails{});
      },
  };
  for (bool dark : {false, true}) {
    for (std::size_t i = 0; i < std::size(kSheets); ++i) {
      // A new driver and vault for each picture, so an overlay opened by one scene is not left
      // standing in the next.
      testing::Driver d(write_kowalski_vault);
      d.start();
      ASSERT_TRUE(d.app().vault_open());
      d.app().theme_choice = dark ? corvane::ThemeChoice::Dark : corvane::ThemeChoice::Light;
      scenes[i](d);
      const tk::Snapshot shot = tk::render_element(d.app().view(), {1280, 800}, d.app().theme());
      // At one pixel per layout unit, the bounds found by the simulator below can be used directly
      // as positions in the picture.
      ASSERT_EQ(shot.width, 1280u);
      if (i == 0) {
        // The highlighted row (the third) stands out from the card in both
        // palettes: its fill differs clearly from the card's beside the list.
        tk::testing::Simulator sim([&] { return d.app().view(); }, {1280, 800}, d.app().theme());
        const auto list = sim.find_id("quick_find_results");
        ASSERT_TRUE(list);
        std::vector<tk::Rect> rows;
        for (const auto& found : sim.all_texts())
          if (list->bounds.contains(found.bounds.center())) rows.push_back(found.bounds);
        ASSERT_GE(rows.size(), 3u);
        std::sort(rows.begin(), rows.end(), [](const tk::Rect& a, const tk::Rect& b) { return a.y < b.y; });
        const tk::Color lit = shot.at({list->bounds.x + 4, rows[2].center().y});
        const tk::Color card = shot.at({list->bounds.x + 4, list->bounds.y - 4});
        // The three channel differences are summed: 0.05 in each gives 0.15 and passes, 0.03 in
        // each gives 0.09 and fails.
        const float difference = std::abs(lit.r - card.r) + std::abs(lit.g - card.g) + std::abs(lit.b - card.b);
        EXPECT_GT(difference, 0.12f) << (dark ? "dark" : "light");
      }
      const std::string name = std::string(kSheets[i]) + (dark ? "_dark.png" : "_light.png");
      EXPECT_TRUE(tk::save_png(shot, dir / name)) << name;
    }
  }
}

TEST(ShellArmsGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  // A failed assertion in the child comes back as a nonzero exit code.
  EXPECT_EQ(testing::run_in_child("ShellArmsGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  for (const char* name : kSheets)
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(fs::exists(gallery::gallery_dir() / (std::string(name) + theme))) << name << theme;
}

}  // namespace
}  // namespace corvane::ui
