/*
 * Checks window sizing: how typed sizes are parsed, how presets become logical sizes, and how side
 * panels shrink with the window. Applying a size is a chain of messages through App::update.
 * WindowApply leads to WindowMetrics, which turns the choice into a logical size, and
 * WindowMaximizedIs carries that size on; a maximised window is restored first and resized on
 * WindowPendingTimeout. The tests stand in for the window with probe(), which gives scripted
 * answers to the returned task, and they feed each resulting message back themselves.
 */
#include "gui/window_size.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "config/settings_file.hpp"
#include "../app/task_probe.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using testing::find_message;
using testing::probe;
using testing::WindowAnswers;

TEST(CustomWindowSize, ParsesTrimmedDecimalsBetween200And8192) {
  using Size = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
  struct Case {
    const char* w;
    const char* h;
    Size expected;
  };
  // Both limits are inclusive, blanks around the number are trimmed and a single leading plus is
  // accepted, so "+600" gives 600. One bad side refuses the whole pair. 99999999999 does not fit
  // in 32 bits and is refused like any other bad input.
  const std::vector<Case> cases = {
      {" 800 ", "+600", std::pair{800u, 600u}},
      {"200", "8192", std::pair{200u, 8192u}},
      {"\t1024\n", "768", std::pair{1024u, 768u}},
      {"199", "600", std::nullopt},
      {"800", "8193", std::nullopt},
      {"-800", "600", std::nullopt},
      {"800", "6o0", std::nullopt},
      {"", "600", std::nullopt},
      {"+", "600", std::nullopt},
      {"++800", "600", std::nullopt},
      {"99999999999", "600", std::nullopt},
      {"800.0", "600", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.w) + " x " + c.h);
    EXPECT_EQ(parse_custom_window_size(c.w, c.h), c.expected);
  }
}

// Picks a preset, applies it with the scripted metrics and returns the size
// the window is asked to take (through WindowMaximizedIs).
struct Applied {
  // Empty when no WindowMaximizedIs came out of the chain, that is, when no size was asked for.
  std::optional<tk::Size> logical;
  std::optional<WindowSizeNotice> notice;
};

Applied apply(WindowPreset preset, float scale, std::optional<tk::Size> monitor) {
  App app;
  app.update(m::WindowPresetPicked{preset});
  auto metrics = probe(app.update(m::WindowApply{}), WindowAnswers{.scale = scale, .monitor = monitor});
  const auto* m = find_message<m::WindowMetrics>(metrics.messages);
  EXPECT_TRUE(m);
  // ASSERT macros need a function returning void, so the failure is recorded with EXPECT and an
  // empty result goes back, which stops callers at their own ASSERT on the size.
  if (!m) return {};
  // The metrics do not resize the window at once. The App first asks whether it is maximised, and
  // the wanted size travels inside the answer.
  auto asked = probe(app.update(*m), WindowAnswers{.maximized = false});
  Applied out;
  out.notice = app.window.size_notice;
  if (const auto* is = find_message<m::WindowMaximizedIs>(asked.messages)) out.logical = is->logical;
  return out;
}

TEST(WindowPresets, PhysicalSizesBecomeLogicalByTheScale) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    WindowPreset preset;
    float scale;
    tk::Size logical;
  };
  // Landscape is 1920 by 1080 physical pixels, so a scale of 1.5 gives 1280 by 720, and Square at
  // 2 gives 1080 / 2 = 540. A scale that is zero, negative, infinite or NaN counts as 1, so the
  // physical size is used unchanged.
  const std::vector<Case> cases = {
      {"landscape at 1.5", WindowPreset::Landscape, 1.5f, {1280, 720}},
      {"feed at 1", WindowPreset::Feed, 1.0f, {1080, 1350}},
      {"square at 2", WindowPreset::Square, 2.0f, {540, 540}},
      {"portrait, scale 0", WindowPreset::Portrait, 0.0f, {1080, 1920}},
      {"portrait, negative scale", WindowPreset::Portrait, -2.0f, {1080, 1920}},
      {"portrait, infinite scale", WindowPreset::Portrait, inf, {1080, 1920}},
      {"portrait, NaN scale", WindowPreset::Portrait, nan, {1080, 1920}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Applied a = apply(c.preset, c.scale, std::nullopt);
    ASSERT_TRUE(a.logical);
    EXPECT_FLOAT_EQ(a.logical->width, c.logical.width);
    EXPECT_FLOAT_EQ(a.logical->height, c.logical.height);
    EXPECT_FALSE(a.notice);
  }
}

