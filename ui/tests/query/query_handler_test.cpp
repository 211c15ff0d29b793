// The query screen's handler through the App: opening the screen, the
// condition tree by paths, panes, the job answers and their tokens, the
// 2,000-person threshold.
#include "gui/handlers/query.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "gui/app/app.hpp"
#include "gui/app/messages/query.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/messages/wrappers.hpp"
#include "gui/app/screens/query.hpp"
#include "query/store.hpp"
#include "query/registry_vault.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

// Sends messages through the App and reads the pane's query, result and job state afterwards. With
// five persons each edit is evaluated before send returns, so totals can be checked right away;
// the last suite makes vaults around the size where that stops. The tests of job answers take
// tokens from the pane's own job and answer it by hand. Those about freeing call the handler
// directly, so that the task it returns can be run at a chosen moment. The accessors look the
// screen and pane up on each call, since a message may replace either.
struct QueryHandlerFixture : ::testing::Test {
  testing::Driver d{testing::registry_vault(5)};

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  QueryScreen* screen() { return ws().main_tab.as<QueryScreen>(); }
  QueryPane& pane() { return screen()->panes.at(screen()->active_pane); }
  // Gives 0 both for a missing result and for an empty one, so a check for 0 does not tell them
  // apart.
  std::size_t total() { return pane().job.result ? (*pane().job.result)->total : 0; }
};

TEST_F(QueryHandlerFixture, ShowQueryOpensOnePaneEvaluatedAtOnceWithTheSavedQueriesRead) {
  SavedQueryList list{{"born late", SavedQuery::for_entity(QueryEntityKind::People)}};
  // Written before the screen opens, because opening it is what reads the file.
  ASSERT_TRUE(save_saved_queries(ws().vault_root, list));
  d.send(m::ShowQuery{QueryEntityKind::People});
  ASSERT_NE(screen(), nullptr);
  ASSERT_EQ(screen()->panes.size(), 1u);
  EXPECT_EQ(total(), 5u);
  EXPECT_FALSE(pane().job.dirty);
  EXPECT_EQ(pane().saved, list);
  EXPECT_EQ(pane().query, SavedQuery::for_entity(QueryEntityKind::People));
}

TEST_F(QueryHandlerFixture, ShowPlaceQueryListsPeopleOfThatPlace) {
  d.send(m::ShowPlaceQuery{"Lipowiec"});
  ASSERT_NE(screen(), nullptr);
  ASSERT_EQ(pane().query.root.children.size(), 1u);
  const Filter& f = std::get<Filter>(pane().query.root.children[0].value);
  EXPECT_EQ(f.field, QueryField::AnyPlace);
  EXPECT_EQ(f.op, QueryOp::Equals);
  EXPECT_EQ(f.value, "Lipowiec");
  // None of the five generated persons has this place; the test is about the filter that gets
  // built, not about matches.
  EXPECT_EQ(total(), 0u);
}

