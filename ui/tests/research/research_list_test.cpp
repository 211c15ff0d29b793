// The research log's list and read-only question page, drawn and clicked
// through the toolkit's Simulator on small hand-made trees.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "i18n/locale.hpp"
#include "gui/app/messages/query.hpp"
#include "gui/panels/research_log/research_list.hpp"
#include "gui/panels/sources/source_list.hpp"
#include "support/simulated_messages.hpp"
#include "tk/testing.hpp"

namespace corvane::ui::research_list_test {

using testing::app_messages;
using testing::has;
using testing::texts_of;

ResearchNote question(std::string id, std::string title, ResearchStatus status = ResearchStatus::Open) {
  ResearchNote n;
  n.id = std::move(id);
  n.title = std::move(title);
  n.status = status;
  return n;
}

struct ResearchListView : ::testing::Test {
  FamilyTree tree;
  ResearchLogState state;
  // std::move is only a cast here, so n.id is still whole when the call receives it. emplace keeps
  // a note already stored under an id, so each test gives its notes different ids.
  void add(ResearchNote n) { tree.research_notes.emplace(n.id, std::move(n)); }
  // The view refers to tree and state, which are declared before it and so exist when it is first
  // built. The great height leaves room for a list of 250 rows.
  tk::testing::Simulator sim{[this] { return research_log_panel({}, tree, state); }, {360, 30000}};
  std::vector<std::string> texts() {
    // The Simulator was built when both were still empty, and tests change them directly, so it
    // must be rebuilt before its texts are read.
    sim.rebuild();
    return texts_of(sim);
  }
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (const std::string& t : texts())
      if (t.starts_with("Q ")) out.push_back(t);
    return out;
  }
};

TEST_F(ResearchListView, EmptyAndNoMatchTexts) {
  auto shown = texts();
  EXPECT_TRUE(has(shown, "No research questions yet. Track a brick wall with “+ Add question”."));
  EXPECT_TRUE(has(shown, "0 questions"));
  add(question("R1", "Q one"));
  state.search = "nothing";
  shown = texts();
  EXPECT_TRUE(has(shown, "Nothing matches these filters"));
  // The count is of all questions and not of the matches: the search finds none, yet it still says
  // 1.
  EXPECT_TRUE(has(shown, "1 question"));
}

TEST_F(ResearchListView, RecentTakesTheTwentyNewestAndAStatusFilterApplies) {
  for (int i = 0; i < 30; ++i) {
    ResearchNote n = question(fmt::format("R{}", i), fmt::format("Q {:02}", i),
                              i % 3 == 0 ? ResearchStatus::Solved : ResearchStatus::Open);
    // Only the first 15 notes get a file time, a later one for each higher number. The id is read
    // here because the next statement moves the note away.
    if (i < 15) tree.research_mtimes[n.id] = FileTime{} + std::chrono::minutes(i);
    add(std::move(n));
  }
  std::vector<std::string> expected;
  // Dated notes come first, newest to oldest, 14 down to 0. Five of the undated ones, 15 to 19,
  // then fill the twenty places in title order.
  for (int i = 14; i >= 0; --i) expected.push_back(fmt::format("Q {:02}", i));
  for (int i = 15; i < 20; ++i) expected.push_back(fmt::format("Q {:02}", i));
  EXPECT_EQ(titles(), expected);
  state.status_filter = ResearchStatus::Solved;
  // The filter applies before the cut to twenty. Ten of the 30 notes are solved (0, 3, up to 27),
  // whereas the twenty shown before held only seven of them. The newest solved one with a file
  // time is 12.
  EXPECT_EQ(titles().size(), 10u);
  EXPECT_EQ(titles().front(), "Q 12");
  // A search lists every match by status then title under "All".
  state.status_filter.reset();
  state.search = "q 2";
  // Twelve titles contain a 2. The eight open ones come first, then the solved 12, 21, 24 and 27,
  // and within each status the titles ascend.
  EXPECT_EQ(titles(), (std::vector<std::string>{"Q 02", "Q 20", "Q 22", "Q 23", "Q 25", "Q 26", "Q 28", "Q 29", "Q 12",
                                                "Q 21", "Q 24", "Q 27"}));
}