TEST(WindowPresets, ASmallMonitorGetsTheNoticeAndTheResizeAllTheSame) {
  const Applied a = apply(WindowPreset::Landscape, 1.5f, tk::Size{1000, 700});
  ASSERT_TRUE(a.logical) << "the size is requested anyway";
  ASSERT_TRUE(a.notice);
  // The monitor size is logical: 1000 by 700 at 1.5 is 1500 by 1050 physical, too small for 1920
  // by 1080. The notice holds the wanted size first and then the monitor, both in physical pixels.
  EXPECT_EQ(*a.notice, (WindowSizeNotice{1920, 1080, 1500, 1050}));
  EXPECT_FALSE(apply(WindowPreset::Landscape, 1.0f, tk::Size{2560, 1440}).notice);
}

TEST(WindowPresets, MaximizedAndRefusedCustomSizes) {
  App app;
  // No preset has been picked in this fresh App, and in that state applying means maximising.
  auto maximize = probe(app.update(m::WindowMetrics{1.0f, std::nullopt}));
  ASSERT_EQ(maximize.window_ops.size(), 1u);
  EXPECT_EQ(maximize.window_ops[0].op, tk::task::Window::Op::Maximize);
  EXPECT_TRUE(maximize.window_ops[0].flag);

  app.update(m::WindowPresetPicked{WindowPreset::Custom});
  app.update(m::WindowCustomW{"199"});
  // 199 is below the minimum of 200, so no task comes back and the window is left as it is.
  EXPECT_TRUE(app.update(m::WindowMetrics{1.0f, std::nullopt}).is_none());
  app.update(m::WindowCustomW{" 900 "});
  auto asked = probe(app.update(m::WindowMetrics{1.0f, std::nullopt}));
  const auto* is = find_message<m::WindowMaximizedIs>(asked.messages);
  ASSERT_TRUE(is);
  // The width is trimmed to 900. The height was never typed, so 720 is the value a new App starts
  // with.
  EXPECT_EQ(is->logical, (tk::Size{900, 720}));
}

TEST(WindowPresets, AMaximisedWindowIsRestoredFirstAndResizedAfterTheTimeout) {
  App app;
  const tk::Size logical{1280, 720};
  auto restore = probe(app.update(m::WindowMaximizedIs{true, logical}));
  EXPECT_EQ(app.window.pending_size, logical);
  ASSERT_EQ(restore.window_ops.size(), 1u);
  EXPECT_EQ(restore.window_ops[0].op, tk::task::Window::Op::Maximize);
  // Maximize with a false flag is the restore. The resize has to wait, so the size is kept in
  // pending_size and a delayed timeout is started.
  EXPECT_FALSE(restore.window_ops[0].flag);
  ASSERT_TRUE(find_message<m::WindowPendingTimeout>(restore.delayed));

  // Every resize while waiting asks again with the pending size.
  auto again = probe(app.update(m::WindowResized{tk::Size{1900, 1000}}), WindowAnswers{.maximized = true});
  const auto* is = find_message<m::WindowMaximizedIs>(again.messages);
  ASSERT_TRUE(is);
  // The question carries the pending 1280 by 720 and not the 1900 by 1000 just reported, so the
  // wanted size is not lost while the window is still maximised.
  EXPECT_EQ(is->logical, logical);
  ASSERT_TRUE(find_message<m::WindowScale>(again.messages));

  auto resize = probe(app.update(m::WindowPendingTimeout{}));
  // The timeout uses the pending size up, then resizes and schedules a new measurement.
  EXPECT_FALSE(app.window.pending_size);
  ASSERT_EQ(resize.window_ops.size(), 1u);
  EXPECT_EQ(resize.window_ops[0].op, tk::task::Window::Op::Resize);
  EXPECT_EQ(resize.window_ops[0].size, logical);
  ASSERT_TRUE(find_message<m::RemeasureWindow>(resize.delayed));

  // Picking another preset in between drops the pending size: the timeout does nothing.
  app.update(m::WindowMaximizedIs{true, logical});
  app.update(m::WindowPresetPicked{WindowPreset::Square});
  // A timeout already under way can still arrive after the new pick, and it is the emptied pending
  // size that turns it into a no-op.
  EXPECT_TRUE(app.update(m::WindowPendingTimeout{}).is_none());
}

