// The query screen as drawn: driven through the window's view with the
// toolkit's Simulator, clicks and typing going through the App.
#include "gui/query/query_view.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "gui/app/app.hpp"
#include "gui/app/messages/query.hpp"
#include "gui/app/screens/query.hpp"
#include "gui/app/ui_msg.hpp"
#include "gap_rules/evidence_scan.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "query/csv.hpp"
#include "query/registry_vault.hpp"
#include "support/driver.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

struct QueryViewFixture : ::testing::Test {
  testing::Driver d{testing::registry_vault(3)};

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    d.send(m::ShowQuery{QueryEntityKind::People});
  }
  QueryScreen& screen() { return *d.app().workspace()->main_tab.as<QueryScreen>(); }
  QueryPane& pane() { return screen().panes.at(screen().active_pane); }
};

TEST_F(QueryViewFixture, TheScreenShowsItsRowsAndSplitsIntoTwoPanes) {
  auto& view = d.view({1400, 2400});
  EXPECT_TRUE(view.find_text("Registry"));
  EXPECT_TRUE(view.find_text("all results (no filters)"));
  EXPECT_TRUE(view.find_text("3 of 3"));
  std::size_t rows = 0;
  for (const auto& found : view.all_texts()) rows += found.text.starts_with("Given2 Surname2");
  EXPECT_EQ(rows, 1u);
  ASSERT_TRUE(view.click("Split"));
  EXPECT_EQ(screen().panes.size(), 2u);
  view.rebuild();
  EXPECT_FALSE(view.find_text("Split"));
}

TEST_F(QueryViewFixture, ConditionsAreBuiltByClicksAndTyping) {
  auto& view = d.view({1400, 2400});
  ASSERT_TRUE(view.click("+ Condition"));
  ASSERT_EQ(pane().query.root.children.size(), 1u);
  view.rebuild();
  EXPECT_TRUE(view.find_text("Where"));
  EXPECT_TRUE(view.find_text("— no value needed"));
  ASSERT_TRUE(view.select("has", "contains"));
  view.rebuild();
  // The value input takes keystrokes; each one recomputes the small vault.
  auto found = view.find_text("value");
  ASSERT_TRUE(found);
  view.click_at(found->bounds.center());
  view.type("Given3");
  EXPECT_EQ(std::get<Filter>(pane().query.root.children[0].value).value, "Given3");
  EXPECT_EQ((*pane().job.result)->total, 1u);
  view.rebuild();
  EXPECT_TRUE(view.find_text("1 of 1"));
  ASSERT_TRUE(view.click("+ Group"));
  view.rebuild();
  EXPECT_TRUE(view.find_text("AND"));
  EXPECT_TRUE(view.find_text("Group"));
}

// A condition built for people is there again when the people come back
// after other kinds were looked at; each kind keeps its own query.
TEST_F(QueryViewFixture, AConditionOutlivesAVisitToTheOtherKinds) {
  auto& view = d.view({1400, 2400});
  ASSERT_TRUE(view.click("+ Condition"));
  view.rebuild();
  ASSERT_TRUE(view.select("has", "contains"));
  view.rebuild();
  auto found = view.find_text("value");
  ASSERT_TRUE(found);
  view.click_at(found->bounds.center());
  view.type("Given3");
  view.rebuild();
  ASSERT_TRUE(view.find_text("1 of 1"));
  ASSERT_TRUE(view.click(lookup_text("query.entity.places")));
  ASSERT_EQ(pane().query.entity, QueryEntityKind::Places);
  view.rebuild();
  EXPECT_FALSE(view.find_text("Given3")) << "the places start from their own blank query";
  ASSERT_TRUE(view.click("+ Condition"));
  view.rebuild();
  ASSERT_TRUE(view.click(lookup_text("query.entity.sources")));
  ASSERT_EQ(pane().query.entity, QueryEntityKind::Sources);
  view.rebuild();
  ASSERT_TRUE(view.click(lookup_text("query.entity.people")));
  ASSERT_EQ(pane().query.entity, QueryEntityKind::People);
  view.rebuild();
  ASSERT_EQ(pane().query.root.children.size(), 1u);
  EXPECT_EQ(std::get<Filter>(pane().query.root.children[0].value).value, "Given3");
  EXPECT_TRUE(view.find_text("1 of 1")) << "the condition still filters the people";
  ASSERT_TRUE(view.click(lookup_text("query.entity.places")));
  EXPECT_EQ(pane().query.root.children.size(), 1u) << "and the places keep the condition added for them";
}

