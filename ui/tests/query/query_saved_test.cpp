// Saved queries on the query screen, on a real vault folder: the file read
// back after each step, outside changes kept, loaded entries followed by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gui/app/app.hpp"
#include "gui/app/messages/query.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/screens/query.hpp"
#include "query/registry_vault.hpp"
#include "query/store.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// Saves, loads and deletes named queries through messages and compares three things: the file, the
// list held by each pane, and the index of the entry a pane has loaded. Saving and deleting start
// from the file as it is on disk, so the index has to be worked out again by name after each
// change. People are already shown when a test begins, which gives the pane a query to save.
struct QuerySavedFixture : ::testing::Test {
  testing::Driver d{testing::registry_vault(4)};

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    d.send(m::ShowQuery{QueryEntityKind::People});
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  QueryScreen& screen() { return *ws().main_tab.as<QueryScreen>(); }
  QueryPane& pane() { return screen().panes.at(screen().active_pane); }
  // Reads the file anew on each call, independent of the lists the panes hold.
  std::vector<std::string> names_on_disk() {
    std::vector<std::string> out;
    for (const NamedQuery& q : load_saved_queries(ws().vault_root)) out.push_back(q.name);
    return out;
  }
  // The name has to be set first, since saving takes it from the pane.
  void save_as(std::string name) {
    d.send(m::QuerySaveName{std::move(name)});
    d.send(m::QuerySaveCurrent{});
  }
};

TEST_F(QuerySavedFixture, SavingTrimsReplacesInPlaceAndTellsCaseApart) {
  // Blank once trimmed, so nothing is saved and no file appears.
  save_as("   ");
  EXPECT_FALSE(fs::exists(ws().vault_root / "queries.toml"));
  save_as("  first  ");
  // Only the entry's name is trimmed; the text in the input stays as typed.
  EXPECT_EQ(pane().save_name, "  first  ");
  save_as("second");
  // Changes the query between the two saves, so that entry 0 shows whether the second "first"
  // replaced it.
  d.send(m::QueryGroupBy{QueryGrouping::Sex});
  const std::size_t total = (*pane().job.result)->total;
  save_as("first");
  // Differs in case only, so it is appended as a third entry, at index 2, and becomes the loaded
  // one.
  save_as("First");
  EXPECT_EQ(names_on_disk(), (std::vector<std::string>{"first", "second", "First"}));
  EXPECT_EQ(load_saved_queries(ws().vault_root)[0].query.group, QueryGrouping::Sex);
  EXPECT_EQ(pane().loaded_saved, std::optional<std::size_t>(2));
  EXPECT_FALSE(pane().preset);
  EXPECT_EQ((*pane().job.result)->total, total);
}

TEST_F(QuerySavedFixture, AnOutsideEntryWrittenMeanwhileIsKeptBySaveAndDelete) {
  save_as("mine");
  SavedQueryList outside = load_saved_queries(ws().vault_root);
  outside.push_back({"theirs", SavedQuery::for_entity(QueryEntityKind::Sources)});
  // Written past the App: the pane still lists only "mine" when the next save comes.
  ASSERT_TRUE(save_saved_queries(ws().vault_root, outside));
  save_as("another");
  EXPECT_EQ(names_on_disk(), (std::vector<std::string>{"mine", "theirs", "another"}));
  EXPECT_EQ(pane().saved.size(), 3u);
  d.send(m::QueryDeleteSavedConfirmed{"mine"});
  EXPECT_EQ(names_on_disk(), (std::vector<std::string>{"theirs", "another"}));
  // "another" was at index 2 and moves to 1 once "mine" is gone.
  EXPECT_EQ(pane().loaded_saved, std::optional<std::size_t>(1));
}

TEST_F(QuerySavedFixture, DeletingFollowsEachPanesLoadedEntryByName) {
  // The entries end up as a = 0, b = 1, c = 2, d = 3.
  for (const char* name : {"a", "b", "c", "d"}) save_as(name);
  d.send(m::QueryAddPane{});
  d.send(m::QueryLoadSaved{3});
  d.send(m::QueryInPane{0, Box<Message>(Message(m::QueryLoadSaved{1}))});
  EXPECT_EQ(screen().panes[0].loaded_saved, std::optional<std::size_t>(1));
  EXPECT_EQ(screen().panes[1].loaded_saved, std::optional<std::size_t>(3));
  const SavedQuery kept = screen().panes[0].query;
  d.send(m::QueryDeleteSavedConfirmed{"b"});
  // The deleted entry was the one loaded here, so the link is dropped while the query itself
  // stays.
  EXPECT_EQ(screen().panes[0].loaded_saved, std::nullopt);
  // Still "d", now at 3 - 1 = 2.
  EXPECT_EQ(screen().panes[1].loaded_saved, std::optional<std::size_t>(2));
  EXPECT_EQ(screen().panes[0].query, kept);
  EXPECT_EQ(names_on_disk(), (std::vector<std::string>{"a", "c", "d"}));
  // A name that is not listed writes nothing.
  const auto before = corvane::testing::slurp(ws().vault_root / "queries.toml");
  d.send(m::QueryDeleteSavedConfirmed{"zzz"});
  EXPECT_EQ(corvane::testing::slurp(ws().vault_root / "queries.toml"), before);
}

TEST_F(QuerySavedFixture, DeleteAsksFirstThroughTheConfirmation) {
  save_as("old");
  // Only opens the confirmation; the file changes when that is accepted.
  d.send(m::QueryDeleteSaved{"old"});
  ASSERT_TRUE(ws().overlay);
  EXPECT_EQ(names_on_disk(), (std::vector<std::string>{"old"}));
  d.send(m::ConfirmAccept{});
  EXPECT_TRUE(names_on_disk().empty());
  EXPECT_TRUE(pane().saved.empty());
}

TEST_F(QuerySavedFixture, LoadingFitsTheSortAndGroupingToTheEntity) {
  SavedQuery odd = SavedQuery::for_entity(QueryEntityKind::People);
  // Neither this sort nor the grouping by country fits people, so loading falls back to LabelAsc
  // and None.
  odd.sort = QuerySortKey::CountDesc;
  odd.group = QueryGrouping::Country;
  // Put straight into the pane's list, with no file behind it.
  pane().saved = {{"odd", odd}};
  d.send(m::QueryLoadSaved{0});
  EXPECT_EQ(pane().query.sort, QuerySortKey::LabelAsc);
  EXPECT_EQ(pane().query.group, QueryGrouping::None);
  EXPECT_EQ(pane().save_name, "odd");
  // There is no entry 5: the message is ignored and entry 0 stays loaded.
  d.send(m::QueryLoadSaved{5});
  EXPECT_EQ(pane().loaded_saved, std::optional<std::size_t>(0));
}

TEST_F(QuerySavedFixture, AFailedWriteStillListsTheEntryInBothPanes) {
  d.send(m::QueryAddPane{});
  // A folder of that name makes the write fail without relying on file permissions.
  fs::create_directories(ws().vault_root / "queries.toml");  // a folder where the file goes
  save_as("kept");
  ASSERT_TRUE(pane().save_error);
  EXPECT_NE(pane().save_error->find("queries.toml"), std::string::npos);
  // The entry is listed in the other pane too, although it never reached the disk.
  EXPECT_EQ(screen().panes[0].saved.size(), 1u);
  EXPECT_EQ(screen().panes[1].saved.size(), 1u);
}

}  // namespace
}  // namespace corvane::ui
