/*
 * Runs rewrite_vault from end to end on a temporary vault and checks both the files it leaves and
 * the stages it reports through its callback. The trees come from small_tree or from a copy of the
 * example vault, and the mode in the request decides what happens to notes already there. Replace
 * sets the old notes aside, Merge removes those whose record the tree lacks, and Fresh moves
 * nothing. Media links are resolved before any note is written, and a merge over unreadable notes
 * is refused before anything changes.
 */
#include "vault/rewrite.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "load/vault_load.hpp"
#include "notes/writer.hpp"
#include "vault/git.hpp"
#include "vault/safety_net.hpp"

namespace rewrite_test {

namespace fs = std::filesystem;
using namespace corvane;



// Builds the smallest tree with a link between two notes: person @I1@, written as Persons/I1.md,
// and research note R1, which names that person. The given name is the marker the tests search for
// to tell which tree a note came from.
FamilyTree small_tree(const std::string& given) {
  FamilyTree t;
  Person p = Person::create("@I1@");
  p.name.given = given;
  p.name.full = given;
  t.persons.emplace(p.id, p);
  ResearchNote r;
  r.id = "R1";
  r.title = "Question";
  r.people = {"@I1@"};
  t.research_notes.emplace(r.id, r);
  return t;
}

class RewriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test processes that run side by side out of each
    // other's folders. A leftover under the same name is removed before use.
    base_ = fs::temp_directory_path() / ("corvane-rewrite-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    vault_ = base_ / "vault";
    fs::create_directories(vault_);
    fs::create_directories(base_ / "config");
    config_home_.set((base_ / "config").c_str());
  }
  void TearDown() override { fs::remove_all(base_); }
  fs::path base_, vault_;
  corvane::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", nullptr};
  // The snapshot and final commits run git.
  corvane::testing::IsolatedGitConfig git_config_;
};


TEST_F(RewriteTest, ReplaceSetsNotesAsideWritesAndUnlinksResearch) {
  ASSERT_TRUE(write_all_notes(small_tree("Old"), vault_).has_value());
  fs::create_directories(vault_ / "Persons/Sub");
  // Moved by hand into a subfolder, so the pass has to find the note where it lies and not at the
  // path it would write itself.
  fs::rename(vault_ / "Persons/I1.md", vault_ / "Persons/Sub/I1.md");
  std::string research_before = corvane::testing::slurp(vault_ / "Research/R1.md");
  // Without a link beforehand, its absence after the pass would prove nothing.
  ASSERT_NE(research_before.find("[[I1"), std::string::npos) << research_before;
  {
    std::ofstream(vault_ / "plain.md") << "no front matter\n";
  }

  FamilyTree incoming = small_tree("New");
  // The incoming tree has no research notes, so the one counted as kept can only be the one
  // already in the vault.
  incoming.research_notes.clear();
  std::vector<RewriteStage> stages;
  RewriteRequest request{"before", "after", vault_, nullptr, false, RewriteMode::Replace, nullptr, {}, {}};
  auto outcome = rewrite_vault(incoming, std::nullopt, request, [&](RewriteStage s) { stages.push_back(s); });
  ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
  EXPECT_EQ(outcome->research_kept, 1u);

  std::vector<RewriteStage> expected{RewriteStage::Clearing, RewriteStage::Writing, RewriteStage::Committing};
  // The snapshot stage is reported only where git is available, while the committing stage is
  // expected either way. With no media source there is no media stage.
  if (git_available()) expected.insert(expected.begin(), RewriteStage::Snapshot);
  EXPECT_EQ(stages, expected);

  // The old person note went into the safety net with its folder.
  bool found = false;
  // The search goes through the whole backup folder and does not rely on how it is laid out above
  // Sub. Matching the parent's name as well shows that the note's subfolder was kept.
  for (const auto& entry : fs::recursive_directory_iterator(vault_ / vault_backup_folder_name()))
    if (entry.path().filename() == "I1.md" && entry.path().parent_path().filename() == "Sub") found = true;
  EXPECT_TRUE(found);
  EXPECT_FALSE(fs::exists(vault_ / "Persons/Sub/I1.md"));
  EXPECT_NE(corvane::testing::slurp(vault_ / "Persons/I1.md").find("New"), std::string::npos);
  EXPECT_TRUE(fs::exists(vault_ / "plain.md"));

  std::string research = corvane::testing::slurp(vault_ / "Research/R1.md");
  // The link turns into the plain name. @I1@ was Old and is now New, so a link left in place would
  // point the research at a different person.
  EXPECT_EQ(research.find("[["), std::string::npos) << research;
  EXPECT_NE(research.find("- Old"), std::string::npos) << research;
}

