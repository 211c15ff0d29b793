// A confirmation overlay stands over the window without taking the frame
// below apart: a list scrolled in a side panel stays where it was while the
// overlay is up and after it closes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/state/panels.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;

// Where each person's row of the list is drawn.
std::map<std::string, float> rows(tk::testing::Simulator& sim) {
  std::map<std::string, float> out;
  for (const auto& f : sim.all_texts())
    if (f.text.starts_with("Given")) out.emplace(f.text, f.bounds.y);
  return out;
}

struct OverlayScroll : ::testing::Test {
  testing::Driver d{[](testing::ScratchHome& home) {
    const fs::path vault = home.root() / "Long family";
    for (int n = 1; n <= 120; ++n)
      spit(vault / "Persons" / fmt::format("I{}.md", n),
           fmt::format("---\ntype: person\ngiven: Given{:03}\nsurname: Lis\ngedcom_id: '@I{}@'\n---\n", n, n));
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"l\"\nname = \"Long\"\npath = \"{}\"\n",
        vault.string()));
  }};
};

TEST_F(OverlayScroll, TheListBelowKeepsItsScrollPosition) {
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  d.send(m::TogglePanel{PanelId::People});
  d.advance(std::chrono::milliseconds(1000));
  for (const tk::Size window : {tk::Size{1280, 800}, tk::Size{1024, 768}}) {
    SCOPED_TRACE(fmt::format("{}x{}", window.width, window.height));
    tk::testing::Simulator& sim = d.view(window);
    sim.rebuild();
    // No status line comes or goes below the list while it is measured.
    d.app().status.reset();
    sim.rebuild();
    auto first = sim.find_text("Given120 Lis");
    ASSERT_TRUE(first);
    const tk::Point in_list{first->bounds.x + 10, first->bounds.y + first->bounds.height / 2};
    sim.move_to(in_list);
    // Less than the list can scroll, so that a taller panel (a status line
    // gone) clamps nothing.
    sim.scroll_at(in_list, -1);
    d.advance(std::chrono::milliseconds(1000));  // any glide of the scroll is over
    sim.rebuild();
    sim.redraw();
    const std::map<std::string, float> scrolled0 = rows(sim);
    sim.rebuild();
    const std::map<std::string, float> scrolled = rows(sim);
    EXPECT_EQ(scrolled, scrolled0) << "a second build";
    ASSERT_FALSE(scrolled.empty());
    ASSERT_NE(scrolled.begin()->second, first->bounds.y) << "the list scrolled";

    d.run(d.app().open_confirm_overlay("Delete?", "Really?", m::CloseModal{}));
    sim.rebuild();
    EXPECT_EQ(rows(sim), scrolled) << "while the overlay is up";
    d.send(m::CloseModal{});
    sim.rebuild();
    EXPECT_EQ(rows(sim), scrolled) << "after it closed";
    sim.scroll_at(in_list, 30);
  }
}

}  // namespace
}  // namespace corvane::ui
