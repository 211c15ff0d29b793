// The duplicate cases end to end on a copy of the example vault with a
// planted duplicate, made a git repository: merge with its confirmation,
// the notes on disk and the commits afterwards, a merge whose rewrite
// fails, and the dismissed pairs in config.toml.
#include "gui/handlers/duplicates.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "gui/app/screens/compare.hpp"
#include "history/git_vault.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "vault/git.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::source_dir;
using corvane::testing::spit;

// Jan Wrona (I5) twice: "Janek" is a second child of the same couple, with
// a relation to Jan, one to I13 and that one again.
constexpr const char* kPlanted =
    "---\ntype: person\ngiven: Janek\nmarried_name: Wrona\nsex: male\nborn: '1864'\n"
    "parents:\n- '[[I1|Wojciech Wrona]]'\n- '[[I2|Katarzyna Wrona]]'\nparent_unions:\n- U1\n"
    "relations:\n- {kind: godparent, person: '[[I5|Jan Wrona]]'}\n"
    "- {kind: godparent, person: '[[I13]]'}\n- {kind: godparent, person: '[[I13]]'}\n"
    "gedcom_id: '@I31@'\n---\n";

struct DuplicateVault : ::testing::Test {
  fs::path vault;
  std::unique_ptr<testing::Driver> d;

  void SetUp() override {
    d = std::make_unique<testing::Driver>([&](testing::ScratchHome& home) {
      vault = home.root() / "Wrona family";
      fs::copy(source_dir() / "examples" / "vault", vault, fs::copy_options::recursive);
      spit(vault / "Persons" / "I31.md", kPlanted);
      testing::commit_all(vault, "first");
      home.write_settings(fmt::format(
          "update_check = false\nautocommit = false\n[[vaults]]\nid = \"w\"\nname = \"Wrona\"\npath = \"{}\"\n",
          vault.string()));
    });
    d->start();
    ASSERT_TRUE(d->app().vault_open());
    ASSERT_TRUE(ws().tree->persons.contains("@I31@"));
  }
  App& app() { return d->app(); }
  VaultWorkspace& ws() { return *d->app().workspace(); }
  std::string shown() const { return d->app().status ? d->app().status->text : "<none>"; }

  const Family* family_of_couple(const std::string& a, const std::string& b) {
    for (const auto& [id, f] : ws().tree->families)
      if (f.partner1 == a && f.partner2 == b) return &f;
    return nullptr;
  }
};

TEST_F(DuplicateVault, AConfirmedMergeRewritesTheNotesCommitsAndReloadsOnTheKeptPerson) {
  ws().selected_person = "@I31@";
  d->send(m::MergeDuplicate{"@I5@", "@I31@"});
  ASSERT_TRUE(ws().overlay);
  const auto* confirm = std::get_if<ConfirmOverlay>(&*ws().overlay);
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->title, lookup_text("duplicates.confirm_title"));
  EXPECT_EQ(confirm->body, lookup_text(git_available() ? "duplicates.confirm_body" : "duplicates.confirm_body_nogit"));
  // Nothing happens before the answer.
  EXPECT_TRUE(ws().tree->persons.contains("@I31@"));

  d->send(m::ConfirmAccept{});
  ASSERT_TRUE(app().vault_open()) << shown();
  EXPECT_FALSE(app().import_progress.busy);
  EXPECT_EQ(ws().selected_person, "@I5@");
  EXPECT_FALSE(ws().tree->persons.contains("@I31@"));
  EXPECT_FALSE(fs::exists(vault / "Persons" / "I31.md"));

  // Read back from disk: the couple lists Jan once and the repeated
  // relation stands once.
  const Family* parents = family_of_couple("@I1@", "@I2@");
  ASSERT_TRUE(parents);
  EXPECT_EQ(std::count(parents->children.begin(), parents->children.end(), "@I5@"), 1);
  const Person& jan = ws().tree->persons.at("@I5@");
  std::size_t to_jozef = 0;
  for (const Relation& r : jan.relations) to_jozef += r.target == "I13" || r.target == "@I13@";
  EXPECT_EQ(to_jozef, 1u);

  if (git_available()) {
    const auto log = testing::commits_of(vault);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.front().subject, "Merge duplicate: Janek Wrona into Jan Wrona");
  }
}

