// The line icons: every name draws something at 24 x 24 in both themes,
// lookups are exact, handles are made once; the titled card's count sits at
// the right edge only when given.
#include "gui/kit/icons.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "gui/kit/styles.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

// Checks the icon table as text, as cached handles and as pixels, then the heading of the titled
// card that uses the icons. A lookup with an unknown name falls back to a dot instead of failing,
// so most checks compare against that fallback, fetched here once through a name the table does
// not hold. The pixel checks draw an icon with the rail style and count what differs from the
// theme's background.
const std::string_view kDot = icon_svg_by_name("any name outside the table");

// Pixels that differ from the theme's background.
int inked_pixels(const tk::Snapshot& s, tk::Color background) {
  // Counts the pixels whose red, green and blue differences add up to more than 0.1; alpha is
  // ignored. A difference of 0.04 on each channel sums to 0.12 and counts, while 0.03 on each
  // gives 0.09 and does not, so faint edge pixels are left out.
  int n = 0;
  for (std::uint32_t y = 0; y < s.height; ++y)
    for (std::uint32_t x = 0; x < s.width; ++x) {
      const tk::Color c = s.pixel(x, y);
      if (std::abs(c.r - background.r) + std::abs(c.g - background.g) + std::abs(c.b - background.b) > 0.1f) ++n;
    }
  return n;
}

// Draws the icon into a square of exactly its own size with the rail's tint, so at 24 one unit of
// the view box is one pixel.
tk::Snapshot draw_icon(std::string_view name, const tk::Theme& theme, float px) {
  auto icon = tk::svg(icon_handle(name))
                  .width(tk::Length::fixed(px))
                  .height(tk::Length::fixed(px))
                  .style(tk::SvgStyleFn([](const tk::Theme& t, tk::Status s) { return rail_icon_style(t, s, false); }));
  return tk::render_element(tk::element(std::move(icon)), {px, px}, theme);
}

TEST(KitIcons, TableHasThirtyDistinctNamedIcons) {
  EXPECT_EQ(icon_names().size(), 30u);
  std::set<std::string_view> texts;
  for (std::string_view name : icon_names()) {
    const std::string_view svg = icon_svg_by_name(name);
    // A listed name without a drawing would get the dot, so this ties the list of names to the
    // table.
    EXPECT_NE(svg, kDot) << name;
    EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" "
                                "stroke=\"black\" stroke-width=\"2\" stroke-linecap=\"round\" "
                                "stroke-linejoin=\"round\">"))
        << name;
    EXPECT_TRUE(svg.ends_with("</svg>")) << name;
    // The set compares the characters, not the addresses, so two names sharing one drawing leave
    // it short of 30.
    texts.insert(svg);
  }
  EXPECT_EQ(texts.size(), 30u);
}

