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

constexpr Size kWindow{400, 320};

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

const Color kPaper = Color::from_hex(0xFFFDF8);
const Color kInk = Color::from_hex(0x2A2622);
const Border kLine{Color::from_hex(0x806040), 1, {}};
const Shadow kSoft{Color::rgb8(0x3E, 0x30, 0x20, 0.20f), {0, 6}, 24};
const Shadow kDark{Color::black.with_alpha(0.60f), {0, 6}, 24};
const Shadow kHard{Color::black.with_alpha(0.5f), {3, 4}, 0};
const Shadow kPanel{Color::black.with_alpha(0.18f), {2, 0}, 3};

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
  for (int i = 0; i < 16; ++i)
    list.fill_quad(Rect(0, float(i) * 20 + (other ? 7 : 0), kWindow.width, 11),
                   Background(Color::from_hex(i % 3 == 0 ? 0x3060C0 : i % 3 == 1 ? 0xC06030 : 0x40A060)));
  if (c.wash) list.fill_quad(Rect(0, 0, kWindow.width, kWindow.height), Background(Color::black.with_alpha(0.35f)));
  if (c.clipped) list.push_clip(Rect(60.5f, 45, 250, 150));
  if (c.moved.x != 0 || c.moved.y != 0) {
    list.push(op::PushTransform{});
    list.push(op::Translate{c.moved});
  }
  Background bg(c.card);
  if (c.gradient) {
    bg.kind = Background::Kind::Gradient;
    bg.gradient.angle_radians = 0.5f;
    bg.gradient.stops = {{0, kPaper}, {1, kInk}};
  }
  Border border = c.border;
  border.radius = c.radius;
  list.fill_quad(c.bounds, bg, border, c.shadow);
  // Something drawn on the card afterwards.
  list.fill_quad(Rect(c.bounds.x + 20, c.bounds.y + 20, 40, 12), Background(Color::from_hex(0xD04040)));
  if (c.moved.x != 0 || c.moved.y != 0) list.push(op::PopTransform{});
  if (c.clipped) list.pop_clip();
  return list;
}

std::string first_difference(const Snapshot& a, const Snapshot& b) {
  if (a.width != b.width || a.height != b.height) return "sizes differ";
  std::size_t count = 0;
  std::string first;
  for (std::uint32_t y = 0; y < a.height; ++y)
    for (std::uint32_t x = 0; x < a.width; ++x) {
      const std::size_t i = (std::size_t(y) * a.width + x) * 4;
      if (std::equal(&a.rgba[i], &a.rgba[i] + 4, &b.rgba[i])) continue;
      if (count++ == 0) first = "first at " + std::to_string(x) + "," + std::to_string(y);
    }
  return count ? std::to_string(count) + " pixels differ, " + first : std::string();
}

TEST(KeptCards, ACardPaintedAgainComesOutAsPaintedAfresh) {
  for (const CardCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const DrawList list = scene(c);
    const DrawList moved_under = scene(c, true);
    const bool was = set_direct_paint(false);
    const Snapshot fresh = render_list(list, kWindow, Color::white, c.scale);
    const Snapshot fresh_other = render_list(moved_under, kWindow, Color::white, c.scale);
    set_direct_paint(true);
    const std::uint64_t kept_before = painted_kept_cards();
    // Once as seen for the first time, then kept, then from what was kept;
    // then over something else beneath it, and again over the first.
    std::vector<Snapshot> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(render_list(list, kWindow, Color::white, c.scale));
    const Snapshot other = render_list(moved_under, kWindow, Color::white, c.scale);
    const Snapshot back = render_list(list, kWindow, Color::white, c.scale);
    set_direct_paint(was);
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(first_difference(fresh, frames[i]), "") << "frame " << i;
    EXPECT_EQ(first_difference(fresh_other, other), "") << "over other stripes";
    EXPECT_EQ(first_difference(fresh, back), "") << "over the first stripes again";
    // The card is one the kept cards take (all but the gradient), from the
    // second frame on (from the first where an earlier case kept it).
    if (c.gradient) EXPECT_EQ(painted_kept_cards() - kept_before, 0u);
    else EXPECT_GE(painted_kept_cards() - kept_before, 4u);
  }
}

}  // namespace
