// A large card painted again at the same place is drawn from what was kept
// of it: every frame must come out as the card painted afresh, byte for
// byte, whatever its size, corners, colours, shadow, border, place, clip
// and the window's scale.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tk/direct_paint.hpp"
#include "tk/render.hpp"

using namespace tk;

namespace {

// In the draw list's own units, before a case's scale is applied. The stripes, the clips and the
// shapes that run off the window are all laid out against these 400 by 320 units.
constexpr Size kWindow{400, 320};

// The rows below fill this by position, so a new field belongs at the end, with a default, or the
// existing rows shift their meaning. A row may stop at its last value that differs from the
// defaults.
struct CardCase {
  const char* name;
  Rect bounds;
  Radius radius;
  Color card;
  Border border;  // its radius is the case's
  Shadow shadow;
  float scale = 1;
  bool wash = false;       // a dialog's scrim over the window first
  bool clipped = false;    // inside a clip that cuts it
  Vector moved{0, 0};      // under a translation
  bool gradient = false;   // a background no kept card takes
};

// The colours, borders and shadows come before the table because they are initialised in the order
// they are written, and the table copies them.
const Color kPaper = Color::from_hex(0xFFFDF8);
const Color kInk = Color::from_hex(0x2A2622);
const Border kLine{Color::from_hex(0x806040), 1, {}};
const Shadow kSoft{Color::rgb8(0x3E, 0x30, 0x20, 0.20f), {0, 6}, 24};
const Shadow kDark{Color::black.with_alpha(0.60f), {0, 6}, 24};
const Shadow kHard{Color::black.with_alpha(0.5f), {3, 4}, 0};
const Shadow kPanel{Color::black.with_alpha(0.18f), {2, 0}, 3};

// The fractions put edges between device pixels, where a card redrawn a little off would show. The
// translated card, for instance, starts at (20 + 7.3) * 1.5 = 40.95 device pixels. Other rows test
// the limits of the shape: a radius of 999 on a card 110 high, a border of 6 around corners of 4,
// and a panel from -4 to 336 in a window 320 high.
const CardCase kCases[] = {
    {"dialog", {40, 30, 300, 220}, 16, kPaper, kLine, kSoft, 1, true},
    {"fractional place and size", {40.5f, 30.25f, 301.3f, 219.7f}, 12, kInk, kLine, kDark, 1, true},
    {"at 1.5", {40.5f, 17.25f, 251.3f, 177.7f}, 8, kPaper, kLine, kSoft, 1.5f},
    {"at 2", {20.25f, 20.75f, 150.5f, 120.5f}, 16, kPaper, kLine, kSoft, 2, true},
    {"square corners", {30, 25, 290, 200}, 0, Color::from_hex(0xEEEEEE), kLine, kSoft, 1},
    {"square corners at 1.5", {30.3f, 25.6f, 190.1f, 150.2f}, 0, Color::from_hex(0xEEEEEE), {}, kSoft, 1.5f},
    {"uneven corners", {33.3f, 21.6f, 280, 230}, Radius(20, 4, 0, 10), kPaper, kLine, kSoft, 1},
    {"a pill", {60.5f, 100, 260, 110}, 999, kPaper, kLine, kSoft, 1},
    {"translucent card", {40, 30, 300, 220}, 16, kPaper.with_alpha(0.7f), kLine, kSoft, 1, true},
    {"translucent, no shadow, thick border", {41.5f, 31.5f, 298, 218}, 14,
     Color::from_hex(0x3060C0).with_alpha(0.55f), {Color::from_hex(0x202020).with_alpha(0.8f), 2.5f, {}}, {}, 1},
    {"border wider than the corners", {40, 30, 300, 220}, 4, kPaper, {Color::from_hex(0x806040), 6, {}}, kSoft, 1},
    {"hard shadow", {40.7f, 30.2f, 300, 220}, 10, kPaper, kLine, kHard, 1},
    {"side panel running off the window", {-8, -4, 170, 340}, 10, kPaper, kLine, kPanel, 1},
    {"partly off the window at 2", {-30.5f, 120.25f, 150, 120}, 12, kInk, kLine, kDark, 2},
    {"inside a clip that cuts it", {40, 30, 300, 220}, 16, kPaper, kLine, kSoft, 1, true, true},
    {"under a translation", {20, 10, 300, 220}, 16, kPaper, kLine, kSoft, 1.5f, false, false, {7.3f, 3.55f}},
    {"tall and narrow", {150.5f, 10.25f, 70, 280}, 9, kInk, kLine, kSoft, 1.5f},
    {"a gradient", {40, 30, 300, 220}, 16, kPaper, kLine, kSoft, 1, false, false, {0, 0}, true},
};

// The card over stripes, or over other stripes (`other`).
DrawList scene(const CardCase& c, bool other = false) {
  DrawList list;
  // Sixteen stripes, 11 high and 20 apart, with the white ground showing between them. For `other`
  // they sit 7 lower, so the first covers 7 to 18 instead of 0 to 11. A kept card that had taken
  // some of the first background with it, under its shadow, its corners or a translucent fill,
  // would then differ from a fresh one.
  for (int i = 0; i < 16; ++i)
    list.fill_quad(Rect(0, float(i) * 20 + (other ? 7 : 0), kWindow.width, 11),
                   Background(Color::from_hex(i % 3 == 0 ? 0x3060C0 : i % 3 == 1 ? 0xC06030 : 0x40A060)));
  // Drawn before the clip is pushed, so the scrim covers the whole window and also lies beneath
  // the card's shadow.
  if (c.wash) list.fill_quad(Rect(0, 0, kWindow.width, kWindow.height), Background(Color::black.with_alpha(0.35f)));
  // The clip spans 60.5 to 310.5 across and 45 to 195 down, so it cuts the dialog-sized card (40
  // to 340, 30 to 250) on all four sides. Pushed before the translation, it would not move along
  // with a card that has one.
  if (c.clipped) list.push_clip(Rect(60.5f, 45, 250, 150));
  if (c.moved.x != 0 || c.moved.y != 0) {
    list.push(op::PushTransform{});
    list.push(op::Translate{c.moved});
  }
  Background bg(c.card);
  // The solid colour set above is replaced by two stops, from paper to ink. This is the case that
  // must go round the kept cards and still look right.
  if (c.gradient) {
    bg.kind = Background::Kind::Gradient;
    bg.gradient.angle_radians = 0.5f;
    bg.gradient.stops = {{0, kPaper}, {1, kInk}};
  }
  // A copy, because the case is const and the corner radius is kept apart from the border in the
  // table.
  Border border = c.border;
  border.radius = c.radius;
  // Fill, border and shadow go in as one quad: that single operation is the card whose pixels may
  // be kept.
  list.fill_quad(c.bounds, bg, border, c.shadow);
  // Something drawn on the card afterwards.
  list.fill_quad(Rect(c.bounds.x + 20, c.bounds.y + 20, 40, 12), Background(Color::from_hex(0xD04040)));
  // Undone in the reverse of the order they were pushed, the transform first and then the clip,
  // under the same conditions as above.
  if (c.moved.x != 0 || c.moved.y != 0) list.push(op::PopTransform{});
  if (c.clipped) list.pop_clip();
  return list;
}

// Gives an empty string for equal snapshots, so a test can compare with "" and a failure prints
// how many pixels differ and where the first one is. The sizes are compared first because the loop
// indexes both pictures with the width and height of `a`.
std::string first_difference(const Snapshot& a, const Snapshot& b) {
  if (a.width != b.width || a.height != b.height) return "sizes differ";
  std::size_t count = 0;
  std::string first;
  for (std::uint32_t y = 0; y < a.height; ++y)
    for (std::uint32_t x = 0; x < a.width; ++x) {
      const std::size_t i = (std::size_t(y) * a.width + x) * 4;
      if (std::equal(&a.rgba[i], &a.rgba[i] + 4, &b.rgba[i])) continue;
      // The count is read before it is raised, so the place is noted just for the first differing
      // pixel in reading order.
      if (count++ == 0) first = "first at " + std::to_string(x) + "," + std::to_string(y);
    }
  return count ? std::to_string(count) + " pixels differ, " + first : std::string();
}

TEST(KeptCards, ACardPaintedAgainComesOutAsPaintedAfresh) {
  for (const CardCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const DrawList list = scene(c);
    const DrawList moved_under = scene(c, true);
    // The reference frames are painted with direct painting off. The call returns the previous
    // setting, which is put back once the frames are done.
    const bool was = set_direct_paint(false);
    const Snapshot fresh = render_list(list, kWindow, Color::white, c.scale);
    const Snapshot fresh_other = render_list(moved_under, kWindow, Color::white, c.scale);
    set_direct_paint(true);
    // Read after the reference frames and before the first direct one, so the difference taken
    // later belongs to this case alone.
    const std::uint64_t kept_before = painted_kept_cards();
    // Once as seen for the first time, then kept, then from what was kept;
    // then over something else beneath it, and again over the first.
    std::vector<Snapshot> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(render_list(list, kWindow, Color::white, c.scale));
    // The same card over moved stripes. What was kept from the frames before must now blend with a
    // background it has not met.
    const Snapshot other = render_list(moved_under, kWindow, Color::white, c.scale);
    const Snapshot back = render_list(list, kWindow, Color::white, c.scale);
    // Put back before any check runs, so a failing case does not leave its setting to the tests
    // after it.
    set_direct_paint(was);
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(first_difference(fresh, frames[i]), "") << "frame " << i;
    EXPECT_EQ(first_difference(fresh_other, other), "") << "over other stripes";
    EXPECT_EQ(first_difference(fresh, back), "") << "over the first stripes again";
    // The card is one the kept cards take (all but the gradient), from the
    // second frame on (from the first where an earlier case kept it).
    if (c.gradient) {
      // The gradient card went through the same comparisons above; here it must not have been
      // counted as a kept card at all.
      EXPECT_EQ(painted_kept_cards() - kept_before, 0u);
    } else {
      // Five direct frames were painted: three, one over the other stripes and one back. The first
      // may be the card's first sight, which leaves at least four drawn from the kept card. The
      // count can reach five when an earlier case had already kept the same card, so this is a
      // lower bound.
      EXPECT_GE(painted_kept_cards() - kept_before, 4u);
    }
  }
}

}  // namespace