// A path lists child indices from the root down: {} is the root itself and {1} its second child.
// The first three edits therefore leave a leaf at 0 and a group at 1 that holds one leaf.
TEST_F(QueryHandlerFixture, TreeEditsFollowTheirPathsAndResetThePresetAndLoadedEntry) {
  d.send(m::ShowQuery{QueryEntityKind::People});
  d.send(m::QueryAddCondition{{}});
  d.send(m::QueryAddGroup{{}});
  d.send(m::QueryAddCondition{{1}});
  const FilterGroup& root = pane().query.root;
  ASSERT_EQ(root.children.size(), 2u);
  const Filter& first = std::get<Filter>(root.children[0].value);
  EXPECT_EQ(first.field, QueryField::Name);
  EXPECT_EQ(first.op, QueryOp::Has);
  ASSERT_EQ(std::get<FilterGroup>(root.children[1].value).children.size(), 1u);

  // A path through a leaf changes nothing, yet the preset and loaded entry go.
  pane().preset = "people_by_surname";
  pane().loaded_saved = 0;
  // A copy, so that the whole query can be compared after the edit.
  const SavedQuery before = pane().query;
  d.send(m::QueryAddCondition{{0}});
  EXPECT_EQ(pane().query, before);
  EXPECT_FALSE(pane().preset);
  EXPECT_FALSE(pane().loaded_saved);

  // The root cannot be negated by path; its conjunction can be set.
  d.send(m::QueryNegateNode{{}, true});
  EXPECT_FALSE(pane().query.root.negate);
  d.send(m::QuerySetConjunction{{}, Conjunction::Any});
  EXPECT_EQ(pane().query.root.conjunction, Conjunction::Any);
  d.send(m::QueryNegateNode{{1}, true});
  EXPECT_TRUE(std::get<FilterGroup>(pane().query.root.children[1].value).negate);

  // The field of a leaf always clears the values and the negation.
  d.send(m::QueryLeafOpChoice{{0}, QueryOp::Contains, true});
  d.send(m::QueryLeafValue{{0}, "Given1"});
  d.send(m::QueryLeafValue2{{0}, "x"});
  // Choosing the field the leaf already has still resets it: Contains goes back to Has, and the
  // negation and both values are cleared.
  d.send(m::QueryLeafField{{0}, QueryField::Name});
  const Filter& reset = std::get<Filter>(pane().query.root.children[0].value);
  EXPECT_EQ(reset.op, QueryOp::Has);
  EXPECT_FALSE(reset.negate);
  EXPECT_EQ(reset.value, "");
  EXPECT_EQ(reset.value2, "");

  // The empty path names the root, which cannot be removed, so both children stay.
  d.send(m::QueryRemoveNode{{}});
  EXPECT_EQ(pane().query.root.children.size(), 2u);
  // Removing child 0 moves the group from index 1 to index 0.
  d.send(m::QueryRemoveNode{{0}});
  ASSERT_EQ(pane().query.root.children.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<FilterGroup>(pane().query.root.children[0].value));
}

TEST_F(QueryHandlerFixture, ConditionsRecomputeAtOnceOnASmallVault) {
  d.send(m::ShowQuery{QueryEntityKind::People});
  d.send(m::QueryAddCondition{{}});
  d.send(m::QueryLeafOpChoice{{0}, QueryOp::Contains, false});
  d.send(m::QueryLeafValue{{0}, "Given1"});
  // One of the five names contains "Given1"; negated below, the same condition keeps the other 5 -
  // 1 = 4.
  EXPECT_EQ(total(), 1u);
  d.send(m::QueryLeafOpChoice{{0}, QueryOp::Contains, true});
  EXPECT_EQ(total(), 4u);
}

TEST_F(QueryHandlerFixture, ColumnsKeepTheRowsShownAndAreNeverTwice) {
  d.send(m::ShowQuery{QueryEntityKind::People});
  d.send(m::QueryShowMore{});
  d.send(m::QueryShowMore{});
  // Starts at 250 and grows by 250 with each message: 250 + 2 * 250 = 750. The limit is not capped
  // by the five rows there are.
  EXPECT_EQ(pane().visible_rows, 750u);
  const auto columns = pane().query.columns;
  // A column already in the list is not added again.
  d.send(m::QueryAddColumn{columns.front()});
  EXPECT_EQ(pane().query.columns, columns);
  d.send(m::QueryAddColumn{QueryField::Tag});
  EXPECT_EQ(pane().query.columns.back(), QueryField::Tag);
  EXPECT_EQ(pane().visible_rows, 750u);
  // An index past the end is ignored. The added Tag column and the removal of column 0 then cancel
  // out, which gives the old size.
  d.send(m::QueryRemoveColumn{99});
  d.send(m::QueryRemoveColumn{0});
  EXPECT_EQ(pane().query.columns.size(), columns.size());
  EXPECT_EQ(pane().visible_rows, 750u);
  // Any other edit installs a result and shows the first rows again.
  d.send(m::QuerySort{QuerySortKey::LabelDesc});
  EXPECT_EQ(pane().visible_rows, kQueryVisibleRows);
}

