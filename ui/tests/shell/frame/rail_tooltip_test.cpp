// The rail's tooltips and the side panel a rail button opens, on the
// example vault at 1024 x 768, driven by the pointer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gallery/gallery_support.hpp"
#include "gui/app/workspace.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "support/example_vault.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

// The buttons of the two rails: those standing within 53 px of either edge.
struct RailButtons : tk::Operation {
  float width = 0;
  std::vector<tk::Rect> found;
  void control(std::string_view kind, tk::Rect b, bool) override {
    if (kind == "button" && b.width < 53 && (b.right() <= 53 || b.x >= width - 53)) found.push_back(b);
  }
};

// The archive-health panel opened by its shortcut, the pointer resting on
// the panel's rail button on its way to the panel: the button's tooltip
// does not stand over the panel's section pills ("History" among them).
TEST(RailTooltip, TheOpenPanelsButtonKeepsItsTooltipOffThePanelsPills) {
  gallery::register_window_fonts();
  set_locale("en");
  testing::Driver d{testing::write_example_vault};
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  tk::testing::Simulator& sim = d.view({1024, 768});
  const std::string tip_text = lookup_text("archive_health.title") + "  (Ctrl+Q)";
  RailButtons rails;
  rails.width = 1024;
  sim.ui().operate(rails);
  std::optional<tk::Rect> health;
  for (const tk::Rect& button : rails.found) {
    sim.move_to(button.center());
    if (sim.ui().overlay_bounds() && sim.find_text(tip_text)) {
      health = button;
      break;
    }
  }
  ASSERT_TRUE(health) << "a rail button shows " << tip_text << " while its panel is closed";
  sim.move_to({512, 700});
  sim.tap_char("q", tk::Modifiers{tk::Modifiers::kControl});
  d.advance(std::chrono::milliseconds(1000));  // the panel slides open
  sim.rebuild();
  std::vector<std::pair<std::string, tk::Rect>> pills;
  for (const char* key : {"quality.title", "duplicates.title", "places_dups.title", "history.panel"}) {
    const auto pill = sim.find_text(lookup_text(key));
    ASSERT_TRUE(pill) << lookup_text(key);
    pills.emplace_back(lookup_text(key), pill->bounds);
  }
  sim.move_to(health->center());
  const std::filesystem::path dir = gallery::gallery_dir() / "rail-tooltip";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(tk::save_png(sim.snapshot(), dir / "health-panel-open.png"));
  if (const std::optional<tk::Rect> tip = sim.ui().overlay_bounds()) {
    for (const auto& [name, pill] : pills) EXPECT_FALSE(tip->intersects(pill)) << "the tooltip covers the pill " << name;
  }
  // On the way from the button to the History pill.
  const tk::Point to = pills.back().second.center();
  for (int step = 1; step <= 8; ++step) {
    const float t = static_cast<float>(step) / 8;
    sim.move_to({health->center().x + (to.x - health->center().x) * t, health->center().y + (to.y - health->center().y) * t});
    if (const std::optional<tk::Rect> tip = sim.ui().overlay_bounds()) {
      EXPECT_FALSE(tip->intersects(pills.back().second)) << "step " << step << ": a tooltip covers the History pill";
    }
  }
  // The panel closed again, the button names it once more.
  sim.tap_char("q", tk::Modifiers{tk::Modifiers::kControl});
  d.advance(std::chrono::milliseconds(1000));
  sim.rebuild();
  sim.move_to({512, 700});
  sim.move_to(health->center());
  EXPECT_TRUE(sim.find_text(tip_text));
}

// The archive-health panel opened by a click on its rail button: the
// pointer still on the button, its tooltip stays put away (the press put it
// away), and does not come back over the panel that opened beside it, whose
// "History" pill is then to be clicked.
TEST(RailTooltip, AfterItsButtonOpensThePanelTheTooltipStaysAway) {
  gallery::register_window_fonts();
  set_locale("en");
  testing::Driver d{testing::write_example_vault};
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  tk::testing::Simulator& sim = d.view({1024, 768});
  const std::string tip_text = lookup_text("archive_health.title") + "  (Ctrl+Q)";
  RailButtons rails;
  rails.width = 1024;
  sim.ui().operate(rails);
  std::optional<tk::Rect> health;
  for (const tk::Rect& button : rails.found) {
    sim.move_to(button.center());
    if (sim.ui().overlay_bounds() && sim.find_text(tip_text)) {
      health = button;
      break;
    }
  }
  ASSERT_TRUE(health) << "a rail button shows " << tip_text;
  sim.click_at(health->center());
  d.advance(std::chrono::milliseconds(1000));  // the panel slides open
  sim.rebuild();
  sim.move_to({health->center().x + 1, health->center().y});  // the hand at rest on the button
  sim.rebuild();
  const auto history = sim.find_text(lookup_text("history.panel"));
  ASSERT_TRUE(history) << "the panel opened with its pills";
  const std::filesystem::path dir = gallery::gallery_dir() / "rail-tooltip";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(tk::save_png(sim.snapshot(), dir / "health-panel-clicked.png"));
  const std::optional<tk::Rect> tip = sim.ui().overlay_bounds();
  EXPECT_FALSE(tip && tip->intersects(history->bounds)) << "the tooltip covers the History pill";
  EXPECT_FALSE(sim.find_text(tip_text)) << "the tooltip came back after the click";
}

