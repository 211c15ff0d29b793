// The header card: portrait or silhouette, the life lines and the tint
// that fades out after a change of person.
#include "gui/detail_view/header.hpp"

#include <gtest/gtest.h>

#include "detail_fixture.hpp"
#include "gui/detail_view/media.hpp"
#include "gui/kit/styles.hpp"
#include "gui/shell/root/root.hpp"

#include <chrono>
#include <cmath>

namespace corvane::ui {
namespace {

using HeaderCard = detail_testing::DetailFixture;

TEST_F(HeaderCard, PortraitOrSilhouette) {
  picture("b.jpg");
  file("a.pdf");
  struct Case {
    const char* name;
    std::vector<std::string> media;
    std::optional<std::string> portrait;
  };
  // The portrait is the first usable picture and not simply the first medium: a.pdf exists on disk
  // but is passed over for b.jpg. A picture that is listed but absent from the folder leaves the
  // silhouette, just as an empty list does.
  const std::vector<Case> cases = {
      {"no media", {}, std::nullopt},
      {"picture missing on disk", {"gone.jpg"}, std::nullopt},
      {"a PDF, then a JPEG", {"a.pdf", "b.jpg"}, "b.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the person of the previous round, so no media are left over from it.
    Person& p = add("@I1@", "Anna", "Nowak");
    p.media = c.media;
    tk::testing::Simulator sim([&] { return person_header_card(tree.persons.at("@I1@"), root, 1); });
    EXPECT_EQ(sim.find_id("portrait-placeholder").has_value(), !c.portrait);
    if (c.portrait) {
      ASSERT_TRUE(sim.find_id(media_tile_id(*c.portrait)));
      EXPECT_EQ(sim.find_id(media_tile_id(*c.portrait))->bounds.width, 74);
    }
  }
}

TEST_F(HeaderCard, LifeLines) {
  struct Case {
    const char* name;
    std::optional<Event> birth, death;
    std::vector<std::string> expected;
  };
  // An event without date or place differs from no event at all. As a death it still says that the
  // person died, with "yes (date unknown)"; as a birth it leaves the sign with nothing after it;
  // an absent event draws no line.
  Event none, place_only, dated;
  place_only.place = PlaceRef{std::nullopt, "Lublin"};
  dated.date = "1900";
  const std::vector<Case> cases = {
      {"neither", std::nullopt, std::nullopt, {"Anna Nowak"}},
      {"death without date or place", std::nullopt, none, {"Anna Nowak", "\xE2\x9C\x9D yes (date unknown)"}},
      {"death with a place", std::nullopt, place_only, {"Anna Nowak", "\xE2\x9C\x9D Lublin"}},
      {"empty birth", none, std::nullopt, {"Anna Nowak", "\xE2\x9C\xB6 "}},
      {"both", dated, place_only, {"Anna Nowak", "\xE2\x9C\xB6 1900", "\xE2\x9C\x9D Lublin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Person& p = add("@I1@", "Anna", "Nowak");
    p.birth = c.birth;
    p.death = c.death;
    tk::testing::Simulator sim([&] { return person_header_card(tree.persons.at("@I1@"), root, 1); });
    // Compares the whole list, so an extra or reordered line fails as well as a missing one.
    EXPECT_EQ(texts(sim), c.expected);
  }
}

TEST_F(HeaderCard, TintFollowsTheFade) {
  const tk::Theme theme = tk::Theme::light();
  const tk::Color paper = kit_colors(theme).paper;
  // The weight falls in a straight line from 0.16 to 0 as the fade runs from 0 to 1: halfway it is
  // 0.16 × 0.5 = 0.08. Progress outside that range is held at the nearer end, so -3 counts as 0
  // and 1.5 as 1.
  EXPECT_FLOAT_EQ(header_tint_weight(0), 0.16f);
  EXPECT_FLOAT_EQ(header_tint_weight(-3), 0.16f);
  EXPECT_FLOAT_EQ(header_tint_weight(1), 0);
  EXPECT_FLOAT_EQ(header_tint_weight(1.5f), 0);
  EXPECT_FLOAT_EQ(header_tint_weight(0.5f), 0.08f);
  // Mixed channels may differ by rounding, hence the small tolerance; alpha is not mixed and has
  // to match exactly.
  auto near = [](tk::Color a, tk::Color b) {
    return std::abs(a.r - b.r) < 1e-5f && std::abs(a.g - b.g) < 1e-5f && std::abs(a.b - b.b) < 1e-5f && a.a == b.a;
  };
  EXPECT_TRUE(near(header_card_style(theme, header_tint_weight(1)).background.color, paper));
  const tk::Color primary = theme.palette().primary;
  // At weight 0.08 each channel moves 8 % of the way from the paper colour to the theme's primary
  // colour, and the card stays opaque.
  const tk::ContainerStyle tinted = header_card_style(theme, 0.08f);
  EXPECT_TRUE(near(tinted.background.color, tk::Color{paper.r + 0.08f * (primary.r - paper.r),
                                                      paper.g + 0.08f * (primary.g - paper.g),
                                                      paper.b + 0.08f * (primary.b - paper.b), 1}));
  // In the side panel: 0.3 s after the recorded instant the fade is 0.5.
  const Instant start{};
  EXPECT_FLOAT_EQ(fade_progress(start, start + std::chrono::milliseconds(300)), 0.5f);
  EXPECT_FLOAT_EQ(header_tint_weight(fade_progress(start, start + std::chrono::milliseconds(300))), 0.08f);
  // Without a recorded instant the fade counts as finished, so the card has no tint.
  EXPECT_FLOAT_EQ(fade_progress(std::nullopt, start), 1.0f);
}

}  // namespace
}  // namespace corvane::ui