TEST_F(QueryHandlerFixture, PresetsAndEntitiesReplaceTheQuery) {
  d.send(m::ShowQuery{QueryEntityKind::People});
  d.send(m::QueryPreset{"people_by_surname"});
  EXPECT_EQ(pane().preset, std::optional<std::string_view>("people_by_surname"));
  EXPECT_EQ(pane().query.group, QueryGrouping::Surname);
  // The generated surnames repeat after three, so five persons fall into three groups.
  EXPECT_EQ((*pane().job.result)->groups.size(), 3u);
  // An unknown preset name leaves the query as it was.
  d.send(m::QueryPreset{"no_such_preset"});
  EXPECT_EQ(pane().query.group, QueryGrouping::Surname);
  d.send(m::QueryEntity{QueryEntityKind::Research});
  EXPECT_EQ(pane().query, SavedQuery::for_entity(QueryEntityKind::Research));
  EXPECT_FALSE(pane().preset);
}

TEST_F(QueryHandlerFixture, PanesOpenAndCloseWithinOneAndTwo) {
  d.send(m::ShowQuery{QueryEntityKind::Places});
  // The last pane cannot be closed.
  d.send(m::QueryClosePane{});
  EXPECT_EQ(screen()->panes.size(), 1u);
  d.send(m::QueryAddPane{});
  // A third pane is refused, so the second one stays active.
  d.send(m::QueryAddPane{});
  ASSERT_EQ(screen()->panes.size(), 2u);
  EXPECT_EQ(screen()->active_pane, 1u);
  EXPECT_EQ(pane().query.entity, QueryEntityKind::People);
  // Job answers find their pane by id, so two panes must not share one.
  EXPECT_NE(screen()->panes[0].id, screen()->panes[1].id);
  // Closes the active pane, the second; the first remains with its Places query and becomes
  // active.
  d.send(m::QueryClosePane{});
  ASSERT_EQ(screen()->panes.size(), 1u);
  EXPECT_EQ(screen()->active_pane, 0u);
  EXPECT_EQ(pane().query.entity, QueryEntityKind::Places);
}

TEST_F(QueryHandlerFixture, QueryInPaneActsOnThePaneItNames) {
  d.send(m::ShowQuery{QueryEntityKind::People});
  d.send(m::QueryAddPane{});
  // Pane 1 is active before this. The wrapper makes pane 0 active and then applies the inner
  // message to it, leaving the query of pane 1 alone.
  d.send(m::QueryInPane{0, Box<Message>(Message(m::QueryEntity{QueryEntityKind::Sources}))});
  EXPECT_EQ(screen()->active_pane, 0u);
  EXPECT_EQ(screen()->panes[0].query.entity, QueryEntityKind::Sources);
  EXPECT_EQ(screen()->panes[1].query.entity, QueryEntityKind::People);
}

TEST_F(QueryHandlerFixture, ShowQueryOverTwoEditedPanesGivesAFreshScreenAndRereadsTheFile) {
  d.send(m::ShowQuery{QueryEntityKind::People});
  d.send(m::QueryAddCondition{{}});
  d.send(m::QueryAddPane{});
  d.send(m::QueryAddCondition{{}});
  // The id of the second pane, which must no longer be found once the screen is replaced.
  const std::uint64_t old_id = pane().id;
  // Changed on disk after the screen was opened, so only a new read of the file can show this
  // entry.
  ASSERT_TRUE(save_saved_queries(ws().vault_root, {{"later", SavedQuery::for_entity(QueryEntityKind::Places)}}));
  d.send(m::ShowQuery{QueryEntityKind::People});
  ASSERT_EQ(screen()->panes.size(), 1u);
  EXPECT_TRUE(pane().query.root.children.empty());
  ASSERT_EQ(pane().saved.size(), 1u);
  EXPECT_EQ(pane().saved[0].name, "later");
  EXPECT_EQ(d.app().find_query_pane(old_id), nullptr);
}

