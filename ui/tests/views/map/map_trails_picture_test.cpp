// Many persons' trails across the view are painted by the map into a
// picture of its own, which a pan copies while it holds the view: the
// canvas driven as a person drives it (drags through the toolkit's
// Simulator) shows what the stroked trails show, and a few trails are
// still stroked, pixel for pixel as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/views/map/render.hpp"
#include "gui/views/map/render/trail_raster.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

constexpr tk::Size kTrailsWindow{800, 400};

// `count` trails from four towns near the world's centre out to places all
// over the world; every third turns at a place near its town, so that two
// of its pieces meet in view.
std::shared_ptr<MapLayout> trails_layout(int count) {
  auto layout = std::make_shared<MapLayout>();
  layout->world_w = 2000;
  layout->world_h = 1000;
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  const float towns[4][2] = {{1000, 500}, {1060, 470}, {930, 530}, {1010, 560}};
  for (int i = 0; i < count; ++i) {
    PersonLine line;
    line.person_id = "@I" + std::to_string(i) + "@";
    line.year = 1800 + i % 200;
    const float* town = towns[i % 4];
    line.points.emplace_back(town[0], town[1]);
    if (i % 3 == 0) line.points.emplace_back(town[0] + 40 * next() - 20, town[1] + 30 * next() - 15);
    line.points.emplace_back(2000 * next(), 1000 * next());
    layout->person_lines.push_back(std::move(line));
  }
  return layout;
}

struct TrailsDiff {
  int worst = 0;
  std::size_t over = 0;  // pixels off by more than 4 in a channel
};

TrailsDiff trails_diff(const tk::Snapshot& a, const tk::Snapshot& b) {
  TrailsDiff d;
  for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
    int w = 0;
    for (std::size_t c = 0; c < 4; ++c) w = std::max(w, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
    d.worst = std::max(d.worst, w);
    d.over += w > 4;
  }
  return d;
}

// The canvas in a window of its own, its pans and zooms applied.
struct TrailsWindow {
  MapCanvas canvas;
  tk::testing::Simulator sim{[this] { return view(); }, kTrailsWindow};

  TrailsWindow(std::shared_ptr<const MapLayout> layout, std::optional<float> scale, tk::Vector pan = {}) {
    canvas.layout = std::move(layout);
    canvas.zoom = 2;
    canvas.min_zoom = 0.4f;
    canvas.pan = pan;
    canvas.routes = true;
    canvas.pixel_scale = scale;
    sim.set_update([this](const tk::Message& m) {
      const Message* mine = message_of(m);
      if (!mine) return;
      if (const auto* p = mine->get_if<m::CanvasPan>()) canvas.pan = p->v0;
      if (const auto* stage = mine->get_if<m::MapStage>()) canvas.stage = *stage->v0;
    });
    sim.rebuild();
    sim.redraw();
    sim.rebuild();
    (void)sim.snapshot();  // the first frame
  }
  tk::Element view() { return tk::element(tk::canvas_of(map_canvas_program(canvas)).width(tk::fill()).height(tk::fill())); }
  void drag(tk::Point from, tk::Vector by) {
    sim.press_at(from);
    sim.move_to({from.x + by.x / 2, from.y + by.y / 2});
    sim.move_to({from.x + by.x, from.y + by.y});
    sim.release_at({from.x + by.x, from.y + by.y});
    sim.rebuild();
  }
  // The picture last drawn (none when the trails were stroked); held by
  // the caller, two are the same picture only if painted as one.
  std::shared_ptr<const TrailPicture> picture() const {
    const auto& pictures = canvas.cache->trail_pictures;
    return pictures.empty() ? nullptr : pictures.front();
  }
};

