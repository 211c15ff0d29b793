// The painter's own drawing against Qt's: the same segments, and the same
// batches of discs, drawn both ways into an image must give the same
// picture within the stated tolerance, and the cases it cannot draw are
// left to Qt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tk/canvas.hpp"
#include "tk/render.hpp"
#include "tk/direct_paint.hpp"

namespace {

using Segments = std::vector<std::pair<tk::Point, tk::Point>>;

constexpr tk::Size kThinLinesCanvas{200, 160};

// Every pixel within this many levels (of 255, per channel)...
constexpr int kThinLinesPixelLevels = 16;
// ...and all but one pixel in a thousand within a few levels...
constexpr int kThinLinesCloseLevels = 6;
constexpr double kThinLinesFarShare = 0.001;
// ...and the ink laid down (the summed change from the background) the
// same within 1.5 %.
constexpr double kThinLinesInkShare = 0.015;

Segments thin_lines_fan(tk::Point c, float inner, float outer, int count) {
  Segments s;
  for (int i = 0; i < count; ++i) {
    const float a = 6.2831853f * float(i) / float(count) + 0.013f;
    s.push_back({{c.x + inner * std::cos(a), c.y + inner * std::sin(a)}, {c.x + outer * std::cos(a), c.y + outer * std::sin(a)}});
  }
  return s;
}

// Chords between random points, many of them leaving the canvas.
Segments thin_lines_chords(unsigned seed, int count, float reach) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> x(-reach, kThinLinesCanvas.width + reach), y(-reach, kThinLinesCanvas.height + reach);
  Segments s;
  for (int i = 0; i < count; ++i) s.push_back({{x(rng), y(rng)}, {x(rng), y(rng)}});
  return s;
}

Segments thin_lines_axis_and_tiny() {
  Segments s;
  for (float y : {10.0f, 20.5f, 30.25f, 40.75f}) s.push_back({{5.3f, y}, {190.6f, y}});
  for (float x : {60.0f, 70.5f, 80.25f}) s.push_back({{x, 50.2f}, {x, 150.9f}});
  for (int i = 0; i < 20; ++i) {
    const float len = 0.2f + 0.07f * float(i);
    const tk::Point a{100.0f + 4.3f * float(i % 10), 60.0f + 9.1f * float(i / 10)};
    s.push_back({a, {a.x + len, a.y + len * 0.4f}});
    s.push_back({{a.x, a.y + 20}, {a.x + len * 0.3f, a.y + 20 + len}});
  }
  return s;
}

struct ThinLinesCase {
  std::string name{};
  Segments segments{};
  float width = 1;
  float scale = 1;
  std::optional<tk::Rect> clip = std::nullopt;
  tk::Vector translate{0, 0};
  tk::Color background = tk::Color::rgb8(250, 249, 246);
  tk::Color ink = tk::Color::rgb8(44, 102, 184);
  bool own = true;  // whether the painter draws them itself
};

tk::Snapshot thin_lines_draw(const ThinLinesCase& c) {
  tk::canvas::Frame frame(kThinLinesCanvas);
  tk::Path path;
  for (const auto& [a, b] : c.segments) path.move_to(a).line_to(b);
  auto body = [&](tk::canvas::Frame& f) {
    f.translate(c.translate);
    f.stroke(path, tk::Stroke{}.with_color(c.ink).with_width(c.width));
  };
  if (c.clip) frame.with_clip(*c.clip, body);
  else frame.with_save(body);
  return tk::render_list(frame.list(), kThinLinesCanvas, c.background, c.scale);
}