// Job answers, by token: the pane's slot takes only the run it waits for,
// computed from the current data.
TEST_F(QueryHandlerFixture, JobAnswersInstallOnlyTheAwaitedRunOfTheCurrentData) {
  d.send(m::ShowQuery{QueryEntityKind::People});
  QueryPane& p = pane();
  const std::uint64_t id = p.id;
  // A total of 42 cannot come from five persons, so it marks this result wherever it gets
  // installed.
  auto result = std::make_shared<const QueryResult>(QueryResult{QueryEntityKind::People, {}, QueryGrouping::None, 42, {}});

  // An old data revision: nothing installed; the pane, stale again, is
  // computed anew by its job after the update.
  const JobToken old_data = p.job.begin(ws().data_revision + 1000);
  const auto handled = d.send(m::QueryRecomputed{id, old_data, result});
  EXPECT_EQ(total(), 5u);
  // The total would be 5 even if nothing ran again. The second handled message, after the refused
  // answer itself, shows that a new run was started and answered.
  EXPECT_EQ(handled.size(), 2u);

  // A token the pane does not wait for: dropped.
  const JobToken current = pane().job.begin(ws().data_revision);
  JobToken other = current;
  // Same data revision, other generation: the token must match in both.
  other.generation += 7;
  d.send(m::QueryRecomputed{id, other, result});
  // The dropped answer must not end the wait, or the right answer after it would be refused too.
  EXPECT_TRUE(pane().job.running);
  d.send(m::QueryRecomputed{id, current, result});
  EXPECT_EQ(total(), 42u);
  EXPECT_FALSE(pane().job.running);

  // A failure of the awaited run keeps the older result and refuses exports.
  const JobToken failing = pane().job.begin(ws().data_revision);
  d.send(m::QueryRecomputeFailed{id, failing});
  EXPECT_TRUE(pane().job.failed);
  EXPECT_EQ(total(), 42u);
  EXPECT_FALSE(pane().result_ready());

  // An answer for a closed pane finds none.
  d.send(m::QueryRecomputed{id + 1000, current, result});
  EXPECT_EQ(d.app().find_query_pane(id + 1000), nullptr);
}

// The result a pane drops (a newer answer installed, the screen replaced by
// a fresh one) outlives the handler: the returned task frees it when its
// stream runs on the runtime's thread, never the GUI thread in the handler.
struct NoSink : tk::Sink {
  void send(tk::Message) override {}
};

// Runs the task's streams right here on the test's thread and returns how many there were. Actions
// of other kinds are skipped.
std::size_t run_streams(tk::Task& task) {
  std::size_t n = 0;
  NoSink sink;
  for (tk::task::Action& action : task.actions())
    if (auto* stream = std::get_if<tk::task::Stream>(&action)) {
      stream->produce(sink);
      ++n;
    }
  return n;
}

// Returns a reference into the outcome, which must outlive it. An outcome that was not consumed
// makes std::get throw and fails the test.
tk::Task& task_of(HandlerOutcome& out) { return std::get<HandlerOutcome::Consumed>(out.value).task; }

