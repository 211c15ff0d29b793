// The film card, hint pill, date pill and distance layouts: pure arithmetic
// on sizes, checked against hand-worked frames.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "dates/custom.hpp"
#include "gui/app/profile.hpp"
#include "gui/views/map/render/card.hpp"
#include "product_profile.hpp"

namespace corvane::ui {
namespace {

// Runs the card, pill and digit layouts on fixed sizes and compares them with numbers worked out
// by hand. The card tests follow the stages in turn: map_card_regions turns a frame into a safe
// area and a text area, fit_map_card_text picks the sizes for a width, and
// layout_map_card_at_scale or layout_map_card places the card in those regions. The hint pill
// starts from the safe frame instead. The last test decodes the product's logo and checks that its
// handle is shared.
MapCardContent card_layout_content(std::string title, std::vector<std::string> lines = {}) {
  MapCardContent c;
  c.title = std::move(title);
  c.lines = std::move(lines);
  return c;
}

// Allows 0.01 px, since the expected values are rounded decimals while the layout works in float.
// The label tells the rows of a table apart when a check inside a loop fails.
void expect_rect(const tk::Rect& r, float x, float y, float w, float h, const char* what) {
  EXPECT_NEAR(r.x, x, 0.01) << what;
  EXPECT_NEAR(r.y, y, 0.01) << what;
  EXPECT_NEAR(r.width, w, 0.01) << what;
  EXPECT_NEAR(r.height, h, 0.01) << what;
}

// A wide frame keeps 5 % free on each side: 1920 × 0.05 = 96 and 1080 × 0.05 = 54. The upright one
// keeps 15 % at the sides, 12 % at the top and 25 % at the bottom, which leaves 1920 × 0.63 =
// 1209.6. The date takes 49.2 off the top of the text area and the pinned flag 36.9, and the two
// add up; the safe area does not move. A negative width counts as 0.
TEST(MapCardLayout, RegionsInBothFrames) {
  struct Case {
    float w, h;
    bool date, pinned;
    // Measured from the frame's bottom edge, not from the safe area: with 100 the text area ends
    // at 1080 − 100 = 980, and 980 − 54 = 926. The lower margin is absorbed, not added.
    float reserve;
    tk::Rect safe, text;
  } cases[] = {
      {1920, 1080, false, false, 0, {96, 54, 1728, 972}, {96, 54, 1728, 972}},
      {1920, 1080, true, false, 0, {96, 54, 1728, 972}, {96, 103.2f, 1728, 922.8f}},
      {1920, 1080, true, true, 0, {96, 54, 1728, 972}, {96, 140.1f, 1728, 885.9f}},
      {1920, 1080, false, true, 0, {96, 54, 1728, 972}, {96, 90.9f, 1728, 935.1f}},
      {1920, 1080, false, false, 100, {96, 54, 1728, 972}, {96, 54, 1728, 926}},
      {1080, 1920, false, false, 0, {162, 230.4f, 756, 1209.6f}, {162, 230.4f, 756, 1209.6f}},
      {1080, 1920, true, false, 0, {162, 230.4f, 756, 1209.6f}, {162, 279.6f, 756, 1160.4f}},
      {-5, 100, false, false, 0, {0, 5, 0, 90}, {0, 5, 0, 90}},
  };
  for (const Case& c : cases) {
    const MapCardRegions r = map_card_regions(c.w, c.h, 100, c.date, c.pinned, c.reserve);
    const std::string at = fmt::format("{}x{} date {} pinned {} reserve {}", c.w, c.h, c.date, c.pinned, c.reserve);
    expect_rect(r.safe_area, c.safe.x, c.safe.y, c.safe.width, c.safe.height, at.c_str());
    expect_rect(r.text_area, c.text.x, c.text.y, c.text.width, c.text.height, at.c_str());
  }
}

// A line's width is estimated as 0.55 × size × characters, and the size is capped at the nominal
// 40. "Ann Bee Christopherson" would need 22 × 0.55 × 40 = 484 px of the 300, so it is split; the
// longer half has 14 characters, which gives 300 / 7.7 = 38.96.
TEST(MapCardLayout, TitleSplitTable) {
  struct Case {
    const char* title;
    float width;
    bool allow;
    std::vector<std::string> lines;
    // Counted in characters, not bytes: the em space is one, so the unsplit text in the last row
    // has 2 + 3 + 2 = 7.
    float size;
  } cases[] = {
      // One word is never split.
      {"Supercalifragilisticexpialidocious", 300, true, {"Supercalifragilisticexpialidocious"}, 300 / (0.55f * 34)},
      // Two words that fit at the nominal size stay on one line.
      {"Ann Bee", 300, true, {"Ann Bee"}, 40},
      // The split whose longer half is shortest: after the second word.
      {"Ann Bee Christopherson", 300, true, {"Ann Bee", "Christopherson"}, 300 / (0.55f * 14)},
      {"Ann Bee Christopherson", 300, false, {"Ann Bee Christopherson"}, 300 / (0.55f * 22)},
      // Equal longer halves: the earlier split wins.
      {"Ab Cd Ef", 100, true, {"Ab", "Cd Ef"}, 100 / (0.55f * 5)},
      // White space of any kind splits, and the lines are joined by single spaces.
      {"Ab\u2003  Cd", 10, true, {"Ab", "Cd"}, 10 / (0.55f * 2)},
      {"Ab\u2003  Cd", 10, false, {"Ab\u2003  Cd"}, 10 / (0.55f * 7)},
  };
  for (const Case& c : cases) {
    const MapCardTextFit fit = fit_map_card_text(card_layout_content(c.title), 40, 18, c.width, c.allow);
    EXPECT_EQ(fit.title_lines, c.lines) << c.title;
    EXPECT_NEAR(fit.title_size, c.size, 0.001) << c.title;
  }
}

// Each group has its own limit. A call line that needs less than 8 px is hidden, and the legacy
// lines share the size their longest one allows. Plain lines that need less than 8 px still get
// their size from fit_map_card_text; it is layout_map_card_at_scale that then returns nothing.
TEST(MapCardLayout, LineGroupsShrinkAndHide) {
  MapCardContent c = card_layout_content("Ann", {"short"});
  c.call_line = std::string(80, 'x');                // 300 / 44 < 8
  c.legacy_lines = {"2 children", std::string(30, 'y')};  // 300 / 16.5 = 18.2, capped at 18
  MapCardTextFit fit = fit_map_card_text(c, 40, 18, 300, true);
  EXPECT_FLOAT_EQ(fit.line_size, 18);
  EXPECT_FALSE(fit.call_line_shown);
  EXPECT_TRUE(fit.legacy_lines_shown);
  EXPECT_FLOAT_EQ(fit.legacy_line_size, 18);
  // A long line below 8 px: the card is not laid out.
  c.lines = {std::string(100, 'z')};
  fit = fit_map_card_text(c, 40, 18, 300, true);
  EXPECT_NEAR(fit.line_size, 300 / 55.0f, 0.001);
  // The safe area is 400 × 0.9 = 360 wide, and side paddings of 32 leave 296, so 100 characters
  // get 296 / 55 = 5.4 px, again below 8.
  const MapCardRegions narrow = map_card_regions(400, 300, 100, false, false, 0);
  EXPECT_FALSE(layout_map_card_at_scale(narrow, c, 100));
  // The lines follow a shrunken title, but not below 8 by that rule.
  fit = fit_map_card_text(card_layout_content(std::string(60, 't'), {"a"}), 40, 18, 300, true);
  // The title shrinks to 300 / (0.55 × 60) = 9.09. In proportion the line would be 9.09 × 18 / 40
  // = 4.09, so the floor of 8 applies, although its one letter would fit at 18.
  EXPECT_NEAR(fit.line_size, std::max(8.0f, fit.title_size * 18 / 40), 0.001);
}

TEST(MapCardLayout, TitleCardWithAndWithoutPicture) {
  const MapCardRegions wide = map_card_regions(1920, 1080, 100, false, false, 0);
  MapCardContent c = card_layout_content("Anna Kowalska", {"1850 \u2013 1920"});
  auto plain = layout_map_card_at_scale(wide, c, 100);
  ASSERT_TRUE(plain);
  // The title is the widest text: 13 × 0.55 × 40 = 286, and two sides of 32 make 350. The card is
  // centred: (1920 − 350) / 2 = 785 and (1080 − 110) / 2 = 485.
  expect_rect(plain->card, 785, 485, 350, 110, "text only");
  EXPECT_FALSE(plain->has_picture);
  EXPECT_FLOAT_EQ(plain->side_padding, 32);
  EXPECT_FLOAT_EQ(plain->top_padding, 22);
  EXPECT_FLOAT_EQ(plain->corner_radius, 14);

  c.picture = MapCardPicture{Portrait{}};
  auto portrait = layout_map_card_at_scale(wide, c, 100);
  ASSERT_TRUE(portrait);
  EXPECT_TRUE(portrait->has_picture);
  // The picture adds 234 to the height: its own 220 and a gap of 14. The card's middle is now at
  // 333 + 172 = 505, above the frame's middle at 540, so this card is not centred like the
  // text-only one.
  expect_rect(portrait->card, 785, 333, 350, 344, "with portrait");
  // Centred across the card, 785 + (350 − 220) / 2 = 850, and one top padding below its edge, 333
  // + 22 = 355.
  expect_rect(portrait->picture, 850, 355, 220, 220, "portrait slot");
  EXPECT_FALSE(portrait->shows_question_mark);

  c.picture = MapCardPicture{MapCardRiddle{}};
  auto riddle = layout_map_card_at_scale(wide, c, 100);
  ASSERT_TRUE(riddle);
  EXPECT_TRUE(riddle->shows_question_mark);
  EXPECT_FLOAT_EQ(riddle->question_mark_size, 132);
  // A mask image hides the question mark.
  c.picture = MapCardPicture{MapCardRiddle{tk::ImageHandle::from_rgba(1, 1, {0, 0, 0, 255}), RiddleMaskShape::Shadow}};
  EXPECT_FALSE(layout_map_card_at_scale(wide, c, 100)->shows_question_mark);
  // No room for a 48-px picture: the riddle is a text-only card.
  c.picture = MapCardPicture{MapCardRiddle{}};
  const MapCardRegions low = map_card_regions(1920, 200, 100, false, false, 0);
  auto text_only = layout_map_card_at_scale(low, c, 100);
  ASSERT_TRUE(text_only);
  EXPECT_FALSE(text_only->has_picture);
  EXPECT_FALSE(text_only->shows_question_mark);
}

// The safe area is 380 × 0.9 = 342 high and the date leaves 342 − 49.2 = 292.8 for the card, too
// little for all of it. The legacy lines go first, then the call line, and plain lines are cut
// only when both are gone.
TEST(MapCardLayout, ShortFrameDropsLegacyThenCallThenLines) {
  const MapCardRegions r = map_card_regions(800, 380, 100, true, false, 0);
  MapCardContent c = card_layout_content("Anna Kowalska", {"line one..", "line two..", "line three", "line four."});
  c.picture = MapCardPicture{Portrait{}};
  c.call_line = "Who was she?";
  c.legacy_lines = {"2 children", "3 grandchildren"};
  auto out = layout_map_card_at_scale(r, c, 100);
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->has_picture);
  // Two of four, although the next case shows three of three: the count does not simply grow with
  // the number of lines.
  EXPECT_EQ(out->lines_shown, 2u);
  EXPECT_FALSE(out->call_line_shown);
  EXPECT_EQ(out->legacy_lines_shown, 0u);
  // Three lines: the legacy lines, then the call line go; the lines stay.
  c.lines.resize(3);
  out = layout_map_card_at_scale(r, c, 100);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->lines_shown, 3u);
  EXPECT_EQ(out->legacy_lines_shown, 0u);
  EXPECT_FALSE(out->call_line_shown);
  // Two lines: only the legacy lines go.
  c.lines.resize(2);
  out = layout_map_card_at_scale(r, c, 100);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->lines_shown, 2u);
  EXPECT_EQ(out->legacy_lines_shown, 0u);
  EXPECT_TRUE(out->call_line_shown);
}

