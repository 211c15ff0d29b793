// The window at the smallest size the settings allow, 200 x 200, used as a
// person would: the layout keeps its size and the window scrolls it, so
// dragging the scroll bars brings a screen's switcher button, the rail's
// settings button and the settings' Apply into view, and clicking them
// does what it does in a large window; a context menu opened there stands
// under the pointer and a tooltip by its button.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "gallery/gallery_support.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/window.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/shell/root/root.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "support/simulated_messages.hpp"
#include "text.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

using tk::testing::Simulator;

constexpr tk::Size kTinyWindow{200, 200};

// The viewport of a scrolled window of `window` size, beside its two 10 px
// scroll bars, and the middle of those bars.
struct Bars {
  tk::Size window = kTinyWindow;
  float port_x() const { return window.width - 10; }
  float port_y() const { return window.height - 10; }
  float middle_x() const { return window.width - 5; }
  float middle_y() const { return window.height - 5; }
  bool in_view(const tk::Rect& r) const { return r.x >= 0 && r.y >= 0 && r.right() <= port_x() && r.bottom() <= port_y(); }
};

// Drags the bottom scroller, then the right one, from the start of its
// bar a pixel at a time until `where` (asked anew at each step) lies whole
// in the viewport, as a person scrolls the window there.
std::optional<tk::Rect> reveal(Simulator& sim, const std::function<std::optional<tk::Rect>()>& where,
                               Bars bars = {}) {
  auto across = [&](const tk::Rect& r) { return r.x >= 0 && r.right() <= bars.port_x(); };
  auto in_view = [&](const tk::Rect& r) { return bars.in_view(r); };
  auto drag = [&](auto at, float length, auto done) {
    if (const auto r = where(); !r || done(*r)) return;
    sim.click_at(at(1));  // the scroller jumps to the bar's start
    float p = 3;
    sim.press_at(at(p));
    while (p + 1 < length) {
      sim.move_to(at(++p));
      if (const auto r = where(); !r || done(*r)) break;
    }
    sim.release_at(at(p));
  };
  drag([&](float x) { return tk::Point{x, bars.middle_y()}; }, bars.port_x(), across);
  drag([&](float y) { return tk::Point{bars.middle_x(), y}; }, bars.port_y(), in_view);
  const auto r = where();
  return r && in_view(*r) ? r : std::nullopt;
}

std::optional<tk::Rect> reveal_text(Simulator& sim, std::string_view text) {
  return reveal(sim, [&]() -> std::optional<tk::Rect> {
    if (auto f = sim.find_text(text)) return f->bounds;
    return std::nullopt;
  });
}

// The button at the foot of the left rail (the rail is 52 px wide).
struct LowestRailButton : tk::Operation {
  std::optional<tk::Rect> found;
  void control(std::string_view kind, tk::Rect b, bool) override {
    if (kind == "button" && b.right() <= 53 && (!found || b.y > found->y)) found = b;
  }
};