TEST_F(QueryViewFixture, TheExportButtonWorksOnlyForAFreshResultWithRows) {
  auto& view = d.view({1400, 2400});
  d.send(m::QueryAddCondition{{}});
  d.send(m::QueryLeafOpChoice{{0}, QueryOp::Equals, false});
  d.send(m::QueryLeafValue{{0}, "nobody"});
  view.rebuild();
  EXPECT_TRUE(view.find_text(lookup_text("query.empty")));
  view.click("Export CSV");
  EXPECT_TRUE(d.tasks().dialogs_shown.empty());
  d.send(m::QueryLeafValue{{0}, ""});
  d.send(m::QueryLeafOpChoice{{0}, QueryOp::Has, false});
  view.rebuild();
  view.click("Export CSV");
  EXPECT_EQ(d.tasks().dialogs_shown.size(), 1u);
}

TEST_F(QueryViewFixture, TheNameHeaderCyclesTheSort) {
  auto& view = d.view({1400, 2400});
  ASSERT_TRUE(view.click("Name \xE2\x96\xB2"));
  EXPECT_EQ(pane().query.sort, QuerySortKey::LabelDesc);
  view.rebuild();
  ASSERT_TRUE(view.click("Name \xE2\x96\xBC"));
  EXPECT_EQ(pane().query.sort, QuerySortKey::LabelAsc);
  ASSERT_TRUE(view.click("Birth date"));
  EXPECT_EQ(pane().query.sort, QuerySortKey::YearAsc);
}

// The table alone, on results made for it.
QueryPane pane_with_rows(std::vector<std::size_t> group_sizes, QueryGrouping grouping) {
  QueryPane pane;
  pane.query = SavedQuery::for_entity(QueryEntityKind::People);
  pane.query.group = grouping;
  QueryResult result;
  result.group = grouping;
  std::size_t n = 0;
  for (std::size_t g = 0; g < group_sizes.size(); ++g) {
    QueryGroup group{fmt::format("Surname{}", g), {}};
    for (std::size_t i = 0; i < group_sizes[g]; ++i, ++n)
      group.rows.push_back(QueryRow{fmt::format("@I{}@", n), std::nullopt, fmt::format("Row {}", n), {}, {}, "", ""});
    result.groups.push_back(std::move(group));
  }
  result.total = n;
  pane.store_now(std::move(result));
  return pane;
}

std::size_t drawn_rows(tk::testing::Simulator& sim) {
  std::size_t n = 0;
  for (const auto& found : sim.all_texts()) n += found.text.starts_with("Row ");
  return n;
}

TEST(QueryResultsTable, ShowsAtMostTheVisibleRowsAndOffersTheRest) {
  QueryPane pane = pane_with_rows({600}, QueryGrouping::None);
  for (const auto& [visible, rows, more] : std::vector<std::tuple<std::uint64_t, std::size_t, const char*>>{
           {250, 250, "Show more (350 more)"}, {500, 500, "Show more (100 more)"}, {750, 600, nullptr}}) {
    pane.visible_rows = visible;
    tk::testing::Simulator sim([&] { return query_results_table(pane, **pane.job.result); }, {1200, 40000});
    EXPECT_EQ(drawn_rows(sim), rows);
    if (more) {
      EXPECT_TRUE(sim.find_text(more)) << more;
    } else {
      for (const auto& found : sim.all_texts()) EXPECT_FALSE(found.text.starts_with("Show more"));
    }
  }
}

