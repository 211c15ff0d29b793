// The kit's rows: the label-value pair on both sides of its width rule, and
// the striped background of alternate rows.
#include "gui/kit/rows.hpp"

#include <gtest/gtest.h>

#include <utility>

#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

// Lays the label-value pair out in the toolkit's Simulator just below and exactly at the width
// limit and compares the positions of the two texts, then asks the row style directly for its
// background in both themes.
TEST(LabelValueLayout, TheValueGoesUnderTheLabelBelowThreeHundredAndBesideItFrom) {
  for (const auto& [width, beside] : {std::pair{299.9f, false}, std::pair{300.0f, true}}) {
    // The canvas stays 600 wide in both runs, so the width argument alone moves the value.
    tk::testing::Simulator sim([w = width] { return label_value_layout("Persons with a birth date", "1,234", w); },
                               {600, 200});
    const auto label = sim.find_text("Persons with a birth date");
    const auto value = sim.find_text("1,234");
    ASSERT_TRUE(label && value);
    if (beside) {
      // The 178 is measured from the label's left edge, not from the end of its text.
      EXPECT_FLOAT_EQ(value->bounds.x, label->bounds.x + 178) << width;
      EXPECT_FLOAT_EQ(value->bounds.y, label->bounds.y) << width;
    } else {
      EXPECT_EQ(value->bounds.x, label->bounds.x) << width;
      EXPECT_GT(value->bounds.y, label->bounds.y) << width;
    }
  }
}

TEST(StripedRowContainer, OnlyStripedRowsHaveABackgroundInBothThemes) {
  for (const tk::Theme& theme : {tk::Theme::light(), tk::Theme::dark()}) {
    EXPECT_EQ(striped_row_style(theme, false).background.kind, tk::Background::Kind::None) << theme.name();
    EXPECT_EQ(striped_row_style(theme, true).background.kind, tk::Background::Kind::Solid) << theme.name();
    EXPECT_EQ(striped_row_style(theme, true).border.radius, 6);
  }
  // A striped row is a faint tint: alpha 0.06 in the dark theme, 0.45 in the light one.
  EXPECT_NEAR(striped_row_style(tk::Theme::dark(), true).background.color.a, 0.06f, 1e-6);
  EXPECT_NEAR(striped_row_style(tk::Theme::light(), true).background.color.a, 0.45f, 1e-6);
}

}  // namespace
}  // namespace corvane::ui
