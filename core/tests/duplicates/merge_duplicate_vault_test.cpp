// The duplicate merge on a real vault folder: loaded, merged, written back
// by the rewrite pass, and read as text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "duplicates/person_merge.hpp"
#include "load/vault_load.hpp"
#include "test_support.hpp"
#include "vault/rewrite.hpp"
#include "vault_test_support.hpp"

namespace corvane::merge_duplicate_vault_test {
namespace {

namespace fs = std::filesystem;
using corvane::testing::IsolatedGitConfig;
using corvane::testing::ScopedEnv;
using corvane::testing::slurp;
using corvane::testing::spit;
using corvane::testing::source_dir;

constexpr std::string_view kSource = R"(---
type: source
title: Parish register of Lipowiec
gedcom_id: '@S1@'
---
)";

constexpr std::string_view kResearch = R"(---
type: research
title: The two Kowalskis
question: Is Johann the same man as Jan?
status: open
people:
- '[[I2|Johann Kowalski]]'
- '[[I1|Jan Kowalski]]'
gedcom_id: '@Q1@'
---

Compare [[I2|Johann Kowalski]] of the census with [[I1]]; see also [[I2#Census]].
)";

class MergeDuplicateVault : public ::testing::Test {
 protected:
  void SetUp() override {
    vault_ = dir_.path() / "vault";
    testing_vault::copy_tree(source_dir() / "core/tests/fixtures/duplicates/merge_duplicate/vault", vault_);
    spit(vault_ / "Sources/S1.md", kSource);
    spit(vault_ / "Research/Q1.md", kResearch);
    add_lines(vault_ / "Persons/I1.md", "gedcom_id: '@I1@'\n",
              "born_sources:\n- source: '[[S1|Parish register of Lipowiec]]'\n  page: '3'\n");
    add_lines(vault_ / "Persons/I2.md", "gedcom_id: '@I2@'\n",
              "born_sources:\n- source: '[[S1|Parish register of Lipowiec]]'\n  page: '9'\n"
              "died_sources:\n- source: '[[S1|Parish register of Lipowiec]]'\n  page: '40'\n");
    spit(vault_ / "Persons/I5.md", slurp(vault_ / "Persons/I5.md") + "\nHer father [[I2|Johann Kowalski]], or [[I2]].\n");
  }

  // Inserts `lines` before the line `before` of the note.
  static void add_lines(const fs::path& note, std::string_view before, std::string_view lines) {
    std::string text = slurp(note);
    const std::size_t at = text.find(before);
    ASSERT_NE(at, std::string::npos) << note;
    text.insert(at, lines);
    spit(note, text);
  }

  void merge(const std::string& keep, const std::string& drop) {
    auto tree = read_family_tree(vault_);
    ASSERT_TRUE(tree) << tree.error().display();
    ASSERT_TRUE(merge_duplicate_pair(*tree, keep, drop));
    RewriteRequest request;
    request.vault_root = vault_;
    request.mode = RewriteMode::Merge;
    request.commit_message = "merge";
    request.snapshot_message = "before";
    auto written = rewrite_vault(*tree, std::nullopt, request, {});
    ASSERT_TRUE(written) << written.error().message;
  }

  testing_vault::TempDir dir_;
  fs::path vault_;
  ScopedEnv config_home_{"XDG_CONFIG_HOME", (dir_.path() / "config").c_str()};
  IsolatedGitConfig git_config_;
};

TEST_F(MergeDuplicateVault, CitationsAndLinksFollowTheKeptPerson) {
  merge("@I1@", "@I2@");
  ASSERT_FALSE(fs::exists(vault_ / "Persons/I2.md"));

  // The kept birth stays, and cites what either record cited; the death
  // came whole from the dropped record.
  const std::string kept = slurp(vault_ / "Persons/I1.md");
  EXPECT_NE(kept.find("born: 1850-03-01\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("born_sources:\n- source: '[[S1|Parish register of Lipowiec]]'\n  page: '3'\n"
                      "- source: '[[S1|Parish register of Lipowiec]]'\n  page: '9'\n"),
            std::string::npos)
      << kept;
  EXPECT_NE(kept.find("died_sources:\n- source: '[[S1|Parish register of Lipowiec]]'\n  page: '40'\n"),
            std::string::npos)
      << kept;

  // The research note names the kept person once; the links of its body
  // and of a person's body name the kept note and show what they showed.
  const std::string research = slurp(vault_ / "Research/Q1.md");
  EXPECT_NE(research.find("people:\n- '[[I1|Jan Kowalski]]'\ngedcom_id"), std::string::npos) << research;
  EXPECT_EQ(research.find("I2"), std::string::npos) << research;
  EXPECT_NE(research.find("Compare [[I1|Johann Kowalski]] of the census with [[I1]]; see also [[I1#Census]].\n"),
            std::string::npos)
      << research;
  const std::string daughter = slurp(vault_ / "Persons/I5.md");
  EXPECT_NE(daughter.find("Her father [[I1|Johann Kowalski]], or [[I1]].\n"), std::string::npos) << daughter;
  EXPECT_EQ(daughter.find("I2"), std::string::npos) << daughter;

  // A second read finds the links whole: nothing names a missing person.
  auto again = read_family_tree(vault_);
  ASSERT_TRUE(again) << again.error().display();
  EXPECT_EQ(again->research_notes.begin()->second.people.size(), 1u);
}

}  // namespace
}  // namespace corvane::merge_duplicate_vault_test