// The card is laid out at a fixed step, and a request between two steps goes down: 175 gives 150 %
// (60 / 40), 120 gives 100 %.
TEST(MapCardLayout, ScaleSteps) {
  const MapCardContent c = card_layout_content("Anna Kowalska", {"1850 \u2013 1920"});
  struct Case {
    float w, h;
    std::uint16_t requested;
    float nominal_title;
  } cases[] = {
      {1920, 1080, 175, 60}, {1920, 1080, 120, 40}, {1920, 1080, 300, 120}, {1920, 1080, 100, 40},
      {1920, 150, 175, 40},  // 150 % does not fit this low frame
  };
  for (const Case& k : cases) {
    // The low frame has a safe height of 150 × 0.9 = 135. This content takes 110 at 100 %, as in
    // the title card test, and would take about 165 at 150 %, so the lower step is used.
    const auto out = layout_map_card(map_card_regions(k.w, k.h, k.requested, false, false, 0), c, k.requested);
    ASSERT_TRUE(out) << k.requested;
    EXPECT_FLOAT_EQ(out->nominal_title_size, k.nominal_title) << k.w << "x" << k.h << " at " << k.requested;
  }
}

TEST(MapCardLayout, HintPillTable) {
  const tk::Rect wide = card_safe_frame(1920, 1080);
  const HintCounterLayout base = layout_hint_counter(wide, {1920, 1080}, "Hint 1/3", 0, 100, 0, std::nullopt);
  ASSERT_TRUE(base.shown);
  EXPECT_FLOAT_EQ(base.height, 23.4f);
  EXPECT_FLOAT_EQ(base.text_size, 13);
  // The pill hangs above the band, whose top is at 776.25, with a gap of 4: 776.25 − 4 − 23.4 =
  // 748.85.
  EXPECT_NEAR(base.y, 776.25f - 4 - 23.4f, 0.001);
  // 15.6 is the padding of both sides. The text's own width is not fixed to a number, so x is
  // checked against the width that came back.
  const float text_width = base.width - 15.6f;
  EXPECT_GT(text_width, 0);
  EXPECT_NEAR(base.x, 960 - base.width / 2, 0.001);
  EXPECT_FLOAT_EQ(layout_hint_counter(wide, {1920, 1080}, "Hint 1/3", 0, 300, 0, std::nullopt).text_size, 39);
  // A legend reserve pushes the band and the pill up.
  const HintCounterLayout legend = layout_hint_counter(wide, {1920, 1080}, "Hint 1/3", 300, 100, 0, std::nullopt);
  ASSERT_TRUE(legend.shown);
  EXPECT_NEAR(legend.y, 708.5f - 4 - 23.4f, 0.001);
  // A caption block's top above the band is the upper limit.
  const HintCounterLayout limited = layout_hint_counter(wide, {1920, 1080}, "Hint 1/3", 0, 100, 0, 500.0f);
  ASSERT_TRUE(limited.shown);
  EXPECT_NEAR(limited.y, 500 - 4 - 23.4f, 0.001);
  // Too wide for the safe area.
  EXPECT_FALSE(layout_hint_counter(card_safe_frame(400, 300), {400, 300}, std::string(80, 'W'), 0, 300, 0,
                                   std::nullopt)
                   .shown);
  // Too short: pushed down to the safe top, it would overlap the band.
  EXPECT_FALSE(layout_hint_counter(card_safe_frame(1920, 80), {1920, 80}, "Hint 1/3", 0, 100, 0, std::nullopt).shown);
}

