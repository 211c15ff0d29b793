/*
 * Checks the sizes and positions that layout gives to rows, columns, containers, scrollables,
 * stacks and labels. A test builds an element tree, lays it out in a window of a given size with
 * layout_of, and reads rectangles back with rect_at by a path of child indices, {} being the root.
 * Rectangles are measured from the root's corner, not from the parent's, so offsets add up on the
 * way down. Trees of empty boxes make the expected numbers plain arithmetic, while the text cases
 * measure a label unconstrained first, because its width depends on the font.
 */
#include <gtest/gtest.h>

#include "tk/testing.hpp"
#include "tk/widgets.hpp"

using namespace tk;
using tk::testing::layout_of;
using tk::testing::rect_at;

namespace {
// An empty leaf: its size comes from the two lengths alone, with no font or picture involved.
Element box(Length w, Length h) { return element(Space(w, h)); }

// EXPECT_FLOAT_EQ allows for rounding in the last bits and does not stop the test, so one failure
// reports all the sides that differ.
void expect_rect(const Rect& got, const Rect& want) {
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.width, want.width);
  EXPECT_FLOAT_EQ(got.height, want.height);
}
}  // namespace

TEST(Layout, RowSharesFreeSpaceByPortionAfterFixedAndShrink) {
  // 600 wide: fixed 100, shrink (a 50 box), then fill(1) and portion(3) share 450 minus spacing.
  auto r = row({box(fixed(100), fixed(20)), container(box(fixed(50), fixed(10))), box(fill(), fixed(20)),
                box(portion(3), fixed(20))})
               .spacing(10)
               .width(fill());
  Node n = layout_of(element(r), {600, 400});
  expect_rect(rect_at(n, {}), {0, 0, 600, 20});
  expect_rect(rect_at(n, {0}), {0, 0, 100, 20});
  // The container shrinks to its 50x10 box and stays at the top of the 20-high row, as no cross
  // alignment is set.
  expect_rect(rect_at(n, {1}), {110, 0, 50, 10});
  // 600 - 30 spacing - 150 = 420 shared 1:3.
  expect_rect(rect_at(n, {2}), {170, 0, 105, 20});
  // 170 + 105 + 10 spacing = 285, and 285 + 315 ends exactly at the row's 600.
  expect_rect(rect_at(n, {3}), {285, 0, 315, 20});
}

TEST(Layout, ColumnPaddingSpacingAndCrossAlignment) {
  auto c = column({box(fixed(100), fixed(30)), box(fixed(40), fixed(20))})
               .spacing(5)
               .padding(Padding(10, 20, 10, 20))
               .align_x(Alignment::Center);
  Node n = layout_of(element(c), {800, 600});
  // The column shrinks to its content: 20 + 100 + 20 wide, and 10 + 30 + 5 + 20 + 10 = 75 high.
  expect_rect(rect_at(n, {}), {0, 0, 140, 75});
  expect_rect(rect_at(n, {0}), {20, 10, 100, 30});
  // Centred within the widest child, not the window: 20 + (100 - 40) / 2 = 50.
  expect_rect(rect_at(n, {1}), {50, 45, 40, 20});
}

TEST(Layout, ColumnFillHeightChildrenTakeRemainingSpace) {
  // fill() weighs as portion(1), so the 300 left below the fixed box is split 1:2 into 100 and
  // 200.
  auto c = column({box(fixed(10), fixed(100)), box(fill(), fill()), box(fill(), portion(2))}).height(fill()).width(fill());
  Node n = layout_of(element(c), {300, 400});
  expect_rect(rect_at(n, {1}), {0, 100, 300, 100});
  expect_rect(rect_at(n, {2}), {0, 200, 300, 200});
}

TEST(Layout, ContainerAlignsAndRespectsMaxWidth) {
  // max_width caps the filling width at 200 but leaves the height at the full 300. The outer
  // container then centres it at (1000 - 200) / 2 = 400.
  auto inner = container(box(fixed(50), fixed(50))).width(fill()).height(fill()).max_width(200).center();
  Node n = layout_of(element(container(inner).width(fill()).height(fill()).center_x()), {1000, 300});
  expect_rect(rect_at(n, {0}), {400, 0, 200, 300});
  expect_rect(rect_at(n, {0, 0}), {475, 125, 50, 50});
}