struct SmallWindow : ::testing::Test {
  testing::Driver d{[](testing::ScratchHome& home) { home.copy_example_vault(); }};
  void SetUp() override {
    set_locale("en");
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  void settle() { d.advance(std::chrono::milliseconds(1000)); }
  VaultWorkspace& ws() { return *d.app().workspace(); }
};

std::optional<tk::Rect> rail_foot(Simulator& sim) {
  LowestRailButton rail;
  sim.ui().operate(rail);
  return rail.found;
}

TEST_F(SmallWindow, TheLayoutKeepsItsSizeAndScrolls) {
  Simulator& sim = d.view(kTinyWindow);
  tk::testing::Simulator large([&] { return d.app().view(); }, kSmallestLayout, d.app().theme());
  // The settings button at the foot of the rail stands where it does in a
  // window of the smallest layout's size, out of view until scrolled.
  const auto gear = rail_foot(sim);
  ASSERT_TRUE(gear);
  EXPECT_EQ(*gear, *rail_foot(large));
  EXPECT_GT(gear->y, Bars{}.port_y());
}

TEST_F(SmallWindow, ScrollingToTheSwitcherOpensAScreen) {
  Simulator& sim = d.view(kTinyWindow);
  for (const char* place : {"Statistics", "Timeline"}) {
    SCOPED_TRACE(place);
    const auto button = reveal_text(sim, place);
    ASSERT_TRUE(button) << "scrolled into view";
    sim.click_at(button->center());
    settle();
    sim.rebuild();
    const bool opened = std::string_view(place) == "Statistics"
                            ? std::holds_alternative<StatsScreen>(ws().main_tab.screen)
                            : std::holds_alternative<TimelineScreen>(ws().main_tab.screen);
    EXPECT_TRUE(opened);
  }
}

// Where the view stands scrolled: how far "Registry" on the switcher lies
// up and left of where `large`, showing the whole layout, has it.
tk::Vector scrolled_by(Simulator& sim, Simulator& large) {
  const auto here = sim.find_text("Registry"), there = large.find_text("Registry");
  if (!here || !there) return {};
  return {there->bounds.x - here->bounds.x, there->bounds.y - here->bounds.y};
}

// The text `text` laid out nearest to `p`.
std::optional<tk::Rect> text_near(Simulator& sim, std::string_view text, tk::Point p) {
  std::optional<tk::Rect> best;
  auto far = [&](const tk::Rect& r) { return std::abs(r.x - p.x) + std::abs(r.y - p.y); };
  for (const tk::testing::Found& f : sim.all_texts())
    if (f.text == text && (!best || far(f.bounds) < far(*best))) best = f.bounds;
  return best;
}

// A right click on a timeline lane opens the person's menu under the
// pointer, its caption first and the entries below, however far the window
// is scrolled; picking an entry does what it does in a large window.
TEST_F(SmallWindow, AContextMenuOpensAtThePointer) {
  struct Case {
    const char* name;
    tk::Size window;
    bool scroll;  // scroll both ways so the lane's spot lies near the viewport's top left
    float lane_x;  // where across the layout the lane is right-clicked
  };
  const Case cases[] = {
      {"200 x 200, scrolled", kTinyWindow, true, 400},
      {"600 x 400, scrolled", {600, 400}, true, 400},
      {"200 x 200, not scrolled", kTinyWindow, false, 120},
      {"the smallest layout's size", kSmallestLayout, false, 400},
      {"1280 x 800", {1280, 800}, false, 400},
  };
  d.view(kSmallestLayout).click("Timeline");
  settle();
  ASSERT_TRUE(std::holds_alternative<TimelineScreen>(ws().main_tab.screen));
  const std::string parent = lookup_text("ctx.add_parent");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The layout as a window of its own size shows it; right presses there
    // go nowhere. The first spot down the column that opens a menu lies on
    // a lane.
    const tk::Size layout{std::max(c.window.width, kSmallestLayout.width),
                          std::max(c.window.height, kSmallestLayout.height)};
    Simulator large([&] { return d.app().view(); }, layout, d.app().theme());
    std::optional<tk::Point> spot;
    for (float y = 110; y < 200 && !spot; y += 2) {
      large.press_at({c.lane_x, y}, tk::MouseButton::Right);
      large.release_at({c.lane_x, y}, tk::MouseButton::Right);
      for (const Message& m : testing::app_messages(large))
        if (m.get_if<m::OpenContextMenu>()) spot = tk::Point{c.lane_x, y + 4};
    }
    ASSERT_TRUE(spot) << "a lane down the column";

    Simulator& sim = d.view(c.window);
    const Bars bars{c.window};
    if (c.scroll) {
      // The spot's square reaching to 40 px short of the viewport's far
      // edges fits once the spot is near its top left.
      const tk::Size lead{bars.port_x() - 40, bars.port_y() - 40};
      ASSERT_TRUE(reveal(
          sim,
          [&]() -> std::optional<tk::Rect> {
            const tk::Vector by = scrolled_by(sim, large);
            return tk::Rect(spot->x - by.x, spot->y - by.y, lead.width, lead.height);
          },
          bars));
    }
    const tk::Vector by = scrolled_by(sim, large);
    if (c.scroll) {
      EXPECT_GT(by.x, 100);
      EXPECT_GT(by.y, 20);
    } else {
      EXPECT_EQ(by.x, 0);
      EXPECT_EQ(by.y, 0);
    }
    const tk::Point pointer{spot->x - by.x, spot->y - by.y};
    ASSERT_TRUE(pointer.x < bars.window.width - 10 && pointer.y < bars.window.height - 10) << "the spot in view";

    sim.press_at(pointer, tk::MouseButton::Right);
    sim.release_at(pointer, tk::MouseButton::Right);
    settle();
    sim.rebuild();
    ASSERT_TRUE(ws().context_menu_person) << "the menu opened";
    const auto named = named_person_by_id(ws().tree->persons, *ws().context_menu_person);
    ASSERT_TRUE(named);
    // The caption inside the card's 4 px padding, at the pointer.
    const auto caption = text_near(sim, named->second, pointer);
    ASSERT_TRUE(caption);
    EXPECT_NEAR(caption->x, pointer.x + 4, 2);
    EXPECT_NEAR(caption->y, pointer.y + 4, 3);
    const auto entry = text_near(sim, parent, pointer);
    ASSERT_TRUE(entry);
    EXPECT_NEAR(entry->x, pointer.x + 4, 12) << "the first entry under the caption";
    EXPECT_GT(entry->y, caption->bottom());
    EXPECT_LT(entry->y, pointer.y + 60);

    if (&c == &cases[0]) {
      // To look at: build/gallery/small_window_context_menu.png.
      std::filesystem::create_directories(gallery::gallery_dir());
      EXPECT_TRUE(tk::save_png(sim.snapshot(), gallery::gallery_dir() / "small_window_context_menu.png"));
    }
    // A click on the entry's part in view picks it.
    const float right = std::min(entry->right(), c.scroll || c.window.width < kSmallestLayout.width
                                                     ? bars.port_x() - 1
                                                     : entry->right());
    sim.take_messages();
    sim.click_at({(entry->x + right) / 2, entry->y + entry->height / 2});
    const std::vector<Message> sent = testing::app_messages(sim);
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const Message& m) {
      const auto* pick = m.get_if<m::ContextPick>();
      return pick && pick->v0->get_if<m::ContextAddParent>();
    })) << "the entry was picked";
    settle();
    EXPECT_FALSE(ws().context_menu_person) << "the menu closed";
    // Back to the timeline for the next case.
    d.view(kSmallestLayout).click("Timeline");
    settle();
    ASSERT_TRUE(std::holds_alternative<TimelineScreen>(ws().main_tab.screen));
  }
}