TEST(MapCardLayout, DatePillTemplateAndTops) {
  // Clears a custom calendar that an earlier test in the same process may have left set.
  set_custom_calendar(std::nullopt);
  const std::string numeric = date_pill_template(nullptr);
  EXPECT_EQ(numeric, "8888  \xc2\xb7  08  \xc2\xb7  28");
  // Bytes, not characters: the text has 18 characters, and each of the two middle dots takes two
  // bytes in UTF-8.
  EXPECT_EQ(numeric.size(), 20u);
  CustomCalendar three;
  three.month = {{"Ab", 30}, {"Cdef", 30}, {"Ghij", 30}};
  EXPECT_EQ(date_pill_template(&three), "8888  \xc2\xb7  Ghij  \xc2\xb7  28") << "a later month wins a tie";
  CustomCalendar many;
  // All names have three characters and the later one wins a tie, so the result shows where the
  // scan ended; a scan of all 300 would give "300".
  for (int m = 1; m <= 300; ++m) many.month.push_back({fmt::format("{:03}", m), 30});
  EXPECT_EQ(date_pill_template(&many), "8888  \xc2\xb7  255  \xc2\xb7  28") << "month numbers end at 255";
  LongestMonthName scan{&three, {}};
  EXPECT_EQ(longest_month_name_step(scan, 1), MonthScanStep::Continue);
  EXPECT_EQ(scan.longest, "Ab");
  // Months count from 1, so 4 is past the end of this calendar.
  EXPECT_EQ(longest_month_name_step(scan, 4), MonthScanStep::Stop);

  // The first two tops are those of the safe area. In the smallest frame 5 % would be 7.5, but the
  // box stays at 12.
  struct Case {
    float w, h, top;
  } tops[] = {{1080, 1920, 230.4f}, {1920, 1080, 54}, {200, 150, 12}};
  for (const Case& c : tops) {
    const tk::Rect box = date_pill_box(c.w, c.h, 100);
    EXPECT_NEAR(box.y, c.top, 0.001) << c.w << "x" << c.h;
    EXPECT_NEAR(box.x, (c.w - box.width) / 2, 0.001);
  }
  // At full size the box is the measured template with 14-px sides and 6-px tops.
  const tk::Rect wide = date_pill_box(1920, 1080, 100);
  // This gives 43.2; with a gap of 6 it is the 49.2 that the date takes from the text area in the
  // regions test.
  EXPECT_NEAR(wide.height, 1.3f * 24 + 12, 0.001);
}