// `draw` run with the painter's own drawing on, then off (Qt's), with the
// painter's counter (`count`) moving exactly when it is on and expected.
template <class Draw>
std::pair<tk::Snapshot, tk::Snapshot> direct_paint_both_ways(const std::string& name, bool expect_own,
                                                             std::uint64_t (*count)(), Draw draw) {
  const bool was = tk::set_direct_paint(true);
  const std::uint64_t before = count();
  tk::Snapshot own = draw();
  EXPECT_EQ(count() > before, expect_own) << name;
  tk::set_direct_paint(false);
  const std::uint64_t between = count();
  tk::Snapshot qt = draw();
  EXPECT_EQ(count(), between) << name;
  tk::set_direct_paint(was);
  EXPECT_EQ(own.width, qt.width) << name;
  EXPECT_EQ(own.rgba.size(), qt.rgba.size()) << name;
  return {std::move(own), std::move(qt)};
}

struct ThinLinesDiff {
  int worst = 0;
  std::size_t far = 0, pixels = 0;
  double ink_own = 0, ink_qt = 0;
};

ThinLinesDiff thin_lines_compare(const tk::Snapshot& own, const tk::Snapshot& qt, tk::Color bg) {
  ThinLinesDiff d;
  d.pixels = std::size_t(own.width) * own.height;
  const int base[3] = {int(std::lround(bg.r * 255)), int(std::lround(bg.g * 255)), int(std::lround(bg.b * 255))};
  for (std::size_t i = 0; i < d.pixels; ++i) {
    int worst = 0;
    for (int ch = 0; ch < 3; ++ch) {
      const int a = own.rgba[i * 4 + ch], b = qt.rgba[i * 4 + ch];
      worst = std::max(worst, std::abs(a - b));
      d.ink_own += std::abs(base[ch] - a);
      d.ink_qt += std::abs(base[ch] - b);
    }
    d.worst = std::max(d.worst, worst);
    if (worst > kThinLinesCloseLevels) ++d.far;
  }
  return d;
}

TEST(ThinLines, OwnHairlinesMatchQtsWithinTheTolerance) {
  std::vector<ThinLinesCase> cases;
  cases.push_back({.name = "fan of every angle", .segments = thin_lines_fan({100.3f, 80.7f}, 4.5f, 75.2f, 72)});
  cases.push_back({.name = "chords leaving the canvas", .segments = thin_lines_chords(7, 60, 400)});
  cases.push_back({.name = "a dense tangle", .segments = thin_lines_chords(11, 400, 20)});
  cases.push_back({.name = "axis lines and tiny segments", .segments = thin_lines_axis_and_tiny()});
  cases.push_back({.name = "clipped and moved",
                   .segments = thin_lines_chords(3, 80, 60),
                   .clip = tk::Rect(30.0f, 20.0f, 120.0f, 90.0f),
                   .translate = {7.5f, -3.25f}});
  cases.push_back({.name = "thinner pen", .segments = thin_lines_fan({90.0f, 70.0f}, 3, 60, 40), .width = 0.5f});
  cases.push_back({.name = "half scale", .segments = thin_lines_chords(5, 60, 40), .scale = 0.5f});
  cases.push_back({.name = "dark background",
                   .segments = thin_lines_chords(9, 120, 30),
                   .background = tk::Color::rgb8(24, 27, 34),
                   .ink = tk::Color::rgb8(120, 134, 160)});
  // Wider than a device pixel: Qt strokes them as outlines.
  cases.push_back({.name = "double scale", .segments = thin_lines_fan({100, 80}, 4, 70, 24), .scale = 2, .own = false});
  cases.push_back({.name = "wide pen", .segments = thin_lines_fan({100, 80}, 4, 70, 24), .width = 1.5f, .own = false});
  for (const ThinLinesCase& c : cases) {
    const auto [own, qt] = direct_paint_both_ways(c.name, c.own, tk::painted_own_thin_lines, [&] { return thin_lines_draw(c); });
    ASSERT_EQ(own.rgba.size(), qt.rgba.size()) << c.name;
    const ThinLinesDiff d = thin_lines_compare(own, qt, c.background);
    ASSERT_GT(d.ink_qt, 0) << c.name;
    EXPECT_LE(d.worst, kThinLinesPixelLevels) << c.name;
    EXPECT_LE(double(d.far), kThinLinesFarShare * double(d.pixels)) << c.name;
    EXPECT_NEAR(d.ink_own / d.ink_qt, 1.0, kThinLinesInkShare) << c.name;
  }
}

