// Tab inside a question over the window's backdrop: it goes round the
// dialog's Cancel and Yes alone, never to the buttons under the backdrop
// or to the status line's below it,
// and Enter on Yes answers it (the coordinates backup is restored).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "i18n/locale.hpp"
#include "places/gazetteer.hpp"
#include "places/places_backup.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

std::vector<tk::Rect> dialog_focused_rects(tk::testing::Simulator& sim) {
  struct Focused : tk::Operation {
    std::vector<tk::Rect> rects;
    void focusable(tk::Focusable& f, const std::string*, tk::Rect bounds) override {
      if (f.is_focused()) rects.push_back(bounds);
    }
  } op;
  sim.ui().operate(op);
  return op.rects;
}

bool dialog_focus_on(tk::testing::Simulator& sim, const std::string& label) {
  const auto found = sim.find_text(label);
  const std::vector<tk::Rect> rects = dialog_focused_rects(sim);
  // The label's first letter: its text box may reach past the button.
  return found && rects.size() == 1 && rects[0].contains({found->bounds.x + 2, found->bounds.y + 2});
}

TEST(ConfirmDialogFocus, TabGoesRoundTheQuestionAloneAndEnterOnYesAnswersIt) {
  fs::path vault;
  testing::Driver d{[&](testing::ScratchHome& home) {
    vault = home.root() / "Example";
    fs::copy(corvane::testing::source_dir() / "examples" / "vault", vault, fs::copy_options::recursive);
    ASSERT_TRUE(write_places_backup(load_place_index(vault), vault));
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
        vault.string()));
  }};
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  for (const tk::Size window : {tk::Size{1024, 768}, tk::Size{1280, 800}}) {
    SCOPED_TRACE(::testing::Message() << window.width << "x" << window.height);
    d.send(m::MapRestoreCoords{});
    tk::testing::Simulator& s = d.view(window);
    ASSERT_TRUE(s.find_text(lookup_text("confirm.yes")));
    const std::string cancel = lookup_text("action.cancel"), yes = lookup_text("confirm.yes");
    s.tap_key(tk::NamedKey::Tab);
    EXPECT_TRUE(dialog_focus_on(s, cancel));
    s.tap_key(tk::NamedKey::Tab);
    EXPECT_TRUE(dialog_focus_on(s, yes));
    s.tap_key(tk::NamedKey::Tab);
    EXPECT_TRUE(dialog_focus_on(s, cancel)) << "round again, not under the backdrop";
    s.tap_key(tk::NamedKey::Tab, tk::Modifiers{tk::Modifiers::kShift});
    ASSERT_TRUE(dialog_focus_on(s, yes));
    s.tap_key(tk::NamedKey::Enter);
    EXPECT_FALSE(s.find_text(yes)) << "the question is answered";
    EXPECT_EQ(testing::status_text(d.app()), lookup_text("status.backup_restored"));
    d.advance(std::chrono::seconds(7));
  }
}

}  // namespace
}  // namespace corvane::ui
