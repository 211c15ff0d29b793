#pragma once
// The example family copied into a scratch home and opened through the
// driver, autocommit off: the window most form and panel tests drive.
#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui::testing {

// The example family copied into `home` as its one vault, "V", autocommit
// off: the set-up a Driver is given by the view tests that open it whole.
inline void write_example_vault(ScratchHome& home) {
  const std::filesystem::path vault = home.root() / "Example";
  std::filesystem::copy(std::filesystem::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault,
                        std::filesystem::copy_options::recursive);
  home.write_settings(fmt::format(
      "update_check = false\nautocommit = false\n[[vaults]]\nid = \"v\"\nname = \"V\"\npath = \"{}\"\n", vault.string()));
}

struct ExampleVaultWindow : ::testing::Test {
  std::filesystem::path vault;
  Driver d{[this](ScratchHome& home) {
    vault = home.root() / "Example";
    std::filesystem::copy(corvane::testing::source_dir() / "examples" / "vault", vault,
                          std::filesystem::copy_options::recursive);
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
        vault.string()));
  }};

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  App& app() { return d.app(); }
  VaultWorkspace& ws() { return *d.app().workspace(); }
};

}  // namespace corvane::ui::testing