TEST_F(DuplicateVault, MergingAPersonIntoThemselvesOnlyTakesNewRevisions) {
  const Revision before = ws().data_revision;
  const FamilyTree tree_before = *ws().tree;
  d->send(m::MergeDuplicateConfirmed{"@I5@", "@I5@"});
  EXPECT_NE(ws().data_revision, before);
  EXPECT_EQ(ws().tree->persons.size(), tree_before.persons.size());
  EXPECT_EQ(ws().tree->families.size(), tree_before.families.size());
  EXPECT_FALSE(app().import_progress.busy);
  EXPECT_TRUE(std::holds_alternative<Ready>(app().phase));
}

TEST_F(DuplicateVault, AFailedRewriteShowsTheErrorAndTheFilesAreReadAgain) {
  struct Case {
    const char* what;
    bool needs_non_root;
  };
  const Case cases[] = {
      {"the persons folder is read-only", true},
      {"the safety-net folder is taken by a file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Root writes into read-only folders: that way of failing does not bite.
    if (c.needs_non_root && geteuid() == 0) continue;
    const fs::path blocker = vault / vault_backup_folder_name();
    if (c.needs_non_root) {
      fs::permissions(vault / "Persons", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
    } else {
      fs::remove_all(blocker);
      spit(blocker, "not a folder");
    }
    d->send(m::MergeDuplicateConfirmed{"@I5@", "@I31@"});
    if (c.needs_non_root)
      fs::permissions(vault / "Persons", fs::perms::owner_write, fs::perm_options::add);
    else
      fs::remove(blocker);

    ASSERT_TRUE(app().status);
    EXPECT_TRUE(app().status->is_error());
    // A safety-net folder taken by a file is named before the merge begins.
    EXPECT_TRUE(shown().starts_with("The merge failed: ") || shown().find("is a link or not a folder") != std::string::npos)
        << shown();
    // The full reload ran inline: the graph is the disk's again.
    ASSERT_TRUE(app().vault_open());
    EXPECT_FALSE(app().full_reload_pending);
    EXPECT_TRUE(ws().tree->persons.contains("@I31@"));
    EXPECT_TRUE(fs::exists(vault / "Persons" / "I31.md"));
  }
}

TEST_F(DuplicateVault, DismissingAPairEitherWayRoundStoresItOnce) {
  const auto stored = [&] {
    return vault_people_settings(load_app_config().archives, vault).dismissed;
  };
  d->send(m::DismissDuplicate{"@I5@", "@I31@"});
  d->send(m::DismissDuplicate{"@I31@", "@I5@"});
  const std::vector<std::pair<std::string, std::string>> one = {{"@I31@", "@I5@"}};
  EXPECT_EQ(stored(), one);
  EXPECT_EQ(ws().dismissed_pairs.size(), 1u);
  EXPECT_TRUE(ws().dismissed_pairs.contains(ordered_pair("@I5@", "@I31@")));

  d->send(m::RestoreDismissedDuplicates{});
  EXPECT_TRUE(stored().empty());
  EXPECT_TRUE(ws().dismissed_pairs.empty());

  // With nothing dismissed in memory the file is not touched.
  const fs::path file = app_config_path();
  const std::string before = slurp(file);
  spit(file, before + "\n# hand-written\n");
  d->send(m::RestoreDismissedDuplicates{});
  EXPECT_EQ(slurp(file), before + "\n# hand-written\n");
}

TEST_F(DuplicateVault, DismissingThePairOnTheCompareScreenClosesIt) {
  app().open_compare("@I5@", "@I31@", 90, "same name");
  ASSERT_TRUE(ws().main_tab.as<CompareScreen>());
  d->send(m::DismissDuplicate{"@I31@", "@I5@"});  // another order: not this screen
  EXPECT_TRUE(ws().main_tab.as<CompareScreen>());
  d->send(m::DismissDuplicate{"@I5@", "@I31@"});
  EXPECT_FALSE(ws().main_tab.as<CompareScreen>());
}

TEST(PersonLabel, NameElseTheIdWithoutItsMarks) {
  FamilyTree tree;
  Person anna;
  anna.id = "@I1@";
  anna.name.given = "Anna";
  tree.persons.emplace("@I1@", anna);
  Person nameless;
  nameless.id = "@I2@";
  tree.persons.emplace("@I2@", nameless);
  EXPECT_EQ(person_label(tree, "@I1@"), "Anna");
  EXPECT_EQ(person_label(tree, "@I2@"), "I2");
  EXPECT_EQ(person_label(tree, "@@I9@"), "I9");
  EXPECT_EQ(ordered_pair("b", "a"), (std::pair<std::string, std::string>{"a", "b"}));
  EXPECT_EQ(ordered_pair("a", "a"), (std::pair<std::string, std::string>{"a", "a"}));
}

}  // namespace
}  // namespace corvane::ui
