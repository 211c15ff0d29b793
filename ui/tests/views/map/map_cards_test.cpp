// The map's card helpers and the selection snapshot.
#include <gtest/gtest.h>

#include "gui/views/map/cards.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/selection.hpp"
#include "i18n/locale.hpp"

namespace corvane::ui {
namespace {

// Checks the texts and numbers behind the map's cards and legend, the condition for the legacy
// part of the film, and the snapshot that tells whether a filter change matters to the geometry.
// This helper drains the line generator, whose next() returns an empty optional at the end, so
// that the tests can compare whole lists. Wording, plurals and digit grouping follow the thread's
// locale, so tests that compare such texts set one first. The event colours are shared state too,
// and the test that changes one puts it back.
std::vector<std::string> generation_lines_of(GenerationCounts counts) {
  std::vector<std::string> out;
  LegacyGenerationLines lines = legacy_generation_lines(kLegacyLineGroups, counts);
  while (auto l = lines.next()) out.push_back(*l);
  return out;
}

TEST(MapCards, LegacyGenerationLinesInEnglish) {
  ThreadLocaleOverride en(build_locale_table("en"));
  struct Case {
    GenerationCounts counts;
    std::vector<std::string> lines;
  };
  // The four counts form two pairs, one line for each pair. A zero count leaves out its part, and
  // a pair of zeros leaves out its line, so {0, 0, 3, 0} gives one line and not an empty one
  // before it.
  const Case cases[] = {
      {{2, 5, 0, 0}, {"2 children · 5 grandchildren"}},
      {{0, 0, 3, 0}, {"3 great-grandchildren"}},
      {{1, 1, 1, 1}, {"1 child · 1 grandchild", "1 great-grandchild · 1 later descendant"}},
      {{0, 0, 0, 0}, {}},
      {{12345, 0, 0, 2}, {"12,345 children", "2 later descendants"}},
  };
  for (const Case& c : cases) EXPECT_EQ(generation_lines_of(c.counts), c.lines);
}

TEST(MapCards, LegacyGenerationLinesTakePolishPlurals) {
  ThreadLocaleOverride pl(build_locale_table("pl"));
  // at(0) throws if there is no line, so n must not be 0 here.
  auto line = [](std::uint64_t n) { return generation_lines_of({0, n, 0, 0}).at(0); };
  EXPECT_EQ(line(1), "1 wnuk");
  EXPECT_EQ(line(2), "2 wnuki");
  EXPECT_EQ(line(4), "4 wnuki");
  EXPECT_EQ(line(5), "5 wnuków");
  // 12 and 22 both end in 2 but take different forms: Polish treats 12 to 14 like 5, so a rule on
  // the last digit alone would fail here.
  EXPECT_EQ(line(12), "12 wnuków");
  EXPECT_EQ(line(22), "22 wnuki");
}

TEST(MapCards, LegacyCardCountsFollowTheGenerations) {
  const std::vector<std::uint64_t> counts{3, 7, 2, 4, 1};
  // The fourth count gathers all later generations: 4 + 1 = 5. The limit of 3 therefore does not
  // cut off the fifth entry, while smaller limits set the counts beyond them to 0 and the children
  // stay even at 0.
  EXPECT_EQ(legacy_card_counts(counts, 3), (GenerationCounts{3, 7, 2, 5}));
  EXPECT_EQ(legacy_card_counts(counts, 1), (GenerationCounts{3, 7, 0, 0}));
  EXPECT_EQ(legacy_card_counts(counts, 0), (GenerationCounts{3, 0, 0, 0}));
  EXPECT_EQ(legacy_card_counts({}, 3), (GenerationCounts{0, 0, 0, 0}));
  ThreadLocaleOverride en(build_locale_table("en"));
  EXPECT_EQ(legacy_card_lines(counts, 1), (std::vector<std::string>{"3 children · 7 grandchildren"}));
}

TEST(MapCards, EventGroupEntriesInListOrderWithTheUsersColour) {
  ThreadLocaleOverride en(build_locale_table("en"));
  const auto entries =
      event_group_legend_entries(kMapEventGroups, {EventColorGroup::Other, EventColorGroup::Birth});
  // The result follows the order of kMapEventGroups, not that of the set passed in, which names
  // Other first.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].label, "Births");
  EXPECT_EQ(entries[0].colour, (Rgba{0.2f, 0.6f, 0.3f, 1.0f}));
  EXPECT_EQ(entries[1].label, "Other");
  EXPECT_EQ(entries[1].colour, (Rgba{0.25f, 0.45f, 0.75f, 1.0f}));
  set_event_color_slot(EventColorGroup::Birth, Rgba{1, 0, 0, 1});
  EXPECT_EQ(event_group_legend_entries(kMapEventGroups, {EventColorGroup::Birth})[0].colour, (Rgba{1, 0, 0, 1}));
  // Back to the default colour; otherwise the red would stay for tests that run later in this
  // process.
  set_event_color_slot(EventColorGroup::Birth, std::nullopt);
  EXPECT_TRUE(event_group_legend_entries(kMapEventGroups, {}).empty());
}

TEST(MapCards, LineNumbersSkipTheFocusAndUnshownPersons) {
  MapLayout layout;
  layout.routes.push_back({.person_id = "f", .points = {}, .hosted = {}, .role = MapRole::focus()});
  layout.routes.push_back({.person_id = "s", .points = {}, .hosted = {}, .role = MapRole::partner(0, std::nullopt)});
  layout.routes.push_back({.person_id = "c", .points = {}, .hosted = {}, .role = MapRole::descendant(1, 0)});
  layout.routes.push_back({.person_id = "g", .points = {}, .hosted = {}, .role = MapRole::descendant(2, 1)});
  layout.routes.push_back({.person_id = "cs", .points = {}, .hosted = {}, .role = MapRole::partner(1, 1)});
  // A null set means that everyone is shown. The numbers come in route order, c, g, cs, and the
  // repeated 1 is kept.
  EXPECT_EQ(legend_line_numbers(layout, nullptr), (std::vector<std::uint8_t>{0, 1, 1}));
  const std::set<std::string> shown{"f", "g"};
  EXPECT_EQ(legend_line_numbers(layout, &shown), (std::vector<std::uint8_t>{1}));
}

TEST(MapCards, WebHostLosesSchemeAndTrailingSlashes) {
  EXPECT_EQ(product_web_host("https://example.org/"), "example.org");
  EXPECT_EQ(product_web_host("http://example.org//"), "example.org");
  EXPECT_EQ(product_web_host("example.org"), "example.org");
  // The scheme is removed repeatedly, and before the slashes: removing it once and then trimming
  // would leave "https:".
  EXPECT_EQ(product_web_host("https://https://"), "");
}

// The first call meets every condition, and the later ones each break one of them. Months are
// counted as year × 12 + month from 0, so December 1900 is 1900 × 12 + 11 = 22811.
TEST(MapCards, LegacyPartRunsOnlyAsItsOwnPartBeforeTheLastMonth) {
  MapFilmSettings film;
  film.legacy_length = legacy::Seconds{8};
  film.legacy_card = false;
  film.generation_counts = {2, 3};
  const std::vector<std::int32_t> story{1850 * 12, 1870 * 12 + 5};
  const std::int32_t last = 1900;
  EXPECT_TRUE(legacy_part_running(film, EndCard::AtTheEnd, story, std::nullopt, last, 3).running);
  EXPECT_EQ(legacy_part_running(film, EndCard::AtTheEnd, story, std::nullopt, last, 3).last_month_index,
            1900 * 12 + 11);
  EXPECT_FALSE(legacy_part_running(film, EndCard::AtTheEnd, story, std::nullopt, last, 0).running);
  EXPECT_FALSE(legacy_part_running(film, EndCard::Off, story, std::nullopt, last, 3).running);
  EXPECT_FALSE(legacy_part_running(film, EndCard::AtTheEnd, {}, std::nullopt, last, 3).running);
  // Only the story months below the cut-off count.
  EXPECT_FALSE(legacy_part_running(film, EndCard::AtTheEnd, story, 1850 * 12, last, 3).running);
  // A story that ends in the last month itself leaves no time for the part.
  EXPECT_FALSE(legacy_part_running(film, EndCard::AtTheEnd, {{1900 * 12 + 11}}, std::nullopt, last, 3).running);
  film.legacy_card = true;
  EXPECT_FALSE(legacy_part_running(film, EndCard::AtTheEnd, story, std::nullopt, last, 3).running);
  // Set back so that the next check fails because of the automatic length alone, not because of
  // the card.
  film.legacy_card = false;
  film.legacy_length = legacy::Auto{};
  EXPECT_FALSE(legacy_part_running(film, EndCard::AtTheEnd, story, std::nullopt, last, 3).running);
  // Year × 12 + 11 would overflow 32 bits here; the result stays at the largest value.
  EXPECT_EQ(last_month_index_of(std::numeric_limits<std::int32_t>::max()), std::numeric_limits<std::int32_t>::max());
}

TEST(MapSelectionSnapshot, DetectsOnlyTheGeometrysChanges) {
  MapFilterState f;
  f.surname = "Smith";
  const MapSelection before = map_filter_snapshot(f);
  // Assigning the same surname again changes nothing, and none of the five fields set after it is
  // part of the comparison.
  f.surname = "Smith";
  f.year = 1920;
  f.month = 4;
  f.deceased = false;
  f.points = MapPoints::Places;
  f.journey_generations = 1;
  EXPECT_EQ(map_filter_snapshot(f), before);
  MapFilterState a, b;
  a.only = std::set<std::string>{};
  b.only = std::set<std::string>{};
  // The same ids go in in different orders, and the snapshots must still be equal.
  for (const char* id : {"x", "y", "z"}) a.only->insert(id);
  for (const char* id : {"z", "x", "y"}) b.only->insert(id);
  EXPECT_EQ(map_filter_snapshot(a), map_filter_snapshot(b));
  // f still equalled the first snapshot above, so the year span alone makes the difference.
  f.year_span = std::pair{1800, 1900};
  EXPECT_NE(map_filter_snapshot(f), before);
  MapFilterState none;
  none.only = std::set<std::string>{};
  // An empty set of persons is a filter of its own and differs from having no set.
  EXPECT_NE(map_filter_snapshot(none), map_filter_snapshot(MapFilterState{}));
}

}  // namespace
}  // namespace corvane::ui
