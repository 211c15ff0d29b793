// A vocab.toml the program cannot read, met when the vault opens: it is set
// aside as the other settings files are, and the status line says so
// instead of taking the program's own move for an outside change.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "vault/git.hpp"
#include "vault/git_commit.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;

struct UnreadableVocab : ::testing::TestWithParam<std::string> {
  fs::path vault;
  testing::Driver d{[this](testing::ScratchHome& home) {
    vault = home.root() / "Lis family";
    spit(vault / "Persons" / "I1.md", "---\ntype: person\ngiven: Anna\ngedcom_id: '@I1@'\n---\n");
    spit(vault / "vocab.toml", "[[event_kind]]\nname = \"Census\"\n");
    ASSERT_TRUE(ensure_git_repo(vault));
    ASSERT_TRUE(git_commit_vault(vault, "Lis family"));
    spit(vault / "vocab.toml", GetParam());
    ASSERT_TRUE(git_commit_vault(vault, "Broken dictionary"));
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"lis\"\nname = \"Lis\"\npath = \"{}\"\n",
        vault.string()));
  }};
};

TEST_P(UnreadableVocab, IsKeptAsBadAndTheStatusLineSaysSo) {
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_FALSE(fs::exists(vault / "vocab.toml"));
  EXPECT_TRUE(fs::exists(vault / "vocab.toml.bad"));
  EXPECT_EQ(testing::status_text(d.app()), "vocab.toml could not be read; it is kept as vocab.toml.bad");
  EXPECT_TRUE(d.app().drift_paths.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableVocab,
                         ::testing::Values(std::string("[[event_kind]\nname = \"Census\"\n"),
                                           std::string("name = \"\xff\xfe\"\n")),
                         [](const auto& info) { return info.index == 0 ? "NotToml" : "NotText"; });

}  // namespace
}  // namespace corvane::ui
