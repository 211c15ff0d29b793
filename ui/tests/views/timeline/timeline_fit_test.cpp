// The timeline opens with every year of the family across its canvas,
// whatever the window's size: no bar runs off the right edge, no marker is
// cut at the left. A drag then leaves the years where the person put them.
// Its texts stay on the canvas wherever it is dragged: a year the right
// edge would cut keeps its tick alone, and the names scroll with their
// rows inside the rows' own viewport under the axis. The views are written
// to build/gallery/timeline/ to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "../../gallery/gallery_support.hpp"
#include "gui/app/screens/timeline.hpp"
#include "gui/views/timeline/canvas.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "support/example_vault.hpp"
#include "support/drawn_texts.hpp"
#include "test_support.hpp"
#include "tk/draw.hpp"
#include "tk/render.hpp"

namespace corvane::ui::timeline_fit_test {

namespace fs = std::filesystem;

using testing::write_example_vault;

// A frame as the window draws one: the canvas tells its size, then the
// view is built again from what that changed.
void timeline_frame(tk::testing::Simulator& sim) {
  sim.rebuild();
  sim.redraw();
  sim.rebuild();
}

// The example family's timeline, opened by its tab in a window of `window`
// and drawn once its layout is done.
void open_timeline(testing::Driver& d, tk::Size window, tk::testing::Simulator*& sim) {
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  sim = &d.view(window);
  ASSERT_TRUE(sim->click(lookup_text("tab.timeline")));
  for (int i = 0; i < 3; ++i) d.advance(std::chrono::milliseconds(300));
  timeline_frame(*sim);
}

TEST(TimelineFit, OpensWithEveryYearOnTheCanvasAtEverySize) {
  for (const tk::Size window : {tk::Size{960, 540}, tk::Size{1024, 768}, tk::Size{1600, 900}}) {
    SCOPED_TRACE(fmt::format("{} x {}", window.width, window.height));
    testing::Driver d{write_example_vault};
    tk::testing::Simulator* opened = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_timeline(d, window, opened));
    tk::testing::Simulator& sim = *opened;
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
    timeline_frame(sim);
    t = d.app().workspace()->main_tab.as<TimelineScreen>();
    EXPECT_FLOAT_EQ(timeline_year_x(*t, layout.min_year), before + 40);
  }
}

TEST(TimelineFit, ItsTextsStayOnTheCanvasWhereverItIsDragged) {
  gallery::register_window_fonts();
  const fs::path pictures = gallery::gallery_dir() / "timeline";
  fs::create_directories(pictures);
  for (const tk::Size window : {tk::Size{960, 540}, tk::Size{1024, 768}}) {
    testing::Driver d{write_example_vault};
    tk::testing::Simulator* opened = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_timeline(d, window, opened));
    tk::testing::Simulator& sim = *opened;
    const auto canvas = sim.find_id("timeline-canvas");
    ASSERT_TRUE(canvas);
    const tk::Rect edge = canvas->bounds;
    std::size_t names = 0, years = 0;
    // Fitted, then dragged by steps sideways (ticks pass the right edge)
    // and by part of a row up (rows cut at the top and the bottom).
    tk::Point hand{edge.x + edge.width / 2, edge.y + 80};
    for (int step = 0; step < 12; ++step) {
      SCOPED_TRACE(fmt::format("{} x {}, step {}", window.width, window.height, step));
      if (step > 0) {
        const tk::Point to{hand.x + 9, hand.y - (step % 3 == 0 ? 7.0f : 0.0f)};
        sim.press_at(hand);
        sim.move_to(to);
        sim.release_at(to);
        hand = to;
        timeline_frame(sim);
      }
      if (step == 0) {
        EXPECT_TRUE(
            tk::save_png(sim.snapshot(), pictures / fmt::format("fitted-{}x{}.png", window.width, window.height)));
      }
      tk::DrawList list;
      sim.ui().draw(list, sim.theme());
      for (const testing::DrawnText& t : testing::drawn_canvas_texts(list)) {
        // The timeline canvas's own texts, not cut away wholly.
        if (!tk::testing::inside(t.canvas, edge) || !t.box.intersects(edge)) continue;
        // Sideways nothing is cut, by the canvas or by a viewport.
        const tk::Rect side = t.viewport ? t.viewport->intersection(edge) : edge;
        EXPECT_GE(t.box.x, side.x - 1) << t.content;
        EXPECT_LE(t.box.right(), side.right() + 1) << t.content;
        if (t.viewport) {
          // A row's name: inside the rows' viewport, which starts under the axis.
          ++names;
          EXPECT_GE(t.viewport->y, edge.y + kTimelineAxisHeight - 0.5f) << t.content;
          EXPECT_LE(t.viewport->bottom(), edge.bottom() + 0.5f) << t.content;
        } else {
          ++years;
          EXPECT_GE(t.box.y, edge.y - 1) << t.content;
          EXPECT_LE(t.box.bottom(), edge.bottom() + 1) << t.content;
        }
      }
    }
    // The last view, dragged, to be looked at.
    EXPECT_TRUE(tk::save_png(sim.snapshot(), pictures / fmt::format("dragged-{}x{}.png", window.width, window.height)));
    EXPECT_GT(names, 20u);
    EXPECT_GT(years, 20u);
  }
}

}  // namespace corvane::ui::timeline_fit_test