// Discs of one colour, the batch a graph's nodes make: every one a copy of
// one sprite. Qt's own copies are the reference, to the level.
struct DiscBatchCase {
  std::string name{};
  std::vector<std::pair<tk::Point, float>> discs{};  // centre, radius
  float scale = 1;
  std::optional<tk::Rect> clip = std::nullopt;
  tk::Vector translate{0, 0};
  bool own = true;
};

tk::Snapshot disc_batch_draw(const DiscBatchCase& c) {
  tk::canvas::Frame frame(kThinLinesCanvas);
  tk::Path path;
  for (const auto& [at, r] : c.discs) path.circle(at, r);
  auto body = [&](tk::canvas::Frame& f) {
    f.translate(c.translate);
    f.fill(path, tk::Color::rgb8(44, 102, 184));
  };
  if (c.clip) frame.with_clip(*c.clip, body);
  else frame.with_save(body);
  return tk::render_list(frame.list(), kThinLinesCanvas, tk::Color::rgb8(250, 249, 246), c.scale);
}

std::vector<std::pair<tk::Point, float>> disc_batch_grid(float radius, float step, tk::Point from, int count) {
  std::vector<std::pair<tk::Point, float>> d;
  for (int i = 0; i < count; ++i)
    d.push_back({{from.x + step * float(i % 23) + 0.37f * float(i % 7), from.y + step * float(i / 23) + 0.29f * float(i % 5)},
                 radius});
  return d;
}

TEST(DiscBatch, OwnSpriteCopiesAreQtsCopies) {
  std::vector<DiscBatchCase> cases;
  cases.push_back({.name = "a grid of fractional places", .discs = disc_batch_grid(6, 9.5f, {-4, -5}, 23 * 18)});
  // Whole centres put a 3.5 disc's sprite corner on half pixels.
  cases.push_back({.name = "half pixel corners", .discs = disc_batch_grid(3.5f, 8, {3, 2}, 23 * 19)});
  std::vector<std::pair<tk::Point, float>> mixed = disc_batch_grid(6, 11, {0, 0}, 100);
  for (const auto& d : disc_batch_grid(4.5f, 7, {5.5f, 80}, 60)) mixed.push_back(d);
  cases.push_back({.name = "two radii, overlapping", .discs = mixed});
  cases.push_back({.name = "clipped and moved",
                   .discs = disc_batch_grid(6, 9.5f, {0, 0}, 23 * 18),
                   .clip = tk::Rect(30.5f, 20.0f, 120.0f, 90.0f),
                   .translate = {7.25f, -3.5f}});
  // A scaled painter samples its copies: left to Qt.
  cases.push_back({.name = "scale 1.5", .discs = disc_batch_grid(6, 9.5f, {0, 0}, 23 * 12), .scale = 1.5f, .own = false});
  for (const DiscBatchCase& c : cases) {
    const auto [own, qt] = direct_paint_both_ways(c.name, c.own, tk::painted_own_sprites, [&] { return disc_batch_draw(c); });
    ASSERT_EQ(own.rgba.size(), qt.rgba.size()) << c.name;
    std::size_t differ = 0, inked = 0;
    for (std::size_t i = 0; i < own.rgba.size(); i += 4) {
      int d = 0;
      for (int ch = 0; ch < 4; ++ch) d = std::max(d, std::abs(int(own.rgba[i + ch]) - int(qt.rgba[i + ch])));
      if (d > 0) ++differ;
      if (qt.rgba[i] < 200) ++inked;
    }
    EXPECT_GT(inked, 1000u) << c.name;
    EXPECT_EQ(differ, 0u) << c.name;
  }
}

}  // namespace