TEST_F(ResearchListView, SearchFindsWordsAcrossTitleAndQuestion) {
  ResearchNote n = question("R1", "Q Where was Jan born?");
  n.question = "Parafia Świętej Anny";
  add(n);
  add(question("R2", "Q Other"));
  state.search = "JAN swietej";
  // Both words must be found, but not in the same field: "JAN" is in the title and "swietej" in
  // the question. Upper case and Polish accents make no difference.
  EXPECT_EQ(titles(), (std::vector<std::string>{"Q Where was Jan born?"}));
}

TEST_F(ResearchListView, AllStopsAt250) {
  state.scope = ListScope::All;
  for (int i = 0; i < 300; ++i) add(question(fmt::format("R{}", i), fmt::format("Q {:03}", i)));
  EXPECT_EQ(titles().size(), 250u);
  EXPECT_TRUE(has(texts(), "… 300 total — narrow with search"));
}

TEST_F(ResearchListView, ChipsRowsAndThePage) {
  ResearchNote n = question("R1", "Q Births", ResearchStatus::Solved);
  n.question = "Who was the father?";
  // The first person is in the tree and the second is not, so the page has to show "@I404@" as it
  // stands.
  n.people = {"@I1@", "@I404@"};
  Person p;
  p.name.given = "Anna";
  p.name.surname = "Nowak";
  tree.persons.emplace("@I1@", p);
  SearchAttempt attempt;
  attempt.portal = " Geneteka ";
  n.searches = {attempt, SearchAttempt{}};
  n.log = {LogEntry{std::nullopt, "Wrote to the parish", {}}};
  // A conclusion of blanks counts as none, so its heading must be missing from the page.
  n.conclusion = "  ";
  add(n);
  sim.rebuild();
  ASSERT_TRUE(sim.click("solved"));
  ASSERT_TRUE(sim.click("Q Births"));
  // Nothing handles messages here, so the chip click changes no state and the row can still be
  // clicked after it. Both messages wait in the order of the clicks, and the test sets open_note
  // itself to see the page.
  auto sent = app_messages(sim);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].get_if<m::ResearchStatusFilter>()->v0, std::optional(ResearchStatus::Solved));
  EXPECT_EQ(sent[1].get_if<m::OpenResearchNote>()->v0, "R1");
  state.open_note = "R1";
  const auto shown = texts();
  for (const char* t : {"Q Births", "solved", "Who was the father?", "@I404@", "Geneteka", "Wrote to the parish",
                        "Delete question"})
    EXPECT_TRUE(has(shown, t)) << t;
  EXPECT_FALSE(has(shown, "Conclusion"));
  ASSERT_TRUE(sim.click("Delete question"));
  sent = app_messages(sim);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].get_if<m::DeleteResearch>()->v0, "R1");
  // A question that is gone shows the list.
  state.open_note = "R9";
  EXPECT_TRUE(has(texts(), "+ Add question"));
}

