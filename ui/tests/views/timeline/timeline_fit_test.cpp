// The timeline opens with every year of the family across its canvas,
// whatever the window's size: no bar runs off the right edge, no marker is
// cut at the left. A drag then leaves the years where the person put them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "gui/app/screens/timeline.hpp"
#include "gui/views/timeline/canvas.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui::timeline_fit_test {

namespace fs = std::filesystem;

void write_example_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  home.write_settings(fmt::format(
      "update_check = false\nautocommit = false\n[[vaults]]\nid = \"v\"\nname = \"V\"\npath = \"{}\"\n", vault.string()));
}

TEST(TimelineFit, OpensWithEveryYearOnTheCanvasAtEverySize) {
  for (const tk::Size window : {tk::Size{960, 540}, tk::Size{1024, 768}, tk::Size{1600, 900}}) {
    SCOPED_TRACE(fmt::format("{} x {}", window.width, window.height));
    testing::Driver d{write_example_vault};
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    tk::testing::Simulator& sim = d.view(window);
    ASSERT_TRUE(sim.click(lookup_text("tab.timeline")));
    for (int i = 0; i < 3; ++i) d.advance(std::chrono::milliseconds(300));
    sim.rebuild();
    sim.redraw();
    sim.rebuild();
    const TimelineScreen* t = d.app().workspace()->main_tab.as<TimelineScreen>();
    ASSERT_TRUE(t && t->job.result);
    const TimelineLayout& layout = *t->job.result;
    ASSERT_GT(layout.max_year - layout.min_year, 100);
    const auto canvas = sim.find_id("timeline-canvas");
    ASSERT_TRUE(canvas);
    const float width = canvas->bounds.width;
    // The first and the last year, a marker's radius in from the edges.
    EXPECT_GE(timeline_year_x(*t, layout.min_year), kTimelineNamesWidth + 4.5f);
    EXPECT_LE(timeline_year_x(*t, layout.max_year), width - 4.5f);
    // Filling the canvas, not a corner of it.
    EXPECT_GE(timeline_year_x(*t, layout.max_year) - timeline_year_x(*t, layout.min_year),
              0.8f * (width - kTimelineNamesWidth));
    for (const Lane& lane : layout.lanes) {
      EXPECT_GE(timeline_year_x(*t, lane.start), kTimelineNamesWidth) << lane.name;
      EXPECT_LE(timeline_year_x(*t, lane.end), width) << lane.name;
    }

    // A drag sideways: the years move with the pointer and stay there
    // through the next frames.
    const tk::Point from{canvas->bounds.x + width / 2, canvas->bounds.y + 60};
    const float before = timeline_year_x(*t, layout.min_year);
    sim.press_at(from);
    sim.move_to({from.x + 40, from.y});
    sim.release_at({from.x + 40, from.y});
    sim.rebuild();
    sim.redraw();
    sim.rebuild();
    t = d.app().workspace()->main_tab.as<TimelineScreen>();
    EXPECT_FLOAT_EQ(timeline_year_x(*t, layout.min_year), before + 40);
  }
}

}  // namespace corvane::ui::timeline_fit_test