TEST(KitIcons, LookupIsExact) {
  struct Case {
    std::string_view name;
    bool dot;
  };
  // The near misses cover case, blanks and prefixes in both directions: "map_" is longer than
  // "map" and shorter than "map_packs". The last view has length 4 and includes the zero byte, so
  // a comparison that stops at the terminator would wrongly match "map".
  const Case cases[] = {
      {"cross", false}, {"research_log", false}, {"map", false}, {"map_packs", false}, {"anniversaries", false},
      {"Cross", true},  {"cross ", true},        {" cross", true}, {"", true},       {"nope", true},
      {"ma", true},     {"map_", true},          {"research_lo", true}, {std::string_view("map\0", 4), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(icon_svg_by_name(c.name) == kDot, c.dot) << "'" << c.name << "'";
    // Unknown names share one handle, so equal ids with "nope" mean the fallback was used.
    EXPECT_EQ(icon_handle(c.name).id() == icon_handle("nope").id(), c.dot) << "'" << c.name << "'";
  }
  // Spot checks that a name leads to its own drawing, which the dot comparison above cannot tell.
  EXPECT_NE(icon_svg_by_name("cross").find("<line x1=\"12\" y1=\"4\" x2=\"12\" y2=\"20\"/>"), std::string_view::npos);
  EXPECT_NE(icon_svg_by_name("research_log").find("<circle cx=\"10\" cy=\"10\" r=\"6\"/>"), std::string_view::npos);
  EXPECT_NE(kDot.find("<circle cx=\"12\" cy=\"12\" r=\"3\" fill=\"black\"/>"), std::string_view::npos);
  // The lookup hands out the constant itself.
  EXPECT_EQ(icon_svg_by_name("cross").data(), icon_svg_by_name("cross").data());
}

TEST(KitIcons, HandlesAreMadeOncePerName) {
  std::set<std::uint64_t> ids;
  for (std::string_view name : icon_names()) {
    EXPECT_TRUE(icon_handle(name)) << name;
    // The second lookup uses a temporary string with another address, so equal ids show that
    // handles are found by the name's characters. The string is gone after this statement, so a
    // cache must not keep a view into it.
    EXPECT_EQ(icon_handle(name).id(), icon_handle(std::string(name)).id()) << name;
    ids.insert(icon_handle(name).id());
  }
  // The empty name adds the fallback's handle: 30 named ones and the dot make 31.
  ids.insert(icon_handle("").id());
  EXPECT_EQ(ids.size(), 31u);
}

TEST(KitIcons, EveryNameRendersAt24InBothThemes) {
  for (const tk::Theme& theme : {tk::Theme::light(), tk::Theme::dark()}) {
    for (std::string_view name : icon_names())
      EXPECT_GT(inked_pixels(draw_icon(name, theme, 24), theme.palette().background), 10) << name << " " << theme.name();
    EXPECT_GT(inked_pixels(draw_icon("nope", theme, 24), theme.palette().background), 4) << theme.name();
  }
}

TEST(KitIcons, RailTintFollowsTheTheme) {
  // Drawn untinted the black strokes would vanish on the dark background; the
  // rail tint makes them light there.
  const tk::Theme dark = tk::Theme::dark();
  const tk::Snapshot s = draw_icon("cross", dark, 24);
  // This pixel lies on the vertical line from (12, 4) to (12, 20), whose width of 2 covers x from
  // 11 to 13.
  const tk::Color centre = s.pixel(12, 14);
  // Compares sums of three channels: the background's red counted three times, plus a margin of
  // 0.5.
  EXPECT_GT(centre.r + centre.g + centre.b, dark.palette().background.r * 3 + 0.5f);
}

TEST(KitIcons, TitledCardCountSitsAtTheRightEdgeOnlyWhenGiven) {
  const auto with_count = [] {
    // The fixed 300 is narrower than the window's 400, so a count aligned to the window instead of
    // the card would be caught.
    return tk::element(tk::container(icon_titled_card("people", "People", 42, {tk::element(tk::text("body"))}))
                           .width(tk::Length::fixed(300)));
  };
  tk::testing::Simulator sim(with_count, {400, 200});
  auto count = sim.find_text("42");
  auto title = sim.find_text("People");
  auto body = sim.find_text("body");
  ASSERT_TRUE(count && title && body);
  // Card padding 12: the count ends 12 from the card's right edge.
  EXPECT_NEAR(count->bounds.x + count->bounds.width, 300 - 12, 1.0f);
  EXPECT_GT(body->bounds.y, title->bounds.y);
  // The title starts at 35: the card's padding of 12 and the 23 taken up before it in the heading.
  EXPECT_NEAR(title->bounds.x, 12 + 15 + 8, 1.0f);

  // A count of 0 is still a count and must be shown; leaving it out is a separate call, not a
  // value.
  tk::testing::Simulator zero([] { return icon_titled_card("people", "People", 0, {}); }, {400, 200});
  EXPECT_TRUE(zero.find_text("0"));

  // Without a count the heading shrinks to its content: no spacer stretches the card.
  const tk::Node shrunk = tk::testing::layout_of(icon_titled_card_single("people", "People", tk::element(tk::text("x"))),
                                                 {400, 200});
  EXPECT_LT(shrunk.size.width, 200);
  tk::testing::Simulator none([] { return icon_titled_card_text("people", "People", tk::text("x")); }, {400, 200});
  // Exactly two texts, the title and the body, so not even an empty count is left in the heading.
  EXPECT_EQ(none.all_texts().size(), 2u);
}

}  // namespace
}  // namespace corvane::ui