TEST(QueryResultsTable, TheLimitEndsInsideTheFirstGroupWithoutTheSecondHeading) {
  QueryPane pane = pane_with_rows({300, 10}, QueryGrouping::Surname);
  tk::testing::Simulator sim([&] { return query_results_table(pane, **pane.job.result); }, {1200, 40000});
  EXPECT_EQ(drawn_rows(sim), 250u);
  EXPECT_TRUE(sim.find_text("\xC2\xB7 300"));
  EXPECT_FALSE(sim.find_text("\xC2\xB7 10"));
  EXPECT_TRUE(sim.find_text("Show more (60 more)"));
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// A preset clicked on a large vault changes the pane's query at once, while
// its result comes from a background job: until then the last result is
// drawn as it was, its own groups and columns, not regrouped under the new
// query.
TEST(QueryResultsTable, WhileThePaneWaitsTheLastResultIsDrawnAsItWas) {
  QueryPane pane = pane_with_rows({300, 10}, QueryGrouping::Surname);
  tk::testing::Simulator before([&] { return query_results_table(pane, **pane.job.result); }, {1200, 40000});
  const std::size_t rows = drawn_rows(before);
  ASSERT_TRUE(before.find_text("Surname0"));
  pane.query = SavedQuery::for_entity(QueryEntityKind::People);
  pane.query.group = QueryGrouping::BirthDecade;
  pane.query.columns = {QueryField::BirthDate, QueryField::DeathDate};
  pane.job.mark_dirty();
  tk::testing::Simulator waiting([&] { return query_results_table(pane, **pane.job.result); }, {1200, 40000});
  EXPECT_TRUE(waiting.find_text("Surname0"));
  EXPECT_TRUE(waiting.find_text("\xC2\xB7 300"));
  EXPECT_FALSE(waiting.find_text(lookup_text("query.group_key.none")));
  EXPECT_EQ(drawn_rows(waiting), rows);
  EXPECT_EQ(waiting.all_texts().size(), before.all_texts().size());
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// The rows a scroll area shows of the texts that start with one of `labels`,
// top to bottom, as indices into `labels`.
std::vector<std::size_t> rows_in_window(tk::testing::Simulator& sim, const std::vector<std::string>& labels, float bottom) {
  std::vector<std::pair<float, std::size_t>> seen;
  for (const auto& found : sim.all_texts()) {
    if (found.bounds.y < 0 || found.bounds.y + found.bounds.height > bottom) continue;
    for (std::size_t i = 0; i < labels.size(); ++i)
      if (found.text.starts_with(labels[i] + " ") || found.text == labels[i]) seen.emplace_back(found.bounds.y, i);
  }
  std::sort(seen.begin(), seen.end());
  std::vector<std::size_t> out;
  for (const auto& [y, i] : seen) out.push_back(i);
  return out;
}

// The Registry opens with its first results in view from 960 x 540 up,
// over the status line at the window's foot, with its filters unfolded.
TEST(QueryResultsScroll, TheFirstRowsShowWithoutScrolling) {
  testing::Driver d{testing::registry_vault(300)};
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  d.send(m::ShowQuery{QueryEntityKind::People});
  QueryScreen& screen = *d.app().workspace()->main_tab.as<QueryScreen>();
  std::vector<std::string> labels;
  for (const QueryRow& row : (**screen.panes.at(0).job.result).groups.at(0).rows) labels.push_back(row.label);
  for (const tk::Size window : {tk::Size{960, 540}, tk::Size{1024, 768}, tk::Size{1280, 800}, tk::Size{1600, 900}}) {
    SCOPED_TRACE(::testing::Message() << window.width << "x" << window.height);
    auto& view = d.view(window);
    EXPECT_TRUE(view.find_text(lookup_text("query.add_condition")));
    EXPECT_TRUE(view.find_text(lookup_text("query.expr_empty")));
    const std::vector<std::size_t> shown = rows_in_window(view, labels, window.height - 30);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.front(), 0u);
  }
  // A click on the header's Queries pill unfolds the presets.
  EXPECT_FALSE(d.view({1024, 768}).find_text(lookup_text("query.presets_title")));
  ASSERT_TRUE(d.view({1024, 768}).click(lookup_text("query.queries_title")));
  EXPECT_TRUE(d.view({1024, 768}).find_text(lookup_text("query.presets_title")));
}

// Wheeled down to its end, the window's Registry shows the last of the 250
// rows in order above "show more", and the row under the pointer opens its
// person.
TEST(QueryResultsScroll, TheWheelReachesTheLastShownRowsInOrder) {
  testing::Driver d{testing::registry_vault(300)};
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  d.send(m::ShowQuery{QueryEntityKind::People});
  QueryScreen& screen = *d.app().workspace()->main_tab.as<QueryScreen>();
  const QueryResult& result = **screen.panes.at(0).job.result;
  ASSERT_EQ(result.total, 300u);
  std::vector<std::string> labels, ids;
  for (const QueryRow& row : result.groups.at(0).rows) {
    labels.push_back(row.label);
    ids.push_back(row.id);
  }
  auto& view = d.view({1280, 800});
  const std::vector<std::size_t> top = rows_in_window(view, labels, 800);
  ASSERT_FALSE(top.empty());
  EXPECT_EQ(top.front(), 0u);
  for (int i = 0; i < 200; ++i) view.scroll_at({640, 500}, -1);
  view.redraw();
  const std::vector<std::size_t> bottom = rows_in_window(view, labels, 800);
  ASSERT_GE(bottom.size(), 5u);
  EXPECT_EQ(bottom.back(), 249u);
  for (std::size_t i = 1; i < bottom.size(); ++i) EXPECT_EQ(bottom[i], bottom[i - 1] + 1);
  const auto more = view.find_text("Show more (50 more)");
  ASSERT_TRUE(more);
  EXPECT_LE(more->bounds.y + more->bounds.height, 800.f);
  // Back up a little: the rows move down by what the wheel turned.
  view.scroll_at({640, 500}, 2);
  const std::vector<std::size_t> raised = rows_in_window(view, labels, 800);
  ASSERT_FALSE(raised.empty());
  EXPECT_LT(raised.back(), 249u);
  const std::size_t middle = raised[raised.size() / 2];
  std::optional<tk::testing::Found> target;
  for (const auto& found : view.all_texts())
    if (found.text.starts_with(labels[middle] + " ") || found.text == labels[middle]) target = found;
  ASSERT_TRUE(target);
  view.click_at(target->bounds.center());
  EXPECT_EQ(d.app().workspace()->selected_person, ids[middle]);
}

// Rows whose names wrap in a narrow table are as tall as their lines: each
// row starts the same distance below the one before it ends, wheeled to
// the end or not.
TEST(QueryResultsScroll, WrappedRowsKeepTheirPlacesWhileWheeled) {
  QueryPane pane;
  pane.query = SavedQuery::for_entity(QueryEntityKind::People);
  QueryResult result;
  QueryGroup group{"", {}};
  std::vector<std::string> labels;
  for (std::size_t n = 0; n < 300; ++n) {
    labels.push_back(n % 7 == 3 ? fmt::format("Row {} with a name long enough to wrap in a narrow table", n)
                                : fmt::format("Row {}", n));
    group.rows.push_back(QueryRow{fmt::format("@I{}@", n), std::nullopt, labels.back(), {}, {}, "", ""});
  }
  result.groups.push_back(std::move(group));
  result.total = 300;
  pane.store_now(std::move(result));
  tk::testing::Simulator sim(
      [&] { return tk::element(tk::scrollable(query_results_table(pane, **pane.job.result)).id("rows")); }, {300, 600});
  auto gaps_of = [&](float bottom) {
    std::vector<std::pair<float, float>> spans;
    for (const auto& found : sim.all_texts())
      if (found.text.starts_with("Row ") && found.bounds.y >= 0 && found.bounds.y + found.bounds.height <= bottom)
        spans.emplace_back(found.bounds.y, found.bounds.y + found.bounds.height);
    std::sort(spans.begin(), spans.end());
    std::vector<float> gaps;
    for (std::size_t i = 1; i < spans.size(); ++i) gaps.push_back(spans[i].first - spans[i - 1].second);
    return gaps;
  };
  for (int turn = 0; turn < 3; ++turn) {
    const std::vector<float> gaps = gaps_of(600);
    ASSERT_GE(gaps.size(), 3u);
    for (float g : gaps) EXPECT_NEAR(g, gaps.front(), 0.01f);
    EXPECT_GT(gaps.front(), 0.f);
    for (int i = 0; i < 150; ++i) sim.scroll_at({150, 300}, -1);
  }
  const std::vector<std::size_t> bottom = rows_in_window(sim, labels, 600);
  ASSERT_FALSE(bottom.empty());
  EXPECT_EQ(bottom.back(), 249u);
  EXPECT_TRUE(sim.find_text("Show more (50 more)"));
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// After every event and redraw the window asks whether a text field holds
// the focus. That walk must not build the rows of the 250 shown that the
// frame does not draw, or the list costs as much as building them all.
TEST(QueryResultsFrame, TheWindowsFocusCheckBuildsNoRowItDoesNotDraw) {
  testing::Driver d{testing::registry_vault(300)};
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  d.send(m::ShowQuery{QueryEntityKind::People});
  const QueryResult& result = **d.app().workspace()->main_tab.as<QueryScreen>()->panes.at(0).job.result;
  ASSERT_EQ(result.total, 300u);
  // Finding a text walks every row, so nothing here looks for one before
  // the frames are counted.
  auto& view = d.view({1280, 800});
  // A frame as the window runs it: the input, the view rebuilt from the
  // App, drawn, then the focus check.
  struct Built {
    std::uint64_t drawing = 0, checking = 0;
  };
  auto frame = [&](const std::function<void()>& input) {
    input();
    view.rebuild();
    const std::uint64_t start = query_result_lines_built();
    (void)view.snapshot();
    const std::uint64_t drawn = query_result_lines_built();
    EXPECT_FALSE(view.ui().text_focused());
    return Built{drawn - start, query_result_lines_built() - drawn};
  };
  // Somewhere over the list in a window this size.
  const tk::Point row{640, 500};
  const std::vector<std::pair<const char*, std::function<void()>>> inputs{
      {"redraw", [&] { view.redraw(); }},
      {"pointer over a row", [&] { view.move_to(row); }},
      {"pointer still", [&] { view.redraw(); }},
      {"press and release on nothing", [&] { view.click_at({1279, 799}); }},
  };
  for (const auto& [what, input] : inputs) {
    const Built built = frame(input);
    SCOPED_TRACE(what);
    // The window is 800 high: far fewer rows than 250 fit in it.
    EXPECT_LT(built.drawing, 100u);
    EXPECT_EQ(built.checking, 0u);
  }
}

// The column titles stand on one line, those that sort (Name, Birth date,
// Lifespan) and those that do not (Sex, Birth place) alike.
TEST(QueryResultsTable, EveryColumnTitleStandsOnOneLine) {
  QueryPane pane = pane_with_rows({3}, QueryGrouping::None);
  QueryResult result = **pane.job.result;
  result.columns = {QueryField::BirthDate, QueryField::Sex, QueryField::BirthPlace, QueryField::Lifespan};
  for (QueryGroup& g : result.groups)
    for (QueryRow& r : g.rows) r.cells = {"1890", "male", "Lipowiec", "70"};
  pane.store_now(std::move(result));
  tk::testing::Simulator sim([&] { return query_results_table(pane, **pane.job.result); }, {1200, 2000});
  const auto name = sim.find_text("Name \xE2\x96\xB2");
  ASSERT_TRUE(name);
  for (const QueryField f : {QueryField::BirthDate, QueryField::Sex, QueryField::BirthPlace, QueryField::Lifespan}) {
    const auto title = sim.find_text(query_field_label(f));
    ASSERT_TRUE(title) << query_field_label(f);
    EXPECT_NEAR(title->bounds.y, name->bounds.y, 0.5f) << query_field_label(f);
  }
}

}  // namespace
}  // namespace corvane::ui
