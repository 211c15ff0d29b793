// The window at the smallest size the settings allow, 200 x 200, used as a
// person would: the layout keeps its size and the window scrolls it, so
// dragging the scroll bars brings a screen's switcher button, the rail's
// settings button and the settings' Apply into view, and clicking them
// does what it does in a large window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "gallery/gallery_support.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/window.hpp"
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

constexpr tk::Size kWindow{200, 200};
// The viewport beside the two 10 px scroll bars.
constexpr float kPort = 190;
constexpr float kBarMiddle = 195;

bool in_view(const tk::Rect& r) { return r.x >= 0 && r.y >= 0 && r.right() <= kPort && r.bottom() <= kPort; }

// Drags the bottom scroller, then the right one, from the start of its
// bar a pixel at a time until `where` (asked anew at each step) lies whole
// in the viewport, as a person scrolls the window there.
std::optional<tk::Rect> reveal(Simulator& sim, const std::function<std::optional<tk::Rect>()>& where) {
  auto across = [](const tk::Rect& r) { return r.x >= 0 && r.right() <= kPort; };
  auto drag = [&](auto at, auto done) {
    if (const auto r = where(); !r || done(*r)) return;
    sim.click_at(at(1));  // the scroller jumps to the bar's start
    float p = 3;
    sim.press_at(at(p));
    while (p + 1 < kPort) {
      sim.move_to(at(++p));
      if (const auto r = where(); !r || done(*r)) break;
    }
    sim.release_at(at(p));
  };
  drag([](float x) { return tk::Point{x, kBarMiddle}; }, across);
  drag([](float y) { return tk::Point{kBarMiddle, y}; }, in_view);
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
  Simulator& sim = d.view(kWindow);
  tk::testing::Simulator large([&] { return d.app().view(); }, kSmallestLayout, d.app().theme());
  // The settings button at the foot of the rail stands where it does in a
  // window of the smallest layout's size, out of view until scrolled.
  const auto gear = rail_foot(sim);
  ASSERT_TRUE(gear);
  EXPECT_EQ(*gear, *rail_foot(large));
  EXPECT_GT(gear->y, kPort);
}

TEST_F(SmallWindow, ScrollingToTheSwitcherOpensAScreen) {
  Simulator& sim = d.view(kWindow);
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

TEST_F(SmallWindow, SettingsOpenAndTheirApplyIsReached) {
  Simulator& sim = d.view(kWindow);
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