TEST(MapTrailsPicture, ManyTrailsLookAsTheStrokedOnesAtEveryLook) {
  const auto layout = trails_layout(2400);
  struct Case {
    const char* what;
    std::optional<std::string> pinned;
    std::optional<std::int32_t> year;
  } cases[] = {
      {"plain", std::nullopt, std::nullopt},
      {"one person highlighted, the rest a sixth", "@I7@", std::nullopt},
      {"faded by the years of a playback", std::nullopt, 1900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrailsWindow own(layout, 1.0f), stroked(layout, std::nullopt);
    for (TrailsWindow* w : {&own, &stroked}) {
      w->canvas.pinned = c.pinned;
      w->canvas.playback_year = c.year;
      w->sim.rebuild();
    }
    const tk::Snapshot a = own.sim.snapshot(), b = stroked.sim.snapshot();
    EXPECT_NE(own.picture(), nullptr) << "the trails run far within the view: the map's own picture";
    EXPECT_EQ(stroked.picture(), nullptr);
    const TrailsDiff d = trails_diff(a, b);
    EXPECT_LE(d.worst, 24);
    EXPECT_LE(d.over, a.rgba.size() / 4 / 250) << "of " << a.rgba.size() / 4;
  }
}

TEST(MapTrailsPicture, ADragCopiesThePictureUntilItLeavesIt) {
  const auto layout = trails_layout(2400);
  TrailsWindow w(layout, 1.0f);
  const std::shared_ptr<const TrailPicture> first = w.picture();
  ASSERT_NE(first, nullptr);
  struct Step {
    tk::Vector by;
    bool repainted;
  } steps[] = {{{40, 25}, false}, {{-90, 30}, false}, {{300, 0}, true}, {{0, -7}, false}};
  std::shared_ptr<const TrailPicture> shown = first;
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "by " << s.by.x << ", " << s.by.y);
    const tk::Vector before = w.canvas.pan;
    w.drag({400, 200}, s.by);
    ASSERT_NE(w.canvas.pan.x - before.x + w.canvas.pan.y - before.y, 0.0f) << "the drag moved the map";
    const tk::Snapshot panned = w.sim.snapshot();
    const std::shared_ptr<const TrailPicture> now = w.picture();
    if (s.repainted) EXPECT_NE(now, shown);
    else EXPECT_EQ(now, shown) << "copied, not painted again";
    shown = now;
    // What a canvas opened right there shows, and the stroked trails too.
    TrailsWindow fresh(layout, 1.0f, w.canvas.pan), stroked(layout, std::nullopt, w.canvas.pan);
    const TrailsDiff same = trails_diff(panned, fresh.sim.snapshot());
    EXPECT_EQ(same.worst, 0) << "the same pixels";
    const TrailsDiff look = trails_diff(panned, stroked.sim.snapshot());
    EXPECT_LE(look.worst, 24);
    EXPECT_LE(look.over, panned.rgba.size() / 4 / 250);
  }
}

