// Opening a vault under git: what the open writes into counters.toml (the
// stamps the example vault lacks) is committed on its own, so that a clean
// work tree stays clean; an edit of the user's in that file is left to them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/dispatcher.hpp"
#include "history/git_vault.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "vault/counters.hpp"
#include "vault/git.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

std::string git_text(const fs::path& vault, std::vector<std::string> args) {
  auto out = git_output(vault, args);
  EXPECT_TRUE(out) << (out ? "" : out.error().display());
  return out ? *out : std::string();
}

struct OpenStamp : ::testing::Test {
  corvane::testing::IsolatedGitConfig git_config;
  fs::path vault;

  // A git copy of the example vault, committed whole, opened with automatic
  // commits on or off; `before_open` runs on the committed copy.
  std::unique_ptr<testing::Driver> open(bool autocommit, const std::function<void(const fs::path&)>& before_open = {}) {
    auto d = std::make_unique<testing::Driver>([&](testing::ScratchHome& home) {
      vault = home.copy_example_vault();
      testing::commit_all(vault, "Example");
      if (before_open) before_open(vault);
      home.write_settings(fmt::format("update_check = false\nautocommit = {}\n[[vaults]]\nid = \"ex\"\n"
                                      "name = \"Example\"\npath = \"{}\"\n",
                                      autocommit ? "true" : "false", vault.string()));
    });
    d->start();
    EXPECT_TRUE(d->app().vault_open());
    return d;
  }
};

TEST_F(OpenStamp, TheOpensStampIsCommittedOnItsOwnAndTheTreeStaysClean) {
  auto d = open(true);
  EXPECT_EQ(git_text(vault, {"status", "--porcelain", "--untracked-files=all"}), "");
  EXPECT_EQ(git_text(vault, {"log", "--format=%s"}), lookup_text("history.commit_counters") + "\nExample\n");
  EXPECT_EQ(git_text(vault, {"show", "--format=", "--name-only", "HEAD"}), "counters.toml\n");
  // The stamps stay on disk, as the open wrote them.
  const Counters counters = load_counters(vault);
  EXPECT_EQ(counters.format_version, kCurrentFormatVersion);
  EXPECT_EQ(counters.places_rule, kCurrentPlacesRule);
  ASSERT_FALSE(d->app().workspace()->history_commits.empty());
  EXPECT_EQ(d->app().workspace()->history_commits.front().subject, lookup_text("history.commit_counters"));
}

TEST_F(OpenStamp, AUsersOwnEditOfTheCountersAndOtherStagedFilesAreLeftToThem) {
  auto d = open(true, [](const fs::path& v) {
    spit(v / "counters.toml", slurp(v / "counters.toml") + "mine = 1\n");
    spit(v / "Persons" / "staged.md", "mine\n");
    EXPECT_EQ(git_text(v, {"add", "--", "Persons/staged.md"}), "");
  });
  EXPECT_EQ(git_text(vault, {"log", "--format=%s"}), "Example\n");
  EXPECT_EQ(git_text(vault, {"status", "--porcelain"}), "A  Persons/staged.md\n M counters.toml\n");
  EXPECT_NE(slurp(vault / "counters.toml").find("mine = 1"), std::string::npos);
}

TEST_F(OpenStamp, OtherStagedFilesStayStagedBesideTheStampsCommit) {
  auto d = open(true, [](const fs::path& v) {
    spit(v / "Persons" / "staged.md", "mine\n");
    EXPECT_EQ(git_text(v, {"add", "--", "Persons/staged.md"}), "");
  });
  EXPECT_EQ(git_text(vault, {"show", "--format=%s", "--name-only", "HEAD"}),
            lookup_text("history.commit_counters") + "\n\ncounters.toml\n");
  EXPECT_EQ(git_text(vault, {"status", "--porcelain"}), "A  Persons/staged.md\n");
}

TEST_F(OpenStamp, WithAutomaticCommitsOffTheStampWaitsForTheUsersSnapshot) {
  auto d = open(false);
  EXPECT_EQ(git_text(vault, {"log", "--format=%s"}), "Example\n");
  EXPECT_EQ(git_text(vault, {"status", "--porcelain"}), " M counters.toml\n");
}

}  // namespace
}  // namespace corvane::ui