// A half rounds up, where rounding to even would give 1234. Negative values end at 0, and values
// too large for 64 unsigned bits end at the largest one instead of overflowing in the conversion.
TEST(MapCardLayout, OdometerDigits) {
  EXPECT_EQ(odometer_digits(1234.5), "1235");
  EXPECT_EQ(odometer_digits(-3), "0");
  EXPECT_EQ(odometer_digits(0.49), "0");
  EXPECT_EQ(odometer_digits(1e30), "18446744073709551615");
  EXPECT_EQ(odometer_digits(12345678.0), "12345678") << "no grouping";
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

TEST(MapCardLayout, WatermarkLogo) {
  const auto profile = desktop::product_profile();
  const std::vector<LogoImage> logos = profile->logo_images();
  ASSERT_FALSE(logos.empty());
  LogoHandles handles{tk::ImageHandle::from_bytes({logos[0].png.begin(), logos[0].png.end()}), {}};
  const auto logo = watermark_logo_from(handles);
  ASSERT_TRUE(logo);
  // Width over height of the first logo, so replacing that image with one of another shape means
  // changing both numbers.
  EXPECT_NEAR(logo->ratio, 630.0f / 664, 1e-6);
  EXPECT_NEAR(logo->ratio, 0.9488f, 1e-4);
  EXPECT_FALSE(watermark_logo_from(std::nullopt)) << "no logos";
  // Making a handle from these bytes raises no error here; that they are no image shows only in
  // the empty result.
  EXPECT_FALSE(watermark_logo_from(LogoHandles{tk::ImageHandle::from_bytes({1, 2, 3, 4}), {}})) << "not an image";
  // Once per process, sharing the start views' handle.
  const auto first = map_watermark_logo(*profile);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->image.id(), shared_logo_handles(*profile)->light.id());
  EXPECT_EQ(map_watermark_logo(*profile)->image.id(), first->image.id());
}

}  // namespace
}  // namespace corvane::ui
