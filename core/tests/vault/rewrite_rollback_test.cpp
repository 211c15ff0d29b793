#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

#include "load/vault_load.hpp"
#include "test_support.hpp"
#include "vault/git.hpp"
#include "vault/rewrite.hpp"
#include <vector>

namespace rewrite_rollback_test {

namespace fs = std::filesystem;
using namespace corvane;

namespace {

// Every regular file of the vault (its history aside) with its bytes.
std::map<std::string, std::string> vault_files(const fs::path& vault) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(vault); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path().filename() == ".git") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) files[it->path().lexically_relative(vault).generic_string()] = corvane::testing::slurp(it->path());
  }
  return files;
}

// The paths whose bytes differ between two listings (or that only one has).
std::vector<std::string> changed_paths(const std::map<std::string, std::string>& a,
                                       const std::map<std::string, std::string>& b) {
  std::vector<std::string> changed;
  for (const auto& [path, bytes] : a)
    if (!b.contains(path) || b.at(path) != bytes) changed.push_back(path);
  for (const auto& [path, bytes] : b)
    if (!a.contains(path)) changed.push_back(path);
  return changed;
}

class RewriteRollback : public ::testing::TestWithParam<RewriteMode> {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("corvane-rollback-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(static_cast<int>(GetParam())));
    fs::remove_all(base_);
    vault_ = base_ / "vault";
    fs::create_directories(base_ / "config");
    config_home_.set((base_ / "config").c_str());
    fs::copy(corvane::testing::source_dir() / "examples/vault", vault_, fs::copy_options::recursive);
    ASSERT_TRUE(ensure_git_repo(vault_));
  }
  void TearDown() override { fs::remove_all(base_); }
  fs::path base_, vault_;
  corvane::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", nullptr};
  corvane::testing::IsolatedGitConfig git_config_;
};

// A pass whose writing step fails part way (a folder stands where one new
// note goes) leaves every file of the vault as it was: the notes set aside
// come back, the notes written and changed go or get their old bytes, the
// photo the media step copied is taken back.
TEST_P(RewriteRollback, AFailedWriteLeavesTheVaultAsItWas) {
  auto loaded = read_family_tree(vault_);
  ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
  FamilyTree tree = std::move(*loaded);
  ASSERT_GT(tree.persons.size(), 3u);
  // Every note of the pass would change.
  for (auto& [id, person] : tree.persons) person.name.given = person.name.given.value_or("") + " Renamed";
  Person blocked = Person::create("@I999@");
  blocked.name.given = "Blocked";
  blocked.media = {"photo.jpg"};
  tree.persons.emplace(blocked.id, blocked);
  fs::create_directories(vault_ / "Persons/I999.md/inside");
  corvane::testing::spit(vault_ / "Persons/I999.md/inside/kept.txt", "not a note\n");
  fs::create_directories(base_ / "import");
  corvane::testing::spit(base_ / "import/photo.jpg", "\xFF\xD8\xFF picture");

  const auto before = vault_files(vault_);
  RewriteRequest request{"before", "after", vault_,
                         std::make_shared<const MediaSource>(MediaFolder{base_ / "import"}), false, GetParam(),
                         nullptr, {}, {}};
  std::vector<RewriteStage> stages;
  auto outcome = rewrite_vault(tree, std::nullopt, request, [&](RewriteStage s) { stages.push_back(s); });
  ASSERT_FALSE(outcome.has_value());
  ASSERT_FALSE(stages.empty());
  EXPECT_EQ(stages.back(), RewriteStage::Writing);
  EXPECT_EQ(changed_paths(vault_files(vault_), before), std::vector<std::string>{});

  // The vault still reads as before, and a second pass without the
  // obstacle goes through.
  fs::remove_all(vault_ / "Persons/I999.md");
  EXPECT_TRUE(rewrite_vault(tree, std::nullopt, request, {}).has_value());
  EXPECT_NE(corvane::testing::slurp(vault_ / "Persons/I999.md").find("Blocked"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Modes, RewriteRollback, ::testing::Values(RewriteMode::Replace, RewriteMode::Merge),
                         [](const auto& info) { return info.param == RewriteMode::Replace ? "Replace" : "Merge"; });

}  // namespace

}  // namespace rewrite_rollback_test