namespace {

// A stroke painted again at the same place is drawn from its kept pixels:
// every frame must come out as Qt strokes it, byte for byte.
struct StrokeCase {
  // Filled by position like the cards' table. Here the expected treatment, `kept`, is part of the
  // row: a row that sets a later field has to spell it out too.
  const char* name;
  Path path;
  Stroke stroke;
  float scale = 1;
  bool kept = true;       // one the kept strokes take
  bool clipped = false;   // inside a clip that cuts it
  Vector moved{0, 0};     // under a translation
  bool twice = false;     // and again 37.5 units to the right
};

// Leaves the dash pattern as the stroke's default, which gives a solid line; the dashed case adds
// its pattern afterwards.
Stroke pen(Color c, float width, LineJoin join = LineJoin::Miter, LineCap cap = LineCap::Butt) {
  Stroke s;
  s.color = c;
  s.width = width;
  s.join = join;
  s.cap = cap;
  return s;
}

// The first point starts the path and the others draw lines from it. With `closed`, the last point
// is joined back to the first, so the stroke has a corner there instead of two caps.
Path polyline(std::initializer_list<Point> points, bool closed = false) {
  Path p;
  bool first = true;
  for (const Point& at : points) {
    if (first) p.move_to(at);
    else p.line_to(at);
    first = false;
  }
  if (closed) p.close();
  return p;
}

const Color kGold{1.0f, 0.84f, 0.2f, 1.0f};

// A function and not a table, since several of the paths have to be built step by step before a
// row can hold them.
std::vector<StrokeCase> stroke_cases() {
  Path curve;
  curve.move_to({40, 200}).bezier_to({90, 60}, {200, 250}, {330, 90});
  // Starts 80 units left of the window and is drawn with the clip on, so it passes through the
  // clip's sides instead of lying inside it.
  Path crossing;
  crossing.move_to({-80, 150}).bezier_to({50, 40}, {150, 260}, {380, 120});
  // Runs from x = -140 to x = 520 across a window 400 wide, so it leaves the window on both sides
  // while its middle points stay within it.
  Path journey = polyline({{-140, 300}, {-20, 120.5f}, {90, 100}, {180, 70}, {260, 90}, {520, 20}});
  Path dashed_box = Path::make_rectangle({60, 40}, {120, 90});
  Stroke dashed = pen(kInk, 2);
  dashed.dash = {6, 4};
  // The rows pair strokes that may be kept with similar ones that may not. The frame in the clip
  // that holds it reaches from 75.3 to 152.4 and from 58.7 to 109.1, within the clip's 60.5 to
  // 210.5 and 45 to 125 even with the pen's width. The one that is cut reaches from 52.3 to 229.4
  // and is left to Qt. A pen 1 wide at scale 1 is the hairline; the kept rows have pens of 2 or
  // more.
  return {
      {"a face frame", Path::make_rectangle({52.3f, 41.7f}, {77.1f, 100.4f}), pen(kGold, 2)},
      {"a face frame at 1.5", Path::make_rectangle({52.3f, 41.7f}, {77.1f, 100.4f}), pen(kGold, 2), 1.5f},
      {"a face frame at 2", Path::make_rectangle({20.25f, 30.5f}, {90, 60.3f}), pen(kGold, 2), 2},
      {"translucent and wide", Path::make_rectangle({40.5f, 30.5f}, {200, 150}), pen(kInk.with_alpha(0.45f), 5.5f)},
      {"rounded corners", Path().rounded_rectangle({30.7f, 25.2f}, {180, 120}, Radius(14)), pen(kGold, 3)},
      {"round joins and caps", polyline({{30, 250}, {120, 60}, {210, 250}, {300, 70}}), pen(kInk, 4, LineJoin::Round, LineCap::Round)},
      {"a sharp miter", polyline({{40, 280}, {200, 30.5f}, {220, 280}}), pen(kGold, 6)},
      {"a closed triangle, bevelled", polyline({{60, 60}, {330, 90}, {120, 280}}, true), pen(kInk, 3, LineJoin::Bevel)},
      {"a curve", curve, pen(kGold.with_alpha(0.8f), 2.5f), 1.5f},
      {"inside a clip that cuts it, left to Qt", Path::make_rectangle({52.3f, 41.7f}, {177.1f, 100.4f}), pen(kGold, 2), 1,
       false, true},
      {"inside a clip that holds it", Path::make_rectangle({75.3f, 58.7f}, {77.1f, 50.4f}), pen(kGold, 2), 1, true, true},
      {"under a translation, twice", Path::make_rectangle({10.3f, 21.7f}, {77.1f, 100.4f}), pen(kGold, 2), 1.5f, true,
       false, {7.3f, 3.55f}, true},
      {"a curve crossing a clip, left to Qt", crossing, pen(kInk, 2.5f), 1, false, true},
      {"a line crossing the window's edges, left to Qt", journey, pen(Color::from_hex(0x3060C0), 2), 1.5f, false},
      {"partly off the window, left to Qt", Path::make_rectangle({-20.5f, 250.25f}, {150, 120}), pen(kInk, 2), 2, false},
      {"a hairline, left to Qt", Path::make_rectangle({52.3f, 41.7f}, {77.1f, 100.4f}), pen(kGold, 1), 1, false},
      {"dashed, left to Qt", dashed_box, dashed, 1, false},
  };
}

// Built like the cards' scene, with one difference in the background: every second stripe is
// translucent. `other` again moves the stripes 7 down and leaves the stroke where it is.
DrawList stroke_scene(const StrokeCase& c, bool other = false) {
  DrawList list;
  for (int i = 0; i < 16; ++i)
    list.fill_quad(Rect(0, float(i) * 20 + (other ? 7 : 0), kWindow.width, 11),
                   Background(Color::from_hex(i % 3 == 0 ? 0x3060C0 : i % 3 == 1 ? 0xC06030 : 0x40A060).with_alpha(
                       i % 2 ? 1.0f : 0.6f)));
  if (c.clipped) list.push_clip(Rect(60.5f, 45, 150, 80));
  if (c.moved.x != 0 || c.moved.y != 0) {
    list.push(op::PushTransform{});
    list.push(op::Translate{c.moved});
  }
  list.push(op::StrokePath{c.path, c.stroke});
  if (c.twice) {
    // Nested in the outer transform, so the offsets add up: 7.3 + 37.5 = 44.8 units. At 1.5 the
    // step between the two strokes is 56.25 device pixels, so the second falls on the pixel grid a
    // quarter of a pixel differently from the first.
    list.push(op::PushTransform{});
    list.push(op::Translate{{37.5f, 0}});
    list.push(op::StrokePath{c.path, c.stroke});
    list.push(op::PopTransform{});
  }
  if (c.moved.x != 0 || c.moved.y != 0) list.push(op::PopTransform{});
  if (c.clipped) list.pop_clip();
  // Something drawn over it afterwards.
  list.fill_quad(Rect(50, 50, 40, 12), Background(Color::from_hex(0xD04040).with_alpha(0.5f)));
  return list;
}

TEST(KeptStrokes, AStrokePaintedAgainComesOutAsQtStrokesIt) {
  for (const StrokeCase& c : stroke_cases()) {
    SCOPED_TRACE(c.name);
    const DrawList list = stroke_scene(c);
    const DrawList moved_under = stroke_scene(c, true);
    // As for the cards, the frames Qt strokes itself are the reference, and the counter is read
    // after them.
    const bool was = set_direct_paint(false);
    const Snapshot fresh = render_list(list, kWindow, Color::white, c.scale);
    const Snapshot fresh_other = render_list(moved_under, kWindow, Color::white, c.scale);
    set_direct_paint(true);
    const std::uint64_t kept_before = painted_kept_strokes();
    std::vector<Snapshot> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(render_list(list, kWindow, Color::white, c.scale));
    const Snapshot other = render_list(moved_under, kWindow, Color::white, c.scale);
    set_direct_paint(was);
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(first_difference(fresh, frames[i]), "") << "frame " << i;
    // no
    EXPECT_EQ(first_difference(fresh_other, other), "") << "over other stripes";
    // Kept from the second frame on (the first where an earlier case kept it).
    if (c.kept) {
      // Four direct frames are painted, three and one over the other stripes, and the first may be
      // the stroke's first sight: at least three are left. The row drawn twice a frame has two
      // strokes in each, hence six.
      EXPECT_GE(painted_kept_strokes() - kept_before, c.twice ? 6u : 3u);
    } else {
      // A stroke left to Qt must not be counted, even though the pixels were already found equal.
      // Without this a stroke could be kept against the rules of the table and go unnoticed.
      EXPECT_EQ(painted_kept_strokes() - kept_before, 0u);
    }
  }
}

// A picture drawn at its device size: an opaque one is copied, anything
// the copy would change (a transparent pixel, opacity, round corners) is
// blended as before, and every frame comes out as Qt draws it.
struct PictureCase {
  // One row stands for one reason to copy or to blend. `copied` is the expected choice; the pixels
  // must match Qt's in both cases.
  const char* name;
  Rect bounds;
  std::uint8_t alpha_at_corner = 255;  // the top left pixel's alpha
  float opacity = 1;
  Radius radius;
  float scale = 1;
  bool copied = true;
  bool clipped = false;
};

// The first rows may be copied, also at a fractional place and under a clip. Each of the others
// changes one thing about the opaque photo that rules the copy out.
const PictureCase kPictures[] = {
    {"an opaque photo", {40, 30, 300, 200}, 255, 1, {}},
    {"an opaque photo at a fraction, at 1.5", {40.3f, 30.6f, 200.2f, 150.7f}, 255, 1, {}, 1.5f},
    {"an opaque photo in a clip", {40, 30, 300, 200}, 255, 1, {}, 1, true, true},
    {"one transparent pixel", {40, 30, 300, 200}, 0, 1, {}, 1, false},
    {"one translucent pixel", {40, 30, 300, 200}, 128, 1, {}, 1, false},
    {"faded", {40, 30, 300, 200}, 255, 0.6f, {}, 1, false},
    {"round corners", {40, 30, 300, 200}, 255, 1, Radius(12), 1, false},
};

// A picture of `bounds`' device size (so that it is drawn unscaled), in shades.
ImageHandle picture_for(const PictureCase& c) {
  // Rounded to whole device pixels: 200.2 * 1.5 = 300.3 gives 300 and 150.7 * 1.5 = 226.05 gives
  // 226. A picture of another size would have to be scaled and would no longer test the copy.
  const auto w = std::uint32_t(std::lround(c.bounds.width * c.scale));
  const auto h = std::uint32_t(std::lround(c.bounds.height * c.scale));
  std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4, 255);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
      // The shades wrap at 256 (along the top row, x = 36 gives 252 and x = 37 gives 3), so
      // neighbouring pixels differ clearly and a picture placed one pixel off would be caught.
      p[0] = std::uint8_t(x * 7 + y);
      p[1] = std::uint8_t(y * 3);
      p[2] = std::uint8_t(x ^ y);
    }
  // Byte 3 is the alpha of the top left pixel; the rest keep the 255 they were filled with. One
  // pixel among 300 * 200 = 60,000 is thus enough to decide against the copy.
  rgba[3] = c.alpha_at_corner;
  return ImageHandle::from_rgba(w, h, std::move(rgba));
}