TEST_F(RewriteTest, MergeKeepsNotesOfTheTreeAndFreshMovesNothing) {
  ASSERT_TRUE(write_all_notes(small_tree("Old"), vault_).has_value());
  {
    // @I9@ is not in the merged tree, so this note has to go. R1 is in the tree and therefore
    // keeps its link, unlike after a replace.
    std::ofstream(vault_ / "Persons/Stray.md") << "---\ntype: person\ngedcom_id: '@I9@'\n---\n";
  }
  FamilyTree tree = small_tree("Merged");
  std::vector<RewriteStage> stages;
  RewriteRequest merge{"before", "after", vault_, nullptr, false, RewriteMode::Merge, nullptr, {}, {}};
  ASSERT_TRUE(rewrite_vault(tree, std::nullopt, merge, [&](RewriteStage s) { stages.push_back(s); }).has_value());
  EXPECT_FALSE(fs::exists(vault_ / "Persons/Stray.md"));
  EXPECT_NE(corvane::testing::slurp(vault_ / "Research/R1.md").find("[[I1"), std::string::npos);
  EXPECT_NE(corvane::testing::slurp(vault_ / "Persons/I1.md").find("Merged"), std::string::npos);

  fs::path fresh = base_ / "fresh";
  fs::create_directories(fresh);
  // Cleared because the merge above reported into the same list.
  stages.clear();
  RewriteRequest demo{"", "demo", fresh, nullptr, false, RewriteMode::Fresh, nullptr, {}, {}};
  ASSERT_TRUE(rewrite_vault(tree, std::nullopt, demo, [&](RewriteStage s) { stages.push_back(s); }).has_value());
  // Fresh has neither a snapshot nor a clearing stage, whether or not git is available.
  EXPECT_EQ(stages, (std::vector<RewriteStage>{RewriteStage::Writing, RewriteStage::Committing}));
  EXPECT_TRUE(fs::exists(fresh / "Persons/I1.md"));
}

TEST_F(RewriteTest, MediaLinksAreCopiedIntoTheVault) {
  fs::path import_folder = base_ / "import";
  fs::create_directories(import_folder);
  std::ofstream(import_folder / "photo.jpg", std::ios::binary) << "\xFF\xD8\xFF picture";
  FamilyTree tree = small_tree("Pictured");
  tree.persons.at("@I1@").media = {"photo.jpg"};
  std::vector<RewriteStage> stages;
  RewriteRequest request{"", "demo", vault_, std::make_shared<const MediaSource>(MediaFolder{import_folder}), false,
                         RewriteMode::Fresh, nullptr, {}, {}};
  auto outcome = rewrite_vault(tree, std::nullopt, request, [&](RewriteStage s) { stages.push_back(s); });
  ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
  EXPECT_EQ(outcome->media.copied, 1u);
  ASSERT_EQ(outcome->media.written.size(), 1u);
  EXPECT_TRUE(fs::exists(vault_ / outcome->media.written[0]));
  // Media comes before writing because notes must be written with the stored names, which are
  // known only once the files are copied.
  EXPECT_EQ(stages.front(), RewriteStage::Media);
  // The pass rewrites the links in the caller's tree, not in a copy, so the tree holds the stored
  // name afterwards.
  EXPECT_NE(tree.persons.at("@I1@").media.at(0), "photo.jpg");
}

// A merge over the example vault with notes it could not read is refused,
// naming the first of them: without their records it would rewrite their
// relatives' notes and add their persons again. Every note stays as it is.
TEST_F(RewriteTest, MergeWithNotesTheVaultCouldNotReadIsRefusedAndTouchesNothing) {
  fs::copy(corvane::testing::source_dir() / "examples/vault", vault_, fs::copy_options::recursive);
  struct Case {
    const char* rel;
    const char* text;
  };
  const Case cases[] = {
      // A scalar where a list belongs: the load lists the note as unreadable.
      {"Persons/I40.md", "---\ntype: person\ngedcom_id: '@I40@'\ngiven: Adam\ntags: family-lore\n---\n"},
      // The source reader rejects it; the load passes it over.
      {"Sources/Torn.md", "---\ntype: source\ntitle: [Torn, page]\ngedcom_id: '@S9@'\n---\n"},
      // A second, readable note of a record the merge would write at its own path.
      {"Persons/Old copy.md", "---\ntype: person\ngedcom_id: '@I1@'\ngiven: Wojciech\n---\n"},
  };
  // Written in binary so that the byte comparison after the refusal holds on every platform.
  for (const auto& c : cases) std::ofstream(vault_ / c.rel, std::ios::binary) << c.text;

  auto loaded = read_family_tree(vault_);
  ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
  FamilyTree tree = std::move(*loaded);
  // Both are listed for the user; the readable copy is not.
  std::set<std::string> unreadable;
  for (const auto& problem : tree.unreadable_notes) unreadable.insert(problem.rel);
  EXPECT_EQ(unreadable, (std::set<std::string>{"Persons/I40.md", "Sources/Torn.md"}));
  const std::string before_i1 = corvane::testing::slurp(vault_ / "Persons/I1.md");

  RewriteRequest merge{"before", "after", vault_, nullptr, false, RewriteMode::Merge, nullptr, {}, {}};
  auto outcome = rewrite_vault(tree, std::nullopt, merge, [](RewriteStage) {});
  ASSERT_FALSE(outcome.has_value());
  EXPECT_NE(outcome.error().message.find("Persons/I40.md"), std::string::npos) << outcome.error().message;
  // Two notes are unreadable: the message names the first and counts the remaining one. The
  // readable second copy of @I1@ does not enter the count.
  EXPECT_NE(outcome.error().message.find("and 1 more"), std::string::npos) << outcome.error().message;
  for (const auto& c : cases) EXPECT_EQ(corvane::testing::slurp(vault_ / c.rel), c.text) << c.rel;
  EXPECT_EQ(corvane::testing::slurp(vault_ / "Persons/I1.md"), before_i1);
  // No backup folder means the refusal came before any note was set aside, not after a rollback
  // that put them back.
  EXPECT_FALSE(fs::exists(vault_ / vault_backup_folder_name()));
}

}  // namespace rewrite_test