TEST(Layout, ContainerPaddingPerSideAndEndAlignment) {
  // The sides run top, right, bottom, left, and all differ so that a swapped pair would show. At
  // the end alignment x = 100 - 2 - 20 = 78 and y = 50 - 3 - 10 = 37.
  auto c = container(box(fixed(20), fixed(10)))
               .padding(Padding(1, 2, 3, 4))
               .width(fixed(100))
               .height(fixed(50))
               .align_x(Alignment::End)
               .align_y(Alignment::End);
  Node n = layout_of(element(c), {500, 500});
  expect_rect(rect_at(n, {}), {0, 0, 100, 50});
  expect_rect(rect_at(n, {0}), {78, 37, 20, 10});
}

TEST(Layout, WrappingRowBreaksLinesWithLineSpacing) {
  std::vector<Element> items;
  // The second box is taller, so the first line is 30 high and the next starts at 30 + 4 = 34.
  for (int i = 0; i < 5; ++i) items.push_back(box(fixed(40), fixed(i == 1 ? 30 : 20)));
  auto w = wrapping_row(std::move(items)).spacing(10).line_spacing(4).width(fixed(150));
  Node n = layout_of(element(w), {800, 600});
  // Three per line: 40+10+40+10+40 = 140 <= 150; the fourth breaks.
  expect_rect(rect_at(n, {2}), {100, 0, 40, 20});
  expect_rect(rect_at(n, {3}), {0, 34, 40, 20});
  expect_rect(rect_at(n, {4}), {50, 34, 40, 20});
  EXPECT_FLOAT_EQ(n.size.height, 54);
  EXPECT_FLOAT_EQ(n.size.width, 150);
}

// With a least width, a filling child takes the rest of its line while
// that much is left there (a slider beside its buttons), else a whole line
// of its own; without one it keeps its old rule (a whole line).
TEST(Layout, WrappingRowGivesAFillingChildTheRestOfItsLineOrALineOfItsOwn) {
  // The two cases of width 300 differ only in min_fill. A y of 24 is the first line's 20 plus the
  // line spacing of 4.
  struct Case {
    float width, min_fill;
    Rect fill;
  } cases[] = {
      {300, 150, {110, 0, 190, 20}},  // 300 - 100 - 10 = 190 >= 150: beside
      {240, 150, {0, 24, 240, 20}},   // 130 left < 150: next line, whole width
      {300, 0, {0, 24, 300, 20}},     // no least width: a line of its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    auto w = wrapping_row({box(fixed(100), fixed(20)), box(fill(), fixed(20))})
                 .spacing(10)
                 .line_spacing(4)
                 .min_fill(c.min_fill)
                 .width(fixed(c.width));
    Node n = layout_of(element(w), {800, 600});
    expect_rect(rect_at(n, {0}), {0, 0, 100, 20});
    expect_rect(rect_at(n, {1}), c.fill);
  }
}

TEST(Layout, NestedScrollablesMeasureContentBeyondTheirViewport) {
  std::vector<Element> rows;
  for (int i = 0; i < 20; ++i) rows.push_back(box(fill(), fixed(30)));
  // Content is laid out at its full height, 20 * 30 = 600, though only 100 of it shows.
  auto inner = scrollable(column(std::move(rows))).height(fixed(100)).id("inner");
  auto outer = scrollable(column({box(fill(), fixed(500)), inner, box(fill(), fixed(500))}).width(fill()))
                   .height(fixed(300))
                   .width(fixed(200))
                   .id("outer");
  Node n = layout_of(element(outer), {800, 600});
  expect_rect(rect_at(n, {}), {0, 0, 200, 300});
  // The inner scrollable counts by its viewport, not its content: 500 + 100 + 500 = 1100.
  expect_rect(rect_at(n, {0}), {0, 0, 200, 1100});
  expect_rect(rect_at(n, {0, 1}), {0, 500, 200, 100});
  expect_rect(rect_at(n, {0, 1, 0}), {0, 500, 200, 600});
}