TEST(OpaquePictures, APictureIsCopiedOnlyWhereThatGivesTheSamePixels) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.name);
    const ImageHandle picture = picture_for(c);
    DrawList list;
    for (int i = 0; i < 16; ++i)
      list.fill_quad(Rect(0, float(i) * 20, kWindow.width, 11), Background(Color::from_hex(i % 2 ? 0x3060C0 : 0xC06030)));
    // Lies wholly inside the picture and starts at 60.5, half a pixel in at scale 1. The picture
    // is still expected to be copied.
    if (c.clipped) list.push_clip(Rect(60.5f, 45, 150, 80));
    list.push(op::Image{picture, c.bounds, c.radius, c.opacity});
    if (c.clipped) list.pop_clip();
    list.fill_quad(Rect(50, 50, 40, 12), Background(Color::from_hex(0xD04040).with_alpha(0.5f)));
    const bool was = set_direct_paint(false);
    const Snapshot fresh = render_list(list, kWindow, Color::white, c.scale);
    set_direct_paint(true);
    const std::uint64_t copied_before = painted_opaque_images();
    const Snapshot first = render_list(list, kWindow, Color::white, c.scale);
    const Snapshot again = render_list(list, kWindow, Color::white, c.scale);
    set_direct_paint(was);
    EXPECT_EQ(first_difference(fresh, first), "");
    EXPECT_EQ(first_difference(fresh, again), "");
    // Both direct frames count, the first included: unlike a card or a stroke, an opaque picture
    // need not have been seen before. Zero for the rest shows that they were blended.
    EXPECT_EQ(painted_opaque_images() - copied_before, c.copied ? 2u : 0u);
  }
}

}  // namespace
