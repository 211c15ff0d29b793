#pragma once
// The example family in a scratch git repository, committed once and
// opened through the driver with autocommit on: the vault of the tests that
// save a person as the window does.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "history/git_vault.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "vault_ops/vault_ops_support.hpp"

namespace corvane::ui::testing {

struct CommittedExampleVault : ::testing::Test {
  std::filesystem::path vault;
  std::unique_ptr<Driver> d;

  void SetUp() override {
    d = std::make_unique<Driver>([&](ScratchHome& home) {
      vault = home.root() / "Example";
      std::filesystem::copy(corvane::testing::source_dir() / "examples" / "vault", vault,
                            std::filesystem::copy_options::recursive);
      commit_all(vault, "first");
      home.write_settings(fmt::format(
          "update_check = false\nautocommit = true\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
          vault.string()));
    });
    d->start();
    ASSERT_TRUE(d->app().vault_open());
  }
  App& app() { return d->app(); }
  VaultWorkspace& ws() { return *d->app().workspace(); }
  std::string status() const { return status_text(d->app()); }
  std::string note(const std::filesystem::path& rel) { return corvane::testing::slurp(vault / rel); }
  // The subjects of the repository's commits.
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const GitCommit& c : commits_of(vault)) out.push_back(c.subject);
    return out;
  }
};

}  // namespace corvane::ui::testing