TEST(Layout, StackLayersTakeTheBaseSize) {
  // The first layer sets the size, so the filling one gets 120x80 rather than the window's
  // 800x600, and the small one keeps its own size.
  auto s = stack({box(fixed(120), fixed(80)), box(fill(), fill()), box(fixed(10), fixed(10))});
  Node n = layout_of(element(s), {800, 600});
  expect_rect(rect_at(n, {}), {0, 0, 120, 80});
  expect_rect(rect_at(n, {1}), {0, 0, 120, 80});
  expect_rect(rect_at(n, {2}), {0, 0, 10, 10});
}

TEST(Layout, ResponsiveSeesTheOfferedSize) {
  Size seen;
  auto r = responsive([&](Size s) {
    seen = s;
    return element(text(s.width > 500 ? "wide" : "narrow"));
  });
  // The callback runs during layout and writes seen, so the returned node is not needed. It is
  // offered the container's 640x100, not the window.
  layout_of(element(container(r).width(fixed(640)).height(fixed(100))), {1000, 500});
  EXPECT_FLOAT_EQ(seen.width, 640);
  EXPECT_FLOAT_EQ(seen.height, 100);
}

TEST(Layout, TextWrapsWithinMaxWidthAndGrowsByLineHeight) {
  auto one = layout_of(element(text("alpha beta gamma delta").size(16).line_height(LineHeight::pixels(20))), {2000, 500});
  EXPECT_FLOAT_EQ(one.size.height, 20);
  float w = one.size.width;
  // With hardly any measured width, the 60% limit below would prove nothing.
  ASSERT_GT(w, 40);
  auto wrapped = layout_of(element(container(text("alpha beta gamma delta").size(16).line_height(LineHeight::pixels(20)))
                                       .max_width(w * 0.6f)),
                           {2000, 500});
  // The font decides where lines break, so two lines of 20 are the least, not the exact height.
  EXPECT_GE(wrapped.size.height, 40);
  EXPECT_LE(wrapped.children[0].size.width, w * 0.6f);
}

TEST(Layout, ARadioLabelWiderThanItsRoomWrapsInsteadOfRunningOver) {
  const std::string label = "Source status (green = cited, red = missing)";
  const Node free = layout_of(element(radio(label, false, std::nullopt).text_size(14)), {2000, 500});
  // Wider than 200 when free, the label has to wrap in the narrow layout below.
  ASSERT_GT(free.size.width, 200);
  const Node narrow =
      layout_of(element(container(radio(label, false, std::nullopt).text_size(14)).max_width(200)), {2000, 500});
  EXPECT_LE(narrow.children[0].size.width, 200);
  // Half as much again lies between one line and two, so the check holds without knowing the
  // font's line height.
  EXPECT_GT(narrow.children[0].size.height, free.size.height * 1.5f);
}

TEST(Layout, ACheckboxLabelWiderThanItsRoomWrapsInsteadOfRunningOver) {
  const std::string label = "Express: the clock never waits for the reading of a caption";
  const Node free = layout_of(element(checkbox(label, false).text_size(14)), {2000, 500});
  const float one_line = free.size.height;
  ASSERT_GT(free.size.width, 200);
  // In a 200-pixel column the label wraps: the box stays inside, taller.
  const Node narrow =
      layout_of(element(container(checkbox(label, false).text_size(14)).max_width(200)), {2000, 500});
  EXPECT_LE(narrow.children[0].size.width, 200);
  EXPECT_GT(narrow.children[0].size.height, one_line * 1.5f);
  // A label that fits keeps its one line.
  const Node fits = layout_of(element(container(checkbox("Legacy card", false).text_size(14)).max_width(200)), {2000, 500});
  // Compared with the same checkbox laid out with ample room, so no height is written down here.
  EXPECT_FLOAT_EQ(fits.children[0].size.height, layout_of(element(checkbox("Legacy card", false).text_size(14)), {2000, 500}).size.height);
}