// A tooltip opened in the scrolled window stands by its button as it does
// in a window the layout fits.
TEST_F(SmallWindow, ATooltipStandsByItsButton) {
  Simulator large([&] { return d.app().view(); }, kSmallestLayout, d.app().theme());
  const auto there = large.find_text("Registry");
  ASSERT_TRUE(there);
  large.move_to(there->bounds.center());
  const auto tip_there = large.ui().overlay_bounds();
  ASSERT_TRUE(tip_there) << "the switcher button's tooltip";

  Simulator& sim = d.view(kTinyWindow);
  // Scrolled both ways, the button some way into the viewport.
  const auto here = reveal(sim, [&]() -> std::optional<tk::Rect> {
    const auto f = sim.find_text("Registry");
    if (!f) return std::nullopt;
    return tk::Rect(f->bounds.x - 50, f->bounds.y - 8, 160, 170);
  });
  ASSERT_TRUE(here);
  const auto button = sim.find_text("Registry");
  ASSERT_TRUE(button);
  EXPECT_LT(button->bounds.x, there->bounds.x - 10);
  EXPECT_LT(button->bounds.y, there->bounds.y - 5);
  sim.move_to(button->bounds.center());
  const auto tip = sim.ui().overlay_bounds();
  ASSERT_TRUE(tip);
  EXPECT_NEAR(tip->x - button->bounds.x, tip_there->x - there->bounds.x, 1);
  EXPECT_NEAR(tip->y - button->bounds.y, tip_there->y - there->bounds.y, 1);
}

TEST_F(SmallWindow, SettingsOpenAndTheirApplyIsReached) {
  Simulator& sim = d.view(kTinyWindow);
  const auto gear = reveal(sim, [&] { return rail_foot(sim); });
  ASSERT_TRUE(gear) << "the rail's settings button scrolled into view";
  sim.click_at(gear->center());
  settle();
  sim.rebuild();
  ASSERT_TRUE(ws().overlay.has_value()) << "the settings page opened";
  const auto section = reveal_text(sim, lookup_text("settings.sec_window"));
  ASSERT_TRUE(section);
  sim.click_at(section->center());
  settle();
  sim.rebuild();
  sim.take_messages();
  const auto apply = reveal_text(sim, lookup_text("settings.window_apply"));
  ASSERT_TRUE(apply) << "Apply scrolled into view";
  sim.click_at(apply->center());
  const std::vector<Message> sent = testing::app_messages(sim);
  EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const Message& m) { return m.get_if<m::WindowApply>(); }));
  // To look at: build/gallery/small_window_apply.png.
  std::filesystem::create_directories(gallery::gallery_dir());
  EXPECT_TRUE(tk::save_png(sim.snapshot(), gallery::gallery_dir() / "small_window_apply.png"));
}

}  // namespace
}  // namespace corvane::ui