// The window keeps the folded titles and both orders per revision: what it
// draws is the order the comparison rules give, for every face, and a new
// revision reads the changed graph.
TEST(ResearchListKept, DrawsTheOrdersOfTheComparisonRules) {
  FamilyTree tree;
  static const char* const titles[] = {"Q Écluse", "Q ecluse", "Q parish", "Q Zebra", "Q alpha"};
  for (int i = 0; i < 300; ++i) {
    ResearchNote n;
    n.id = fmt::format("R{}", i);
    // Since 5 divides 30, the title depends only on i % 30: the 300 notes share 30 titles, ten
    // notes to each.
    n.title = fmt::format("{} {}", titles[i % 5], i % 30);
    n.question = i % 4 == 0 ? "Which parish?" : "When?";
    n.status = static_cast<ResearchStatus>(i % 3);
    // Every sixth note has no file time and the others share 40 different minutes, so the recent
    // order meets both missing and equal times.
    if (i % 6 != 0) tree.research_mtimes[n.id] = FileTime{} + std::chrono::minutes(i % 40);
    tree.research_notes.emplace(n.id, std::move(n));
  }
  const auto shown_titles = [&](const ResearchLogState& state, Revision revision) {
    tk::testing::Simulator sim{[&] { return research_log_panel({}, tree, state, revision); }, {360, 30000}};
    std::vector<std::string> out;
    for (const std::string& t : texts_of(sim))
      if (t.starts_with("Q ")) out.push_back(t);
    return out;
  };
  const auto expected = [&](const ResearchLogState& state, bool recent) {
    std::vector<const ResearchNote*> notes = research_list_filter(tree, state);
    if (recent)
      std::stable_sort(notes.begin(), notes.end(), [&](const ResearchNote* a, const ResearchNote* b) {
        return compare_research_recency(tree, *a, *b) < 0;
      });
    else
      std::stable_sort(notes.begin(), notes.end(),
                       [](const ResearchNote* a, const ResearchNote* b) { return research_status_title_less(*a, *b); });
    // The smaller of the two sizes is taken because resize to a larger one would append null
    // pointers, which the loop below would dereference.
    notes.resize(std::min<std::size_t>(notes.size(), recent ? kRecentSourceCount : kSourceListCap));
    std::vector<std::string> out;
    for (const ResearchNote* n : notes) out.push_back(n->title);
    return out;
  };
  struct Face {
    ListScope scope;
    std::string search;
    std::optional<ResearchStatus> status;
  };
  const Face faces[] = {{ListScope::Recent, "", {}},
                        {ListScope::All, "", {}},
                        {ListScope::All, "parish", {}},
                        {ListScope::Recent, "", ResearchStatus::Solved},
                        {ListScope::All, "", ResearchStatus::Abandoned}};
  for (const Face& face : faces) {
    ResearchLogState state;
    state.scope = face.scope;
    state.search = face.search;
    state.status_filter = face.status;
    // A search lists by status and title even when the scope is Recent, so both conditions decide
    // which order to expect.
    const bool recent = face.scope == ListScope::Recent && face.search.empty();
    // Titles repeat, so compare the drawn titles, which ties cannot reorder.
    EXPECT_EQ(shown_titles(state, 9), expected(state, recent)) << face.search << int(face.scope);
    EXPECT_EQ(shown_titles(state, 0), shown_titles(state, 9));
  }
  // The rows kept for a face are drawn again only in the language they were
  // written in.
  const auto steps_texts = [&](const ResearchLogState& state, Revision revision) {
    tk::testing::Simulator sim{[&] { return research_log_panel({}, tree, state, revision); }, {360, 30000}};
    std::vector<std::string> out;
    for (const std::string& t : texts_of(sim))
      if (!t.starts_with("Q ")) out.push_back(t);
    return out;
  };
  ResearchLogState all;
  all.scope = ListScope::All;
  const std::vector<std::string> english = steps_texts(all, 9);
  {
    // The override lasts until the end of this block. After it the same revision has to be drawn
    // in English again, so texts kept from the Polish drawing must not be reused.
    ThreadLocaleOverride polish(build_locale_table("pl"));
    EXPECT_EQ(steps_texts(all, 9), steps_texts(all, 0));
    EXPECT_NE(steps_texts(all, 9), english);
  }
  EXPECT_EQ(steps_texts(all, 9), english);
  tree.research_notes.at("R0").title = "Q Aardvark";
  // R0 has the first status value and "Aardvark" sorts before "alpha", so the renamed note leads
  // the list. The revision goes from 9 to 10 with the change, as the orders kept for 9 still hold
  // the old title.
  EXPECT_EQ(shown_titles(all, 10).front(), "Q Aardvark") << "a new revision reads the changed graph";
}

}  // namespace corvane::ui::research_list_test
