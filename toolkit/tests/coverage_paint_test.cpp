// The painter's own polygon fills and wide segments against Qt's: the same
// shapes drawn both ways into an image must give the same picture within a
// level or two per pixel and a tiny mean, wherever the shapes lie on the
// pixel grid, however they overlap, under clips, moves and scales; what it
// does not handle is left to Qt.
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
#include "tk/coverage_paint.hpp"
#include "tk/direct_paint.hpp"
#include "tk/render.hpp"

namespace {

constexpr tk::Size kCoverageCanvas{240, 180};

// Every pixel within this many levels (of 255, per channel) of Qt's, ink
// and background some 200 levels apart: a segment's corners and a fill's
// points sit on Qt's grid of 1/64 pixel, ours where they are...
constexpr int kCoverageSegmentLevels = 4, kCoverageFillLevels = 6;
// ...and the mean difference over the pixels the ink reaches below this
// (most of them whole; specks and slivers are all edge).
constexpr double kCoverageSegmentMean = 0.3, kCoverageFillMean = 0.75;

struct CoverageCase {
  std::string name{};
  tk::Path path{};
  bool stroke = false;
  float width = 2;
  tk::LineCap cap = tk::LineCap::Square;
  tk::FillRule rule = tk::FillRule::NonZero;
  float scale = 1;
  std::optional<tk::Rect> clip = std::nullopt;
  tk::Vector translate{0, 0};
  tk::Color background = tk::Color::rgb8(236, 240, 243);
  tk::Color ink = tk::Color::rgb8(38, 58, 92);
  bool own = true;  // whether the painter draws it itself
};

tk::Snapshot coverage_draw(const CoverageCase& c) {
  tk::canvas::Frame frame(kCoverageCanvas);
  auto body = [&](tk::canvas::Frame& f) {
    f.translate(c.translate);
    if (c.stroke) f.stroke(c.path, tk::Stroke{}.with_color(c.ink).with_width(c.width).with_cap(c.cap));
    else f.fill(c.path, tk::Fill(tk::Background(c.ink), c.rule));
  };
  if (c.clip) frame.with_clip(*c.clip, body);
  else frame.with_save(body);
  return tk::render_list(frame.list(), kCoverageCanvas, c.background, c.scale);
}

std::mt19937 coverage_rng(unsigned seed) { return std::mt19937(seed); }

// Segments (a move and a line each) between random points, some leaving
// the canvas, some of no length.
tk::Path coverage_chords(unsigned seed, int count, float reach, float max_length) {
  auto rng = coverage_rng(seed);
  std::uniform_real_distribution<float> x(-reach, kCoverageCanvas.width + reach), y(-reach, kCoverageCanvas.height + reach);
  std::uniform_real_distribution<float> d(-max_length, max_length);
  tk::Path p;
  for (int i = 0; i < count; ++i) {
    const tk::Point a{x(rng), y(rng)};
    const tk::Point b = i % 17 == 3 ? a : tk::Point{a.x + d(rng), a.y + d(rng)};
    p.move_to(a).line_to(b);
  }
  return p;
}

// A wandering coast cut into its segments, as the map's waterlines are:
// neighbours share their ends and overlap at every turn.
tk::Path coverage_coast(unsigned seed, int count, float step) {
  auto rng = coverage_rng(seed);
  std::uniform_real_distribution<float> turn(-1.2f, 1.2f), len(0.3f, 1.0f);
  tk::Path p;
  tk::Point at{kCoverageCanvas.width * 0.5f + 0.37f, kCoverageCanvas.height * 0.5f + 0.61f};
  float heading = 0.4f;
  for (int i = 0; i < count; ++i) {
    heading += turn(rng);
    const float l = step * len(rng);
    tk::Point next{at.x + l * std::cos(heading), at.y + l * std::sin(heading)};
    // Kept on the canvas, more or less.
    if (next.x < -10 || next.x > kCoverageCanvas.width + 10 || next.y < -10 || next.y > kCoverageCanvas.height + 10) {
      heading += 3.14159f;
      next = {at.x + l * std::cos(heading), at.y + l * std::sin(heading)};
    }
    p.move_to(at).line_to(next);
    at = next;
  }
  return p;
}

// Segments along both axes and the diagonals at quarter-pixel offsets.
tk::Path coverage_axes() {
  tk::Path p;
  for (int i = 0; i < 8; ++i) {
    const float o = 0.25f * float(i);
    p.move_to({10 + o, 12 + 20 * float(i)}).line_to({110.5f + o, 12 + 20 * float(i) + o});
    p.move_to({130 + 12 * float(i) + o, 8}).line_to({130 + 12 * float(i) + o, 170.25f});
    p.move_to({20 + 9 * float(i), 100 + o}).line_to({60 + 9 * float(i) + o, 140 + o});
  }
  return p;
}

// A closed random polygon about a centre: with `spin` above 1 it winds
// round its centre more than once and crosses itself.
tk::Path coverage_polygon(unsigned seed, tk::Point centre, float r_lo, float r_hi, int points, int spin) {
  auto rng = coverage_rng(seed);
  std::uniform_real_distribution<float> r(r_lo, r_hi);
  tk::Path p;
  for (int i = 0; i < points; ++i) {
    const float a = 6.2831853f * float(spin) * float(i) / float(points);
    const tk::Point q{centre.x + r(rng) * std::cos(a), centre.y + r(rng) * std::sin(a)};
    if (i == 0) p.move_to(q);
    else p.line_to(q);
  }
  p.close();
  return p;
}

// Rings appended one after another into one path.
tk::Path coverage_join(std::initializer_list<tk::Path> parts) {
  tk::Path p;
  for (const tk::Path& part : parts)
    for (const auto& c : part.commands()) {
      if (const auto* m = std::get_if<tk::Path::MoveTo>(&c)) p.move_to(m->p);
      else if (const auto* l = std::get_if<tk::Path::LineTo>(&c)) p.line_to(l->p);
      else if (std::holds_alternative<tk::Path::Close>(c)) p.close();
    }
  return p;
}

// A ring the other way round (a hole in a non-zero fill).
tk::Path coverage_reversed_square(tk::Point at, float side) {
  tk::Path p;
  p.move_to(at).line_to({at.x, at.y + side}).line_to({at.x + side, at.y + side}).line_to({at.x + side, at.y}).close();
  return p;
}

// Tiny and thin shapes: slivers, specks, a triangle per quarter pixel.
tk::Path coverage_specks() {
  tk::Path p;
  for (int i = 0; i < 24; ++i) {
    const float x = 8 + 9.3f * float(i), y = 20 + 0.25f * float(i % 4);
    const float s = 0.15f + 0.12f * float(i % 6);
    p.move_to({x, y}).line_to({x + s, y + 0.3f}).line_to({x + 0.2f, y + s});
    p.move_to({x, 60 + 0.1f * float(i)}).line_to({x + 7.5f, 60.3f + 0.1f * float(i)}).line_to({x + 7.5f, 60.45f + 0.1f * float(i)});
    p.line_to({x, 60.2f + 0.1f * float(i)}).close();
    p.move_to({x + 0.5f, 90}).line_to({x + 0.9f, 160}).line_to({x + 1.2f, 160}).close();
  }
  return p;
}

struct CoverageDiff {
  int worst = 0;
  double sum = 0;
  std::size_t inked = 0;
};

CoverageDiff coverage_compare(const tk::Snapshot& own, const tk::Snapshot& qt) {
  CoverageDiff d;
  for (std::size_t i = 0; i + 3 < own.rgba.size(); i += 4) {
    int worst = 0;
    for (int ch = 0; ch < 4; ++ch) worst = std::max(worst, std::abs(int(own.rgba[i + ch]) - int(qt.rgba[i + ch])));
    d.worst = std::max(d.worst, worst);
    d.sum += worst;
    if (own.rgba[i] != own.rgba[0] || qt.rgba[i] != qt.rgba[0]) ++d.inked;
  }
  return d;
}

// `c` drawn with the painter's own drawing on, then off (Qt's), with the
// painter's counter moving exactly when it is on and expected.
std::pair<tk::Snapshot, tk::Snapshot> coverage_both_ways(const CoverageCase& c) {
  const bool was = tk::set_direct_paint(true);
  const std::uint64_t before = tk::painted_own_coverage();
  tk::Snapshot own = coverage_draw(c);
  EXPECT_EQ(tk::painted_own_coverage() > before, c.own) << c.name;
  tk::set_direct_paint(false);
  const std::uint64_t between = tk::painted_own_coverage();
  tk::Snapshot qt = coverage_draw(c);
  EXPECT_EQ(tk::painted_own_coverage(), between) << c.name;
  tk::set_direct_paint(was);
  return {std::move(own), std::move(qt)};
}

void coverage_expect_like_qt(const std::vector<CoverageCase>& cases, int worst_levels, double mean_levels) {
  for (const CoverageCase& c : cases) {
    const auto [own, qt] = coverage_both_ways(c);
    ASSERT_EQ(own.rgba.size(), qt.rgba.size()) << c.name;
    const CoverageDiff d = coverage_compare(own, qt);
    ASSERT_GT(d.inked, 50u) << c.name << ": the shapes reach the canvas";
    EXPECT_LE(d.worst, worst_levels) << c.name;
    EXPECT_LT(d.sum / double(d.inked), mean_levels) << c.name << ", worst " << d.worst;
  }
}

// Wide segments wherever a map draws them, and what is left to Qt.
std::vector<CoverageCase> coverage_segment_cases() {
  std::vector<CoverageCase> cases;
  for (const float width : {1.3f, 1.8f, 2.5f, 6.0f, 11.0f})
    cases.push_back({.name = "chords " + std::to_string(width), .path = coverage_chords(unsigned(width * 10), 90, 40, 60),
                     .stroke = true, .width = width});
  cases.push_back({.name = "a coast's waterline", .path = coverage_coast(5, 400, 6), .stroke = true, .width = 6});
  cases.push_back({.name = "a coast's thin line", .path = coverage_coast(5, 400, 6), .stroke = true, .width = 1.8f});
  // Enough segments to be drawn in two bands of rows at once.
  cases.push_back({.name = "a long coast, in two bands", .path = coverage_coast(7, 1500, 5), .stroke = true, .width = 6});
  cases.push_back({.name = "a dense tangle", .path = coverage_chords(13, 500, 5, 12), .stroke = true, .width = 3});
  cases.push_back({.name = "axes and diagonals", .path = coverage_axes(), .stroke = true, .width = 2.75f});
  cases.push_back({.name = "flat ends", .path = coverage_chords(17, 80, 30, 40), .stroke = true, .width = 4,
                   .cap = tk::LineCap::Butt});
  cases.push_back({.name = "flat ends along the axes", .path = coverage_axes(), .stroke = true, .width = 1.6f,
                   .cap = tk::LineCap::Butt});
  cases.push_back({.name = "clipped and moved", .path = coverage_coast(21, 300, 7), .stroke = true, .width = 6,
                   .clip = tk::Rect(30.5f, 20.25f, 140.0f, 101.0f), .translate = {7.5f, -3.25f}});
  cases.push_back({.name = "scale 1.5", .path = coverage_coast(23, 200, 9), .stroke = true, .width = 2, .scale = 1.5f});
  cases.push_back({.name = "scale 0.75, clipped", .path = coverage_coast(29, 300, 8), .stroke = true, .width = 6,
                   .scale = 0.75f, .clip = tk::Rect(20, 10, 200, 150)});
  cases.push_back({.name = "dark background", .path = coverage_chords(31, 120, 20, 30), .stroke = true, .width = 2.2f,
                   .background = tk::Color::rgb8(24, 27, 34), .ink = tk::Color::rgb8(200, 214, 232)});
  // Left to Qt: hairlines, round ends, translucent ink.
  cases.push_back({.name = "a device pixel wide at half scale", .path = coverage_chords(37, 60, 10, 50), .stroke = true,
                   .width = 2, .scale = 0.5f, .own = false});
  cases.push_back({.name = "round ends", .path = coverage_chords(41, 60, 10, 50), .stroke = true, .width = 4,
                   .cap = tk::LineCap::Round, .own = false});
  cases.push_back({.name = "translucent", .path = coverage_chords(43, 60, 10, 50), .stroke = true, .width = 4,
                   .ink = tk::Color{0.2f, 0.3f, 0.4f, 0.5f}, .own = false});
  cases.push_back({.name = "points at scale 1.5", .path = tk::Path().move_to({40.5f, 50.5f}).line_to({40.5f, 50.5f}).move_to({90, 60}).line_to({130, 100}),
                   .stroke = true, .width = 3, .scale = 1.5f, .own = false});
  return cases;
}

TEST(CoveragePaint, OwnWideSegmentsMatchQtsWithinALevelOrTwo) {
  coverage_expect_like_qt(coverage_segment_cases(), kCoverageSegmentLevels, kCoverageSegmentMean);
}

// Segments on the awkward spots of a row-by-row scan: all but level or
// upright, of no length, ending inside a pixel or on its edge, reaching
// past the canvas on every side, cut by clips on and off the pixel grid.
tk::Path coverage_awkward_segments() {
  tk::Path p;
  for (int i = 0; i < 12; ++i) {
    const float o = 0.125f * float(i), f = float(i);
    // Nearly level and nearly upright, by a 64th of a pixel and less.
    p.move_to({6 + o, 8 + 3 * f}).line_to({90 + o, 8 + 3 * f + 0.015625f * float(i % 3) + 0.001f * f});
    p.move_to({100 + 5 * f, 6 + o}).line_to({100 + 5 * f + 0.015625f * float(i % 3) + 0.001f * f, 70 + o});
    // Short, ending inside a pixel, and of no length.
    p.move_to({10 + 9 * f + o, 90 + o}).line_to({10.4f + 9 * f + o, 90.3f + 0.5f * o});
    p.move_to({14 + 9 * f + o, 104.5f}).line_to({14 + 9 * f + o, 104.5f});
    p.move_to({12 + 9 * f, 116}).line_to({12 + 9 * f, 116});
    // Steep and shallow slants ending on pixel edges and midway.
    p.move_to({20 + 17 * f, 124}).line_to({23 + 17 * f + o, 172});
    p.move_to({4 + 19 * f, 140 + o}).line_to({22 + 19 * f, 141 + 0.5f * f});
  }
  // Past every side of the canvas.
  p.move_to({-30, 40.3f}).line_to({25.7f, 52});
  p.move_to({-8, -6}).line_to({-1.5f, 170});
  p.move_to({230.2f, -9}).line_to({251, 120.6f});
  p.move_to({120.4f, 170}).line_to({140.9f, 195});
  p.move_to({60, -4.2f}).line_to({200, -0.8f});
  return p;
}

// From its sides a segment gets the areas the general sweep sums, worked
// out in another order: a pixel whose coverage lies on a level's edge may
// come out one level off, and only a few do.
TEST(CoveragePaint, OwnWideSegmentsFromTheirSidesAreTheGeneralSweepsWithinALevel) {
  std::vector<CoverageCase> cases;
  for (CoverageCase& c : coverage_segment_cases())
    if (c.own) cases.push_back(std::move(c));
  for (const float width : {1.05f, 1.8f, 6.0f, 23.0f}) {
    const std::string w = std::to_string(width);
    cases.push_back({.name = "awkward, square " + w, .path = coverage_awkward_segments(), .stroke = true, .width = width});
    cases.push_back({.name = "awkward, flat " + w, .path = coverage_awkward_segments(), .stroke = true, .width = width,
                     .cap = tk::LineCap::Butt});
  }
  for (const tk::Rect clip : {tk::Rect(17.5f, 9.25f, 150.0f, 120.5f), tk::Rect(16, 10, 150, 121),
                              tk::Rect(40.3f, 0, 0.6f, 180), tk::Rect(0, 60.7f, 240, 1.6f)})
    cases.push_back({.name = "awkward, clipped at " + std::to_string(clip.x) + "," + std::to_string(clip.y),
                     .path = coverage_awkward_segments(), .stroke = true, .width = 6, .clip = clip,
                     .translate = {0.3f, -0.45f}});
  cases.push_back({.name = "awkward, scale 1.25", .path = coverage_awkward_segments(), .stroke = true, .width = 1.8f,
                   .cap = tk::LineCap::Butt, .scale = 1.25f});
  cases.push_back({.name = "random coasts, thin", .path = coverage_coast(101, 2000, 3), .stroke = true, .width = 1.8f});
  cases.push_back({.name = "random chords, wide", .path = coverage_chords(103, 400, 60, 80), .stroke = true, .width = 6});
  const bool was = tk::set_direct_paint(true);
  for (const CoverageCase& c : cases) {
    const bool sides_were = tk::set_own_segments_by_sides(true);
    const std::uint64_t before = tk::painted_own_coverage();
    const tk::Snapshot sides = coverage_draw(c);
    EXPECT_GT(tk::painted_own_coverage(), before) << c.name;
    tk::set_own_segments_by_sides(false);
    const tk::Snapshot general = coverage_draw(c);
    tk::set_own_segments_by_sides(sides_were);
    ASSERT_EQ(sides.rgba.size(), general.rgba.size()) << c.name;
    std::size_t differing = 0;
    int worst = 0;
    for (std::size_t i = 0; i < sides.rgba.size(); i += 4) {
      int d = 0;
      for (std::size_t ch = 0; ch < 4; ++ch) d = std::max(d, std::abs(int(sides.rgba[i + ch]) - int(general.rgba[i + ch])));
      differing += d > 0;
      worst = std::max(worst, d);
    }
    // The bottom right corner is left blank by every case.
    const std::size_t corner = general.rgba.size() - 4;
    std::size_t inked = 0;
    for (std::size_t i = 0; i < general.rgba.size(); i += 4)
      inked += !std::equal(general.rgba.begin() + std::ptrdiff_t(i), general.rgba.begin() + std::ptrdiff_t(i + 4),
                           general.rgba.begin() + std::ptrdiff_t(corner));
    EXPECT_GT(inked, 50u) << c.name << ": the segments reach the canvas";
    EXPECT_LE(worst, 1) << c.name << ", " << differing << " pixels differ";
    EXPECT_LE(differing, inked / 500) << c.name << " of " << inked << " inked pixels differ";
  }
  tk::set_direct_paint(was);
}

TEST(CoveragePaint, OwnPolygonFillsMatchQtsWithinALevelOrTwo) {
  const tk::Point mid{kCoverageCanvas.width * 0.5f, kCoverageCanvas.height * 0.5f};
  std::vector<CoverageCase> cases;
  cases.push_back({.name = "a rough disc", .path = coverage_polygon(3, {mid.x + 0.3f, mid.y - 0.2f}, 50, 80, 300, 1)});
  cases.push_back({.name = "wound twice, non-zero", .path = coverage_polygon(5, mid, 20, 85, 160, 2)});
  cases.push_back({.name = "wound twice, even-odd", .path = coverage_polygon(5, mid, 20, 85, 160, 2),
                   .rule = tk::FillRule::EvenOdd});
  cases.push_back({.name = "wound thrice, even-odd", .path = coverage_polygon(7, mid, 10, 85, 90, 3),
                   .rule = tk::FillRule::EvenOdd});
  cases.push_back({.name = "a ring with a hole and an island",
                   .path = coverage_join({coverage_polygon(9, mid, 70, 85, 120, 1),
                                          coverage_reversed_square({mid.x - 40.3f, mid.y - 30.6f}, 70.5f),
                                          coverage_polygon(11, {mid.x - 5, mid.y + 4}, 8, 14, 20, 1)})});
  cases.push_back({.name = "reaching past the canvas", .path = coverage_polygon(13, mid, 60, 260, 70, 1)});
  cases.push_back({.name = "specks and slivers", .path = coverage_specks()});
  cases.push_back({.name = "clipped and moved", .path = coverage_polygon(15, mid, 30, 120, 200, 2),
                   .clip = tk::Rect(30.5f, 20.25f, 140.0f, 101.0f), .translate = {7.5f, -3.25f}});
  cases.push_back({.name = "whole-pixel clip, as the land's tiles",
                   .path = coverage_polygon(17, mid, 40, 120, 400, 1), .clip = tk::Rect(64, 32, 128, 128)});
  cases.push_back({.name = "scale 1.5", .path = coverage_polygon(19, {80, 60}, 20, 70, 120, 1), .scale = 1.5f});
  cases.push_back({.name = "scale 0.6", .path = coverage_polygon(21, {200, 150}, 60, 190, 180, 2), .scale = 0.6f});
  // More pixels than one band holds: drawn band by band.
  cases.push_back({.name = "large, in bands", .path = coverage_polygon(23, mid, 60, 160, 200, 2), .scale = 3});
  // Enough edges over enough rows to be drawn in two halves at once.
  cases.push_back({.name = "large and detailed, in halves", .path = coverage_polygon(29, mid, 40, 160, 900, 3),
                   .rule = tk::FillRule::EvenOdd, .scale = 3});
  // Left to Qt: translucent ink, curves.
  cases.push_back({.name = "translucent", .path = coverage_polygon(25, mid, 30, 80, 60, 1),
                   .ink = tk::Color{0.2f, 0.3f, 0.4f, 0.5f}, .own = false});
  tk::Path curved = coverage_polygon(27, mid, 30, 80, 60, 1);
  curved.move_to({10, 10}).quadratic_to({40, 0}, {60, 30}).close();
  cases.push_back({.name = "with a curve", .path = curved, .own = false});
  coverage_expect_like_qt(cases, kCoverageFillLevels, kCoverageFillMean);
}

// A fill's rows are rasterised apart (band by band, the bands of a large
// fill over two threads, every row's runs between its edges filled
// straight): the fill drawn in pieces of rows, each clipped to its rows,
// gives the whole fill's bytes, wherever the pieces are cut.
TEST(CoveragePaint, APolygonFillDrawnInPiecesOfRowsIsTheWholeFill) {
  const tk::Point mid{kCoverageCanvas.width * 0.5f, kCoverageCanvas.height * 0.5f};
  struct Shape {
    std::string name;
    tk::Path path;
    tk::FillRule rule;
  };
  const std::vector<Shape> shapes = {
      {"detailed, wound thrice", coverage_polygon(31, mid, 30, 160, 1200, 3), tk::FillRule::NonZero},
      {"detailed, even-odd", coverage_polygon(33, mid, 30, 160, 1200, 3), tk::FillRule::EvenOdd},
      {"islands and a hole",
       coverage_join({coverage_polygon(35, mid, 70, 85, 700, 1), coverage_reversed_square({mid.x - 40.3f, mid.y - 30.6f}, 70.5f),
                      coverage_polygon(37, {mid.x - 5, mid.y + 4}, 8, 14, 300, 1)}),
       tk::FillRule::NonZero}};
  // Every piece larger than a band (a smaller fill adds its edges in
  // their own order, which may round a level otherwise).
  constexpr float kScale = 6;
  const tk::Size device{kCoverageCanvas.width * kScale, kCoverageCanvas.height * kScale};
  const auto draw = [&](const Shape& s, std::optional<tk::Rect> clip) {
    CoverageCase c{.name = s.name, .path = s.path, .rule = s.rule, .scale = kScale, .clip = clip};
    return coverage_draw(c);
  };
  const bool was = tk::set_direct_paint(true);
  for (const Shape& s : shapes) {
    const tk::Snapshot whole = draw(s, std::nullopt);
    std::size_t inked = 0;
    for (std::size_t i = 0; i < whole.rgba.size(); i += 4) inked += whole.rgba[i] != whole.rgba[0];
    ASSERT_GT(inked, whole.rgba.size() / 40) << s.name;
    // Cuts in logical units, on whole device rows, near and away from
    // where the whole fill's halves meet.
    for (const float cut : {31.0f + 1.0f / 6, 59.5f, 88.0f + 5.0f / 6, 90.0f, 90.0f + 1.0f / 6, 121.0f, 148.5f}) {
      tk::Snapshot pieced = whole;
      std::fill(pieced.rgba.begin(), pieced.rgba.end(), std::uint8_t(0));
      for (const tk::Rect rows : {tk::Rect(0, 0, kCoverageCanvas.width, cut),
                                  tk::Rect(0, cut, kCoverageCanvas.width, kCoverageCanvas.height - cut)}) {
        const tk::Snapshot part = draw(s, rows);
        const std::size_t from = std::size_t(std::lround(rows.y * kScale)) * std::size_t(device.width) * 4;
        const std::size_t to = std::size_t(std::lround((rows.y + rows.height) * kScale)) * std::size_t(device.width) * 4;
        std::copy(part.rgba.begin() + std::ptrdiff_t(from), part.rgba.begin() + std::ptrdiff_t(to),
                  pieced.rgba.begin() + std::ptrdiff_t(from));
      }
      std::size_t differing = 0;
      for (std::size_t i = 0; i < whole.rgba.size(); i += 4)
        differing += !std::equal(whole.rgba.begin() + std::ptrdiff_t(i), whole.rgba.begin() + std::ptrdiff_t(i + 4),
                                 pieced.rgba.begin() + std::ptrdiff_t(i));
      EXPECT_EQ(differing, 0u) << s.name << ", cut at " << cut;
    }
  }
  tk::set_direct_paint(was);
}

// The painter's own strokes and fills keep the bytes they had: each case's
// picture against its digest as drawn before the segments were made ready
// several ahead and blended without branches. The general sweep, the
// sides, both bands and every fill rule are among them.
TEST(CoveragePaint, OwnDrawingKeepsItsBytes) {
  const tk::Point mid{kCoverageCanvas.width * 0.5f, kCoverageCanvas.height * 0.5f};
  std::vector<CoverageCase> cases;
  for (CoverageCase& c : coverage_segment_cases())
    if (c.own) cases.push_back(std::move(c));
  for (const float width : {1.05f, 6.0f, 23.0f})
    cases.push_back({.name = "awkward " + std::to_string(width), .path = coverage_awkward_segments(), .stroke = true,
                     .width = width});
  cases.push_back({.name = "random coasts, thin, two bands", .path = coverage_coast(101, 2000, 3), .stroke = true,
                   .width = 1.8f});
  cases.push_back({.name = "random coasts, wide, two bands", .path = coverage_coast(107, 2000, 4), .stroke = true,
                   .width = 6});
  cases.push_back({.name = "random chords, wide", .path = coverage_chords(103, 400, 60, 80), .stroke = true, .width = 6});
  cases.push_back({.name = "a rough disc", .path = coverage_polygon(3, {mid.x + 0.3f, mid.y - 0.2f}, 50, 80, 300, 1)});
  cases.push_back({.name = "wound thrice, even-odd", .path = coverage_polygon(7, mid, 10, 85, 90, 3),
                   .rule = tk::FillRule::EvenOdd});
  cases.push_back({.name = "specks and slivers", .path = coverage_specks()});
  cases.push_back({.name = "large and detailed, in halves", .path = coverage_polygon(29, mid, 40, 160, 900, 3),
                   .rule = tk::FillRule::EvenOdd, .scale = 3});
  cases.push_back({.name = "large, non-zero, in halves", .path = coverage_polygon(39, mid, 40, 160, 900, 2), .scale = 3});
  const std::uint64_t digests[] = {
      0x8a85585ddadad356ull, 0xc94285d121e6ba80ull, 0x2cccbac2a9f7ee69ull, 0x3772e1713babddf3ull,
      0x855f8eff19fd1d68ull, 0xfc6bc266c54ad230ull, 0x4b330b1afdc2d089ull, 0xfae563463965b4c9ull,
      0x2a25151819febed6ull, 0x75520ca089c27820ull, 0xaa3520b41f04f74bull, 0xe4a9cae605cf4592ull,
      0xb273868633f3d40aull, 0xc47db94869bf2d65ull, 0x8ac1a0a145e47eacull, 0xd8f3dad27ce9a0f5ull,
      0x49a39ae00c56cd61ull, 0x0fc84ed0e7c6c73eull, 0xa11d2ba537cde052ull, 0x3b3bb7c92e4f74edull,
      0x7bd8ffccbf5aea33ull, 0x36bc0f451b2c47b6ull, 0x99ab4a8769365bf8ull, 0xaa5ecf3727ce041dull,
      0x147c59f79a868609ull, 0xea1c4665dfb8ad53ull, 0x9fa45136cf1daaeeull,
  };
  const bool was = tk::set_direct_paint(true);
  ASSERT_EQ(cases.size(), std::size(digests));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const tk::Snapshot own = coverage_draw(cases[i]);
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t byte : own.rgba) h = (h ^ byte) * 1099511628211ull;
    EXPECT_EQ(h, digests[i]) << cases[i].name << ": 0x" << std::hex << h;
  }
  tk::set_direct_paint(was);
}

