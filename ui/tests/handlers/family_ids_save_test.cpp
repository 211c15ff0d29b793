// The id a save gives the family it makes: the example vault copied to a
// scratch folder and opened through the driver, spouses added and removed
// through the form's messages, Save and its job run inline. Whatever the
// graph kept for the ids, each new family's id is the one the walk over
// every family gives for the graph the save started from.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include <fmt/format.h>

#include "edit/draft.hpp"
#include "edit/family_numbers.hpp"
#include "edit/planner.hpp"
#include "gui/state/kept_family_numbers.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

std::set<std::string> family_ids_of(const FamilyTree& tree) {
  std::set<std::string> ids;
  for (const auto& [id, family] : tree.families) ids.insert(id);
  return ids;
}

// next_family_id by the walk over the graph's families (no index kept here).
std::string walked_next_family_id(const FamilyTree& tree) {
  ReconcileContext context(tree);
  return next_family_id(context);
}

// Moves the family `from` to the id `to` as a change the graph's log does
// not name (a plain tree_mut), the persons' lists following.
void move_family_unlogged(App& app, const std::string& from, const std::string& to) {
  FamilyTree& tree = app.tree_mut();
  Family family = std::move(tree.families.at(from));
  tree.families.erase(from);
  family.id = to;
  tree.families.insert_or_assign(to, std::move(family));
  tree.rebuild_family_memberships();
}

struct FamilyIdsOfSaves : ::testing::Test {
  std::unique_ptr<testing::Driver> d;

  void SetUp() override {
    d = std::make_unique<testing::Driver>([&](testing::ScratchHome& home) {
      const fs::path vault = home.root() / "Example";
      fs::copy(corvane::testing::source_dir() / "examples" / "vault", vault, fs::copy_options::recursive);
      home.write_settings(fmt::format(
          "update_check = false\nautocommit = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
          vault.string()));
    });
    d->start();
    ASSERT_TRUE(d->app().vault_open());
  }
  VaultWorkspace& ws() { return *d->app().workspace(); }
  // What the walk gives, and the families, for the graph the last save
  // started from.
  std::string expected;
  std::set<std::string> before;

  void save_with(const std::string& person, const Message& change) {
    ws().selected_person = person;
    d->send(m::BeginEdit{});
    ASSERT_EQ(ws().edited_person, person);
    d->send(change);
    expected = walked_next_family_id(*ws().tree);
    before = family_ids_of(*ws().tree);
    d->send(m::Save{});
    ASSERT_EQ(testing::status_text(d->app()), "Saved.");
  }
  std::string highest_family() {
    std::string best;
    std::uint32_t highest = 0;
    for (const auto& [id, family] : ws().tree->families)
      if (auto n = family_id_number(id); n && *n >= highest) highest = *n, best = id;
    return best;
  }
};

TEST_F(FamilyIdsOfSaves, EverySaveMakingAFamilyTakesTheIdTheWalkGives) {
  // The spouse's index in the draft of @I1@ once @I9@ and @I10@ are added.
  auto union_index = [&](const std::string& partner) {
    const auto& unions = ws().edit_states.at("@I1@").draft.unions;
    return static_cast<std::size_t>(
        std::ranges::find_if(unions, [&](const UnionDraft& u) { return u.partner == partner; }) - unions.begin());
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    int families;  // how many more families the save leaves
  };
  const std::vector<Step> steps = {
      {"a spouse added", [&] { save_with("@I1@", m::EditPersonSpouseAdd{"@I9@"}); }, 1},
      {"a second one", [&] { save_with("@I1@", m::EditPersonSpouseAdd{"@I10@"}); }, 1},
      {"the newest union removed: its family goes",
       [&] {
         ws().selected_person = "@I1@";
         d->send(m::BeginEdit{});
         save_with("@I1@", m::EditPersonSpouseRemoveConfirmed{union_index("@I10@")});
       },
       -1},
      {"a family made after a removal takes the number again",
       [&] { save_with("@I3@", m::EditPersonSpouseAdd{"@I11@"}); }, 1},
      {"the highest family moved to @F90@ unlogged, then a family made",
       [&] {
         move_family_unlogged(d->app(), highest_family(), "@F90@");
         save_with("@I4@", m::EditPersonSpouseAdd{"@I12@"});
       },
       1},
      {"@F90@ and @F91@ moved to ids of no number unlogged, then a family made",
       [&] {
         move_family_unlogged(d->app(), "@F90@", "@Fx@");
         move_family_unlogged(d->app(), "@F91@", "F91");
         save_with("@I6@", m::EditPersonSpouseAdd{"@I13@"});
       },
       1},
      {"one more, patched", [&] { save_with("@I7@", m::EditPersonSpouseAdd{"@I14@"}); }, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    const std::set<std::string> after = family_ids_of(*ws().tree);
    EXPECT_EQ(static_cast<int>(after.size()) - static_cast<int>(before.size()), step.families);
    std::vector<std::string> made;
    std::ranges::set_difference(after, before, std::back_inserter(made));
    if (step.families > 0) {
      EXPECT_EQ(made, std::vector<std::string>{expected});
    } else {
      EXPECT_TRUE(made.empty());
    }
    const KeptFamilyNumbers& kept = kept_family_numbers(ws().people_rows_memo);
    ASSERT_TRUE(kept.index) << "kept once a family was made";
    EXPECT_EQ(*kept.index, FamilyNumberIndex(*ws().tree)) << "patched to the graph of now";
  }
}

}  // namespace
}  // namespace corvane::ui