TEST_F(QueryHandlerFixture, ReplacedResultsAreFreedByTheTaskNotTheHandler) {
  d.send(m::ShowQuery{QueryEntityKind::People});
  // A weak pointer watches the result without keeping it alive.
  std::weak_ptr<const QueryResult> first = *pane().job.result;
  ASSERT_FALSE(first.expired());

  // A newer answer installed.
  const JobToken token = pane().job.begin(ws().data_revision);
  auto newer = std::make_shared<const QueryResult>(QueryResult{QueryEntityKind::People, {}, QueryGrouping::None, 42, {}});
  // Called directly and not through the driver, so the returned task is still unrun when the
  // checks between handler and task are made.
  HandlerOutcome out = handle_query_message(d.app(), Message(m::QueryRecomputed{pane().id, token, newer}));
  // Lets go of the test's own reference; otherwise the result could not expire later, when the
  // next screen replaces this one.
  newer.reset();
  EXPECT_EQ(total(), 42u);
  EXPECT_FALSE(first.expired());
  EXPECT_EQ(run_streams(task_of(out)), 1u);
  EXPECT_TRUE(first.expired());

  // A fresh screen over the one in front and over a parked one.
  std::weak_ptr<const QueryResult> shown = *pane().job.result;
  HandlerOutcome fresh = handle_query_message(d.app(), Message(m::ShowQuery{QueryEntityKind::Places}));
  EXPECT_FALSE(shown.expired());
  run_streams(task_of(fresh));
  EXPECT_TRUE(shown.expired());
  std::weak_ptr<const QueryResult> parked = *pane().job.result;
  // Puts another view in front. The query screen is parked with its result still alive, and the
  // next ShowQuery has to hand that result to its task as well.
  d.send(m::ShowStats{});
  ASSERT_EQ(screen(), nullptr);
  EXPECT_FALSE(parked.expired());
  HandlerOutcome again = handle_query_message(d.app(), Message(m::ShowQuery{QueryEntityKind::People}));
  EXPECT_FALSE(parked.expired());
  run_streams(task_of(again));
  EXPECT_TRUE(parked.expired());
  EXPECT_EQ(total(), 5u);

  // An answer the pane does not wait for frees nothing of the pane's.
  std::weak_ptr<const QueryResult> kept = *pane().job.result;
  // Begins a run, then answers with another generation, so the answer is dropped and the pane's
  // result stays where it is.
  JobToken other = pane().job.begin(ws().data_revision);
  other.generation += 7;
  HandlerOutcome dropped = handle_query_message(
      d.app(), Message(m::QueryRecomputed{pane().id, other, std::make_shared<const QueryResult>()}));
  EXPECT_EQ(run_streams(task_of(dropped)), 0u);
  EXPECT_FALSE(kept.expired());
}

TEST_F(QueryHandlerFixture, MessagesWithoutAQueryScreenAreConsumedWithoutEffect) {
  for (Message m : std::vector<Message>{m::QueryAddCondition{{}}, m::QueryShowMore{}, m::QueryAddPane{},
                                        m::QuerySaveCurrent{}, m::QueryExportCsv{}}) {
    const HandlerOutcome out = handle_query_message(d.app(), m);
    EXPECT_TRUE(out.is_consumed());
  }
  EXPECT_EQ(screen(), nullptr);
  // A message of another kind is left for other handlers, unlike a query message that merely finds
  // no screen to act on.
  EXPECT_FALSE(handle_query_message(d.app(), Message(m::StatusTick{})).is_consumed());
}

// The threshold of evaluation at once: 2,000 persons still on the GUI thread,
// 2,001 through the pane's job.
class QueryThresholdTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(QueryThresholdTest, EditsEvaluateAtOnceUpToTwoThousandPersons) {
  testing::Driver d{testing::registry_vault(GetParam())};
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  ASSERT_EQ(d.app().workspace()->tree->persons.size(), GetParam());
  const bool deferred = GetParam() > 2000;
  // Counts the job answers among the handled messages. An evaluation at once sends none, so the
  // count tells the two ways apart.
  auto jobs_of = [](const std::vector<Message>& handled) {
    std::size_t n = 0;
    for (const Message& m : handled) n += m.get_if<m::QueryRecomputed>() != nullptr;
    return n;
  };
  EXPECT_EQ(jobs_of(d.send(m::ShowQuery{QueryEntityKind::People})), deferred ? 1u : 0u);
  EXPECT_EQ(jobs_of(d.send(m::QueryAddCondition{{}})), deferred ? 1u : 0u);
  const QueryPane& pane = d.app().workspace()->main_tab.as<QueryScreen>()->panes.at(0);
  ASSERT_TRUE(pane.job.result);
  // The added condition is the default one, Name with Has, which every generated person meets, so
  // the total stays at the number of persons.
  EXPECT_EQ((*pane.job.result)->total, GetParam());
}

// Both sides of the limit: 2,000 is still evaluated at once, 2,001 is deferred.
INSTANTIATE_TEST_SUITE_P(Persons, QueryThresholdTest, ::testing::Values(std::size_t{2000}, std::size_t{2001}));

}  // namespace
}  // namespace corvane::ui