// The side panels shown, from the app's own layout: the card and its
// grip stand between the rail (52 px) and the main view, on their edge.
std::vector<tk::Rect> open_panels(const testing::Driver& d, tk::Size window) {
  std::vector<tk::Rect> out;
  for (const PanelSlot& slot : d.app().workspace()->panel_layout)
    if (slot.open) {
      const float w = slot.width + 10;
      out.emplace_back(slot.right ? window.width - 52 - w : 52, 0, w, window.height);
    }
  return out;
}

// The rail button whose tooltip reads `tip`, found as a person finds it.
std::optional<tk::Rect> rail_button_named(tk::testing::Simulator& sim, float width, const std::string& tip) {
  RailButtons rails;
  rails.width = width;
  sim.ui().operate(rails);
  for (const tk::Rect& button : rails.found) {
    sim.move_to(button.center());
    if (sim.ui().overlay_bounds() && sim.find_text(tip)) return button;
  }
  return std::nullopt;
}

// With a panel open on either edge or on both, at the smallest and the
// usual window, the pointer resting on each rail button in turn: every tip
// shown stands wholly on screen and over no open panel, and the buttons of
// closed panels still name them.
TEST(RailTooltip, NoRailTooltipCoversAnOpenPanel) {
  gallery::register_window_fonts();
  set_locale("en");
  struct Case {
    const char* name;
    tk::Size window;
    bool sources_right;  // Sources opened and moved to the right edge first
    bool health_left;    // Archive health opened on the left
  };
  const Case cases[] = {
      {"health-1024", {1024, 768}, false, true},
      {"health-960", {960, 540}, false, true},
      {"sources-right-1024", {1024, 768}, true, false},
      {"both-1024", {1024, 768}, true, true},
      {"both-960", {960, 540}, true, true},
  };
  const std::string health_tip = lookup_text("archive_health.title") + "  (Ctrl+Q)";
  const std::string sources_title = lookup_text("sources.title");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::Driver d{testing::write_example_vault};
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    tk::testing::Simulator& sim = d.view(c.window);
    const auto settle = [&] {
      d.advance(std::chrono::milliseconds(1000));  // the panel slides open
      sim.rebuild();
    };
    if (c.sources_right) {
      std::optional<tk::Rect> sources;
      RailButtons rails;
      rails.width = c.window.width;
      sim.ui().operate(rails);
      for (const tk::Rect& button : rails.found) {
        sim.move_to(button.center());
        if (!sim.ui().overlay_bounds()) continue;
        for (const tk::testing::Found& t : sim.all_texts())
          if (t.text.starts_with(sources_title) && t.bounds.intersects(*sim.ui().overlay_bounds())) sources = button;
        if (sources) break;
      }
      ASSERT_TRUE(sources) << "a rail button names " << sources_title;
      sim.click_at(sources->center());
      settle();
      ASSERT_TRUE(sim.click("⇄")) << "the open panel offers to move to the other edge";
      settle();
    }
    if (c.health_left) {
      const std::optional<tk::Rect> health = rail_button_named(sim, c.window.width, health_tip);
      ASSERT_TRUE(health) << "a rail button shows " << health_tip;
      sim.click_at(health->center());
      settle();
    }
    const std::vector<tk::Rect> panels = open_panels(d, c.window);
    ASSERT_EQ(panels.size(), (c.sources_right ? 1u : 0u) + (c.health_left ? 1u : 0u));
    RailButtons rails;
    rails.width = c.window.width;
    sim.ui().operate(rails);
    int shown = 0;
    bool saved_left = false, saved_right = false;
    for (const tk::Rect& button : rails.found) {
      sim.move_to({c.window.width / 2, c.window.height - 4});
      sim.move_to(button.center());
      const std::optional<tk::Rect> tip = sim.ui().overlay_bounds();
      if (!tip) continue;
      ++shown;
      // The first tip of each rail to be looked at.
      const bool right_rail = button.x > c.window.width / 2;
      if (!(right_rail ? saved_right : saved_left)) {
        const std::filesystem::path dir = gallery::gallery_dir() / "rail-tooltip";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(tk::save_png(sim.snapshot(), dir / (std::string(c.name) + (right_rail ? "-right" : "-left") + ".png")));
        (right_rail ? saved_right : saved_left) = true;
      }
      EXPECT_TRUE(tip->x >= 0 && tip->y >= 0 && tip->right() <= c.window.width && tip->bottom() <= c.window.height)
          << "the tip of the button at y " << button.y << " leaves the window";
      for (const tk::Rect& panel : panels)
        EXPECT_FALSE(tip->intersects(panel)) << "the tip of the button at (" << button.x << ", " << button.y
                                             << ") covers the open panel at x " << panel.x;
    }
    EXPECT_GE(shown, static_cast<int>(rails.found.size() - panels.size()) - 1)
        << "the buttons of closed panels name them";
  }
}

}  // namespace
}  // namespace corvane::ui