// A picture is painted for the view and a rim round it; a pan past the
// rim paints the strip it uncovers and a rim beyond (a drag paints a few
// pixels' width a frame, never a whole margin at once), the rest as it
// was, and the window shows what a canvas opened there shows.
TEST(MapTrailsPicture, APanPastTheRimPaintsOnlyTheStripItUncovers) {
  const auto layout = trails_layout(2400);
  TrailsWindow w(layout, 1.0f);
  const std::shared_ptr<const TrailPicture> picture = w.picture();
  ASSERT_NE(picture, nullptr);
  const TrailRasterWindow first = picture->painted;
  EXPECT_GT(first.left, 0) << "the margin waits";
  EXPECT_LT(first.right, picture->width);
  struct Step {
    const char* what;
    tk::Vector by;
    bool left, right, top, bottom;  // painted further on that side by it
  } steps[] = {
      {"within the rim", {5, -4}, false, false, false, false},
      {"past it to the right", {-30, 0}, false, true, false, false},
      {"back and down", {50, -20}, true, false, false, true},
      {"up", {0, 60}, false, false, true, false},
      {"to the picture's edge", {-60, 0}, false, true, false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const TrailRasterWindow before = picture->painted;
    w.drag({400, 200}, s.by);
    const tk::Snapshot panned = w.sim.snapshot();
    ASSERT_EQ(w.picture(), picture) << "the same picture, its margin painted as needed";
    const TrailRasterWindow& done = picture->painted;
    // The view in the picture's pixels: it moved against the pan.
    const TrailRasterWindow view{first.left + 8 - static_cast<int>(w.canvas.pan.x),
                                 first.top + 8 - static_cast<int>(w.canvas.pan.y),
                                 first.right - 8 - static_cast<int>(w.canvas.pan.x),
                                 first.bottom - 8 - static_cast<int>(w.canvas.pan.y)};
    EXPECT_TRUE(done.holds(view));
    EXPECT_EQ(done.left < before.left, s.left);
    EXPECT_EQ(done.right > before.right, s.right);
    EXPECT_EQ(done.top < before.top, s.top);
    EXPECT_EQ(done.bottom > before.bottom, s.bottom);
    // Painted no further than the view and a rim of 8 beyond it.
    if (s.left) {
      EXPECT_EQ(done.left, std::max(view.left - 8, 0));
    }
    if (s.right) {
      EXPECT_EQ(done.right, std::min(view.right + 8, picture->width));
    }
    if (s.top) {
      EXPECT_EQ(done.top, std::max(view.top - 8, 0));
    }
    if (s.bottom) {
      EXPECT_EQ(done.bottom, std::min(view.bottom + 8, picture->height));
    }
    TrailsWindow fresh(layout, 1.0f, w.canvas.pan), stroked(layout, std::nullopt, w.canvas.pan);
    EXPECT_EQ(trails_diff(panned, fresh.sim.snapshot()).worst, 0) << "every trail in view, as a fresh canvas has it";
    const TrailsDiff look = trails_diff(panned, stroked.sim.snapshot());
    EXPECT_LE(look.worst, 24);
    EXPECT_LE(look.over, panned.rgba.size() / 4 / 250);
  }
}

// A drag that leaves the picture: the next one takes over the pixels the
// two share and paints only the strip beyond, and what the window shows is
// what a canvas opened there shows, frame after frame of a steady drag.
TEST(MapTrailsPicture, ADragOutOfThePictureCarriesItsPixelsOn) {
  const auto layout = trails_layout(2400);
  TrailsWindow w(layout, 1.0f);
  const std::shared_ptr<const TrailPicture> first = w.picture();
  ASSERT_NE(first, nullptr);
  // 6 px a frame to the left, past the 96 px margin and on.
  std::shared_ptr<const TrailPicture> shown = first;
  int pictures = 1;
  for (int frame = 0; frame < 40; ++frame) {
    w.sim.press_at({400, 200});
    w.sim.move_to({394, 200});
    w.sim.release_at({394, 200});
    w.sim.rebuild();
    const tk::Snapshot panned = w.sim.snapshot();
    const std::shared_ptr<const TrailPicture> now = w.picture();
    ASSERT_NE(now, nullptr);
    if (now == shown) continue;
    ++pictures;
    SCOPED_TRACE(::testing::Message() << "frame " << frame);
    // Seeded: much more than the view and its rim is painted at once.
    const TrailRasterWindow& done = now->painted;
    EXPECT_GT(done.right - done.left, static_cast<int>(kTrailsWindow.width) + 16 + 40);
    TrailsWindow fresh(layout, 1.0f, w.canvas.pan);
    EXPECT_EQ(trails_diff(panned, fresh.sim.snapshot()).worst, 0) << "the same pixels";
    shown = now;
  }
  EXPECT_GE(pictures, 2) << "the drag left the first picture";
}

// What the picture was painted for changes while its margin is still
// unpainted: the highlight comes and goes (the kept plain picture is taken
// up again where a pan left it), the zoom and the layout change; each time
// the window shows what a canvas opened with that look shows.
TEST(MapTrailsPicture, AChangedLookWhileTheMarginWaitsShowsTheNewLookWhole) {
  const auto layout = trails_layout(2400);
  TrailsWindow w(layout, 1.0f);
  const std::shared_ptr<const TrailPicture> plain = w.picture();
  ASSERT_NE(plain, nullptr);
  const int plain_left = plain->painted.left;
  const auto same_as_fresh = [&](const char* what) {
    SCOPED_TRACE(what);
    const tk::Snapshot shown = w.sim.snapshot();
    TrailsWindow fresh(w.canvas.layout, 1.0f, w.canvas.pan);
    fresh.canvas.zoom = w.canvas.zoom;
    fresh.canvas.pinned = w.canvas.pinned;
    fresh.sim.rebuild();
    EXPECT_EQ(trails_diff(shown, fresh.sim.snapshot()).worst, 0);
  };
  w.canvas.pinned = "@I7@";
  w.sim.rebuild();
  same_as_fresh("highlighted");
  const std::shared_ptr<const TrailPicture> lit = w.picture();
  EXPECT_NE(lit, plain);
  w.drag({400, 200}, {40, 0});
  same_as_fresh("highlighted, panned into the margin");
  EXPECT_EQ(w.picture(), lit);
  w.canvas.pinned.reset();
  w.sim.rebuild();
  same_as_fresh("plain again where the pan left it");
  EXPECT_EQ(w.picture(), plain) << "the plain picture taken up again";
  EXPECT_LT(plain->painted.left, plain_left) << "its margin painted where the pan went";
  w.canvas.zoom = 2.2f;
  w.sim.rebuild();
  same_as_fresh("zoomed");
  EXPECT_NE(w.picture(), plain);
  w.canvas.layout = trails_layout(2000);
  w.sim.rebuild();
  same_as_fresh("another layout");
}

TEST(MapTrailsPicture, AFewTrailsAreStrokedAsBefore) {
  const auto layout = trails_layout(40);
  TrailsWindow own(layout, 1.0f), stroked(layout, std::nullopt);
  EXPECT_EQ(own.picture(), nullptr);
  const tk::Snapshot a = own.sim.snapshot(), b = stroked.sim.snapshot();
  EXPECT_TRUE(a.rgba == b.rgba);
  // On a screen of two device pixels a pixel, many trails are stroked too.
  TrailsWindow sharp(trails_layout(2400), 2.0f);
  EXPECT_EQ(sharp.picture(), nullptr);
}

// A picture's own pixels: one trail across it, and one whose two pieces
// meet inside it, which is covered once where they overlap.
TEST(MapTrailsPicture, ThePictureCoversEachPixelByTheShareOfItTheTrailTakes) {
  KeptTrails kept;
  kept.pieces = {{{0, 10.5f}, {40, 10.5f}}, {{20, 30}, {20, 20}}, {{20, 20}, {35, 20}}};
  kept.trails = {{0, {}, 0, 1}, {1, {}, 1, 3}};
  const TrailRasterArea area{0, 0, 40, 40};
  const tk::Color blue{0.30f, 0.45f, 0.70f, 1};
  const auto rgba = raster_trails(kept, {{0, 1.0f}, {1, 0.5f}}, area, 1.4f, blue);
  auto alpha = [&](int x, int y) { return int(rgba[(std::size_t(y) * 40 + std::size_t(x)) * 4 + 3]); };
  auto red = [&](int x, int y) { return int(rgba[(std::size_t(y) * 40 + std::size_t(x)) * 4]); };
  // The horizontal line is centred on row 10: its 1.4 covers all of it
  // and 0.2 of each neighbour.
  EXPECT_EQ(alpha(5, 10), 255);
  EXPECT_NEAR(alpha(5, 9), 51, 1);
  EXPECT_NEAR(alpha(5, 11), 51, 1);
  EXPECT_EQ(alpha(5, 12), 0);
  EXPECT_EQ(red(5, 10), 77) << "the colour as the painter turns it into bytes";
  // The corner at (20, 20): the two pieces overlap in the pixel right
  // below and right of it, which is blended once (twice would give 191).
  EXPECT_GE(alpha(20, 20), 110);
  EXPECT_LE(alpha(20, 20), 128);
  EXPECT_NEAR(alpha(20, 25), 89, 1) << "0.7 of the pixel at half the alpha";
  EXPECT_NEAR(alpha(20, 25), alpha(25, 20), 1);
  EXPECT_EQ(alpha(30, 30), 0);
}

// A picture painted a strip at a time, as pans paint its margin, holds
// the pixels of one painted whole, byte for byte: for trails that share
// one alpha and for trails of two, pieces at every angle (along the axes
// and near them too), some ending inside the picture, some made of two.
TEST(MapTrailsPicture, APictureIsTheSameWhicheverStripsItIsPaintedIn) {
  KeptTrails kept;
  std::uint32_t seed = 777;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 300; ++i) {
    const auto first = static_cast<std::uint32_t>(kept.pieces.size());
    const tk::Point a{400 * next() - 100, 300 * next() - 80};
    tk::Point b{a.x + 900 * next() - 450, a.y + 700 * next() - 350};
    if (i % 7 == 0) b.y = a.y + (i % 2 ? 0.0f : 0.01f);  // along a row, or nearly
    if (i % 11 == 0) b.x = a.x + (i % 2 ? 0.0f : 0.01f);  // along a column
    kept.pieces.push_back({a, b});
    if (i % 5 == 0) kept.pieces.push_back({b, {b.x + 30 * next() - 15, b.y + 30 * next() - 15}});
    kept.trails.push_back({static_cast<std::size_t>(i), {}, first, static_cast<std::uint32_t>(kept.pieces.size())});
  }
  const TrailRasterArea area{0.37, -0.21, 203, 157};
  const tk::Color blue{0.30f, 0.45f, 0.70f, 1};
  struct Case {
    const char* what;
    float other;  // every third trail's alpha
  } cases[] = {{"one alpha", 0.55f}, {"two alphas", 0.088f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TrailInk> inks;
    for (std::uint32_t k = 0; k < kept.trails.size(); ++k) inks.push_back({k, k % 3 ? 0.55f : c.other});
    const std::vector<std::uint8_t> whole = raster_trails(kept, inks, area, 1.4f, blue);
    ASSERT_GT(std::count_if(whole.begin(), whole.end(), [](std::uint8_t v) { return v != 0; }), 1000);
    // Strips of odd sizes, across and down, as pans uncover them.
    std::vector<std::uint8_t> strips(whole.size(), 0);
    for (int left = 0; left < area.width; left += 37)
      raster_trails_into(kept, inks, area, {left, 0, left + 37, 61}, 1.4f, blue, strips);
    for (int top = 61; top < area.height; top += 23)
      raster_trails_into(kept, inks, area, {0, top, area.width, top + 23}, 1.4f, blue, strips);
    EXPECT_TRUE(strips == whole);
  }
}

}  // namespace
}  // namespace corvane::ui