TEST(WindowPresets, RemeasuringAsksTheWindowItsSize) {
  App app;
  auto p = probe(app.update(m::RemeasureWindow{}), WindowAnswers{.size = {1600, 900}});
  const auto* resized = find_message<m::WindowResized>(p.messages);
  ASSERT_TRUE(resized);
  // RemeasureWindow only asks. The stored size changes when the answer comes back as
  // WindowResized.
  app.update(*resized);
  EXPECT_EQ(app.window.size, (tk::Size{1600, 900}));
}

// Narrowing a panel saves the layout, so these tests need a config folder of their own.
struct PanelCap : ::testing::Test {
  fs::path home = corvane::testing::fresh_test_dir("window-panels");
  corvane::testing::ScopedEnv xdg{"XDG_CONFIG_HOME", (home / "config").c_str()};
  corvane::testing::ScopedEnv home_env{"HOME", home.c_str()};
};

TEST_F(PanelCap, SidePanelsStayNarrowerThanHalfTheWindow) {
  struct Case {
    const char* name;
    float window_width;
    float panel_width;
    float expected;
  };
  // The cap is half the window but at least 200: 1000 / 2 = 500 cuts 650 down, while 300 / 2 = 150
  // is raised to 200. With a width of 0 the cap is 1600 instead, so 1500 stays and 1700 becomes
  // 1600.
  const std::vector<Case> cases = {
      {"1000 wide window", 1000, 650, 500},
      {"300 wide window: at least 200", 300, 650, 200},
      {"0 wide window: the stored maximum", 0, 1500, 1500},
      {"0 wide window, wider panel", 0, 1700, 1600},
      {"narrow enough already", 1000, 400, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a file saved by an earlier case would make the existence check below pass or
    // fail for the wrong reason.
    fs::remove_all(home / "config");
    App app;
    VaultWorkspace ws;
    ws.panel_layout = default_panel_layout();
    for (PanelSlot& slot : ws.panel_layout) slot.width = c.panel_width;
    app.phase = Ready{std::move(ws)};
    app.update(m::WindowResized{tk::Size{c.window_width, 700}});
    for (const PanelSlot& slot : app.workspace()->panel_layout) EXPECT_FLOAT_EQ(slot.width, c.expected);
    // Both numbers are literals from the table, so comparing the floats exactly is fine here.
    const bool changed = c.expected != c.panel_width;
    EXPECT_EQ(fs::exists(app_config_path()), changed) << "the layout is saved only when a panel changed";
    if (changed) {
      const AppConfig saved = load_app_config();
      ASSERT_TRUE(saved.panels);
      EXPECT_EQ(saved.panels->panels, panel_layout_from_slots(app.workspace()->panel_layout).panels);
    }
  }
}

}  // namespace
}  // namespace corvane::ui