// Opaque rectangles on whole pixels are filled by the painter itself: the
// same bytes as Qt's fill, in colours of every rounding, over a striped
// picture, wherever they lie; those it leaves (off the pixel grid,
// translucent, scaled off the grid) are left to Qt.
TEST(CoveragePaint, OwnRectangleFillsAreQtsPicture) {
  struct RectCase {
    std::string name;
    tk::Rect r;
    float scale = 1;
    std::optional<tk::Rect> clip = std::nullopt;
    tk::Vector translate{0, 0};
    float alpha = 1;
    bool own = true;
    tk::Size canvas = kCoverageCanvas;
  };
  const std::vector<RectCase> cases = {
      {"the whole canvas", {0, 0, 240, 180}},
      {"beyond every edge", {-20, -7, 300, 200}},
      {"inside", {13, 21, 101, 57}},
      {"a single pixel", {5, 6, 1, 1}},
      {"a row wider than the string store's least", {0, 40, 240, 1}},
      {"empty", {30, 30, 0, 10}},
      {"off the canvas", {250, 10, 30, 30}},
      {"moved by whole pixels", {10, 10, 50, 50}, 1, std::nullopt, {7, -3}},
      {"in a clip off the pixel grid", {0, 0, 240, 180}, 1, tk::Rect{20.4f, 10.6f, 100.3f, 80.5f}},
      {"at scale 2", {10.5f, 20, 60.5f, 30}, 2},
      {"at half a pixel: Qt's", {10.5f, 20, 60, 30}, 1, std::nullopt, {0, 0}, 1, false},
      {"moved by half a pixel: Qt's", {10, 20, 60, 30}, 1, std::nullopt, {0, 0.5f}, 1, false},
      {"at scale 1.5 off the grid: Qt's", {11, 20, 60, 30}, 1.5f, std::nullopt, {0, 0}, 1, false},
      {"translucent: Qt's", {10, 20, 60, 30}, 1, std::nullopt, {0, 0}, 0.99f, false},
      {"a sea, in halves", {0, 0, 1024, 640}, 1, std::nullopt, {0, 0}, 1, true, {1024, 640}},
      {"a sea of odd rows past the edges, in halves", {-5, 3, 1100, 611}, 1, std::nullopt, {0, 0}, 1, true, {1023, 637}},
      {"a sea clipped to a few rows", {0, 0, 1024, 640}, 1, tk::Rect{0, 100.5f, 1024, 200}, {0, 0}, 1, true, {1024, 640}},
      {"a sea at scale 2, in halves", {0, 0, 512, 320}, 2, std::nullopt, {0, 0}, 1, true, {512, 320}},
  };
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> channel(0, 1);
  std::vector<std::uint8_t> under_px(240 * 180 * 4);
  for (std::size_t i = 0; i < under_px.size(); ++i) under_px[i] = std::uint8_t(i * 37 / 5 + i / 960 * 11);
  for (std::size_t i = 3; i < under_px.size(); i += 4) under_px[i] = 255;
  const tk::ImageHandle under = tk::ImageHandle::from_rgba(240, 180, std::move(under_px));
  const bool was = tk::set_direct_paint(true);
  for (const RectCase& c : cases)
    for (int k = 0; k < 6; ++k) {
      const tk::Color ink{channel(rng), channel(rng), channel(rng), c.alpha};
      tk::canvas::Frame frame(c.canvas);
      frame.draw_image(under, tk::Rect(0, 0, c.canvas.width, c.canvas.height));
      auto body = [&](tk::canvas::Frame& f) {
        f.translate(c.translate);
        f.fill_rectangle({c.r.x, c.r.y}, {c.r.width, c.r.height}, tk::Fill(tk::Background(ink)));
      };
      if (c.clip) frame.with_clip(*c.clip, body);
      else frame.with_save(body);
      tk::set_direct_paint(true);
      const std::uint64_t before = tk::painted_own_rectangles();
      const tk::Snapshot own = tk::render_list(frame.list(), c.canvas, tk::Color{0.9f, 0.92f, 0.95f, 1}, c.scale);
      EXPECT_EQ(tk::painted_own_rectangles() > before, c.own) << c.name;
      tk::set_direct_paint(false);
      const tk::Snapshot qt = tk::render_list(frame.list(), c.canvas, tk::Color{0.9f, 0.92f, 0.95f, 1}, c.scale);
      ASSERT_EQ(own.rgba.size(), qt.rgba.size());
      std::size_t differing = 0;
      for (std::size_t i = 0; i < own.rgba.size(); ++i) differing += own.rgba[i] != qt.rgba[i];
      EXPECT_EQ(differing, 0u) << c.name << ", colour " << k;
    }
  tk::set_direct_paint(was);
}

}  // namespace
